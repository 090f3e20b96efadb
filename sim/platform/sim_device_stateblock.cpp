// State blocks of the software device. A D3DSBT_ALL block holds what the platform documents for
// it: every render, texture-stage and sampler state, all transforms, the viewport and scissor
// rectangle, the textures of every sampler, the FVF and vertex declaration, the shaders and their
// constants, the stream sources and indices, the material, the lights and the clip planes. It does
// not hold the render targets or the depth surface.

#include <cstdio>
#include <cstring>

#include "sim/platform/sim_d3d9_names.h"
#include "sim/platform/sim_device.h"
#include "sim/platform/sim_device_objects.h"

namespace trevik::sim {

// The name is registered here and not in renew, so it happens once per object, however often the
// block is later reused. The rest of the setup is left to renew, which also takes the first
// capture, so a constructed block has contents to apply.
SimStateBlock::SimStateBlock(SimDevice& device, D3DSTATEBLOCKTYPE type) : device_(device) {
    device.registerName(this);
    renew(type);
}

// Starts a life of the block, either from the constructor or when CreateStateBlock takes a
// released block back into use. The new id gives the reused object a new name, so messages about
// its former life can be told apart. The lifetime is reset before the capture, which clears the
// released mark set by freeStorage.
void SimStateBlock::renew(D3DSTATEBLOCKTYPE type) {
    type_ = type;
    id_ = device_.nextObjectId();
    lifetime_ = SimLifetime{};
    captureNow();
}

SimStateBlock::~SimStateBlock() = default;

std::string SimStateBlock::name() const { return "state block#" + std::to_string(id_); }

std::string SimStateBlock::description() const { return name() + " (D3DSBT_ALL)"; }

void SimStateBlock::captureNow() {
    // What a block captured stays alive as long as the block holds it; the new capture is held
    // before the old one lets go, so that a texture in both stays alive.
    for (SimTexture* texture : device_.state().textures) {
        if (texture != nullptr) texture->hold();
    }
    // This must come before the assignment below, because dropCapture walks the old texture list
    // in captured_ to undo its holds. For a texture in both captures that only this block holds,
    // the holds go 1, 2, 1; dropping first would pass through 0.
    dropCapture();
    // The storage is allocated on the first capture only. dropCapture leaves it in place, so later
    // captures and later lives of the block overwrite the same object.
    if (!captured_) captured_ = std::make_unique<SimDeviceState>();
    *captured_ = device_.state();
    // From here on the block owes one unhold for each non-null texture slot in captured_.
    holdsCapture_ = true;
}

// Gives back the holds at most once per capture. The flag makes a second call harmless, such as
// the one from renew after freeStorage has already dropped the capture, and it also covers the
// first capture, when captured_ is still null.
void SimStateBlock::dropCapture() {
    if (!holdsCapture_) return;
    holdsCapture_ = false;
    for (SimTexture* texture : captured_->textures) {
        if (texture != nullptr) texture->unhold();
    }
}

// Ends the block's current life without deleting it. The device still owns the object through
// stateBlocks_, so a late call through an old pointer can still read the released mark and be
// reported as misuse.
void SimStateBlock::freeStorage() {
    lifetime_.released = true;
    dropCapture();
    device_.retire(this);
}

HRESULT SimStateBlock::QueryInterface(REFIID, void** ppvObject) {
    if (ppvObject != nullptr) *ppvObject = nullptr;
    return E_NOINTERFACE;
}

ULONG SimStateBlock::AddRef() {
    if (lifetime_.released) device_.misuse("IDirect3DStateBlock9::AddRef on " + name() + ", which was already released");
    // The count is tested before it is raised, so only a step from 0 to 1 tells the device,
    // mirroring the step from 1 to 0 in Release.
    if (lifetime_.references++ == 0) device_.objectReferenced();
    return lifetime_.references;
}

ULONG SimStateBlock::Release() {
    if (lifetime_.released || lifetime_.references == 0)
        device_.misuse(name() + " released once more than it was referenced");
    // The remaining count is kept in a local because the block may no longer exist when the value
    // is returned.
    const ULONG left = --lifetime_.references;
    if (left == 0) {
        // The storage is freed while both the block and the device surely exist. After the next
        // call no member may be touched.
        freeStorage();
        device_.objectUnreferenced();  // may destroy the device, and this block with it
    }
    return left;
}

HRESULT SimStateBlock::GetDevice(IDirect3DDevice9** ppDevice) {
    if (lifetime_.released) device_.misuse("IDirect3DStateBlock9::GetDevice on a released " + name());
    // When begin yields an injected result, the call returns it at once, before any work is done
    // and without passing through finish.
    if (auto injected = device_.begin("IDirect3DStateBlock9::GetDevice", [&] { return name(); })) return *injected;
    if (ppDevice == nullptr) return device_.finish(D3DERR_INVALIDCALL);
    // The reference belongs to the caller, who has to release it. It is taken after the null
    // check, so a rejected call leaves the device's count unchanged.
    device_.AddRef();
    *ppDevice = &device_;
    return device_.finish(D3D_OK);
}

// Replaces the whole capture with the device's present state. An injected result returns before
// captureNow, so the earlier capture then stays as it was.
HRESULT SimStateBlock::Capture() {
    if (lifetime_.released) device_.misuse("IDirect3DStateBlock9::Capture on a released " + name());
    if (auto injected = device_.begin("IDirect3DStateBlock9::Capture", [&] { return name(); })) return *injected;
    captureNow();
    return device_.finish(D3D_OK);
}

HRESULT SimStateBlock::Apply() {
    if (lifetime_.released) device_.misuse("IDirect3DStateBlock9::Apply on a released " + name());
    if (auto injected = device_.begin("IDirect3DStateBlock9::Apply", [&] { return name(); })) return *injected;
    // captured_ is not null here, since the constructor captures through renew and dropCapture
    // keeps the storage.
    device_.applyState(*captured_);
    return device_.finish(D3D_OK);
}

HRESULT SimDevice::CreateStateBlock(D3DSTATEBLOCKTYPE Type, IDirect3DStateBlock9** ppSB) {
    // The output is cleared before anything can fail, so an injected result or a rejected type
    // leaves the caller with null and not with a stale pointer.
    if (ppSB != nullptr) *ppSB = nullptr;
    if (auto injected = begin("CreateStateBlock", [&] { return std::to_string(Type); })) return *injected;
    // Only the complete kind is made; the pixel and vertex subsets are not needed by anything here.
    if (ppSB == nullptr || Type != D3DSBT_ALL) return finish(D3DERR_INVALIDCALL);
    // Any released block will do, as renew replaces its id, lifetime and contents.
    SimStateBlock* block = reuseReleased(releasedStateBlocks_, [](const SimStateBlock*) { return true; });
    if (block != nullptr) {
        block->renew(Type);
    } else {
        stateBlocks_.push_back(std::make_unique<SimStateBlock>(*this, Type));
        block = stateBlocks_.back().get();
    }
    // Counts the new or reused block with the device, and is balanced by objectUnreferenced when
    // the last reference is released.
    objectReferenced();
    *ppSB = block;
    return finish(D3D_OK);
}

}  // namespace trevik::sim

// ---------------------------------------------------------------------------------------------
// Comparing two moments of the device state.

namespace trevik::sim {
namespace {

// With %g the text has at most six significant digits and no trailing zeros: 0.5 gives "0.5" and
// 1.0 gives "1". Two values that differ only beyond that print alike, so a reported difference can
// show the same text on both sides.
std::string floatText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string viewportText(const D3DVIEWPORT9& v) {
    return "{" + std::to_string(v.X) + ", " + std::to_string(v.Y) + ", " + std::to_string(v.Width) + ", " +
           std::to_string(v.Height) + ", " + floatText(v.MinZ) + ", " + floatText(v.MaxZ) + "}";
}

std::string rectText(const RECT& r) {
    return "{" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + "}";
}

// Writes the sixteen values row by row; i = 7, for example, is row 1, column 3.
std::string matrixText(const D3DMATRIX& m) {
    std::string text = "{";
    for (int i = 0; i < 16; ++i) text += (i == 0 ? "" : " ") + floatText(m.m[i / 4][i % 4]);
    return text + "}";
}

// Compares representations, not values: 0.0 and -0.0 count as different, while a NaN equals one
// with the same bits. Padding would be compared too, so T should be a plain structure without any.
template <class T>
bool sameBytes(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Tells which slots of the transform table stand for a real transform: view, projection, the eight
// texture matrices, and the world matrices from 256 up. The gaps between them are left out of the
// comparison.
bool validTransform(std::size_t index) {
    return index == D3DTS_VIEW || index == D3DTS_PROJECTION || (index >= D3DTS_TEXTURE0 && index <= D3DTS_TEXTURE7) ||
           index >= 256;
}

// Slots are packed, unlike the sampler numbers of Direct3D: 0 to 15 are the pixel samplers, 16 is
// the displacement map, and the vertex samplers follow, so slot 18 becomes
// "D3DVERTEXTEXTURESAMPLER1".
std::string samplerLabel(std::size_t slot) {
    if (slot < 16) return std::to_string(slot);
    if (slot == 16) return "D3DDMAPSAMPLER";
    return "D3DVERTEXTEXTURESAMPLER" + std::to_string(slot - 17);
}

// The differences of the state values: render, stage and sampler states, and transforms.
void stateValueDifferences(const SimDeviceState& a, const SimDeviceState& b, std::vector<std::string>& out) {
    const auto note = [&](const std::string& what, const std::string& from, const std::string& to) {
        out.push_back(what + ": " + from + " -> " + to);
    };
    for (std::size_t i = 0; i < simRenderStateCount; ++i) {
        // The table is indexed by state number, and numbers whose name lacks the prefix are
        // skipped. Values print as raw DWORDs, so a state that carries a float shows its bits: 1.0
        // appears as 1065353216.
        if (a.renderStates[i] != b.renderStates[i] && renderStateName(DWORD(i)).rfind("D3DRS_", 0) == 0)
            note(renderStateName(DWORD(i)), std::to_string(a.renderStates[i]), std::to_string(b.renderStates[i]));
    }
    for (std::size_t stage = 0; stage < simStageCount; ++stage) {
        for (std::size_t i = 0; i < simStageStateCount; ++i) {
            const DWORD from = a.stageStates[stage][i], to = b.stageStates[stage][i];
            if (from != to && stageStateName(DWORD(i)).rfind("D3DTSS_", 0) == 0)
                note("stage " + std::to_string(stage) + " " + stageStateName(DWORD(i)), std::to_string(from),
                     std::to_string(to));
        }
    }
    for (std::size_t slot = 0; slot < simSamplerCount; ++slot) {
        // Sampler states are numbered from D3DSAMP_ADDRESSU, so entry 0 is passed over.
        for (std::size_t i = D3DSAMP_ADDRESSU; i < simSamplerStateCount; ++i) {
            const DWORD from = a.samplerStates[slot][i], to = b.samplerStates[slot][i];
            if (from != to)
                note("sampler " + samplerLabel(slot) + " " + samplerStateName(DWORD(i)), std::to_string(from),
                     std::to_string(to));
        }
    }
    for (std::size_t i = 0; i < simTransformCount; ++i) {
        if (validTransform(i) && !sameBytes(a.transforms[i], b.transforms[i]))
            note(transformName(DWORD(i)), matrixText(a.transforms[i]), matrixText(b.transforms[i]));
    }
}

// The differences of the material, the lights, the clip planes, the shader constants and the
// N-patch mode.
void lightAndConstantDifferences(const SimDeviceState& a, const SimDeviceState& b, std::vector<std::string>& out) {
    const auto note = [&](const std::string& what, const std::string& from, const std::string& to) {
        out.push_back(what + ": " + from + " -> " + to);
    };
    if (!sameBytes(a.material, b.material)) out.push_back("material differs");
    // With different counts, only the counts are reported, since entries could not be paired by
    // position.
    if (a.lights.size() != b.lights.size()) {
        note("lights", std::to_string(a.lights.size()), std::to_string(b.lights.size()));
    } else {
        for (std::size_t i = 0; i < a.lights.size(); ++i) {
            const auto& [ia, la] = a.lights[i];
            const auto& [ib, lb] = b.lights[i];
            // Entries are paired by position, so a changed index also counts. If the second light
            // has index 1 before and 2 after, the line reads "light 1 differs", using the index
            // from the earlier state.
            if (ia != ib || la.enabled != lb.enabled || !sameBytes(la.light, lb.light))
                out.push_back("light " + std::to_string(ia) + " differs");
        }
    }
    for (std::size_t i = 0; i < simClipPlaneCount; ++i) {
        if (!sameBytes(a.clipPlanes[i], b.clipPlanes[i])) out.push_back("clip plane " + std::to_string(i) + " differs");
    }
    // Both arguments are the same member of the two states, so the size of the first bounds the
    // loop for both.
    const auto constants = [&](const char* what, const auto& x, const auto& y) {
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (!sameBytes(x[i], y[i])) out.push_back(std::string(what) + " " + std::to_string(i) + " differs");
        }
    };
    constants("vertex shader constant F", a.vertexConstantsF, b.vertexConstantsF);
    constants("vertex shader constant I", a.vertexConstantsI, b.vertexConstantsI);
    constants("vertex shader constant B", a.vertexConstantsB, b.vertexConstantsB);
    constants("pixel shader constant F", a.pixelConstantsF, b.pixelConstantsF);
    constants("pixel shader constant I", a.pixelConstantsI, b.pixelConstantsI);
    constants("pixel shader constant B", a.pixelConstantsB, b.pixelConstantsB);
    if (a.nPatchMode != b.nPatchMode) note("N-patch mode", floatText(a.nPatchMode), floatText(b.nPatchMode));
}

}  // namespace

// Lists what changed from before to after, one line per difference, and returns an empty list when
// nothing did. Resources are compared by pointer, so new contents in the same texture or buffer go
// unnoticed.
std::vector<std::string> SimDevice::differences(const Snapshot& before, const Snapshot& after) const {
    std::vector<std::string> out;
    const auto note = [&](const std::string& what, const std::string& from, const std::string& to) {
        out.push_back(what + ": " + from + " -> " + to);
    };
    const SimDeviceState& a = before.state;
    const SimDeviceState& b = after.state;
    stateValueDifferences(a, b, out);
    for (std::size_t slot = 0; slot < simSamplerCount; ++slot) {
        if (a.textures[slot] != b.textures[slot])
            note("texture " + samplerLabel(slot), nameOf(static_cast<IDirect3DBaseTexture9*>(a.textures[slot])),
                 nameOf(static_cast<IDirect3DBaseTexture9*>(b.textures[slot])));
    }
    if (!sameBytes(a.viewport, b.viewport)) note("viewport", viewportText(a.viewport), viewportText(b.viewport));
    if (!sameBytes(a.scissorRect, b.scissorRect)) note("scissor rectangle", rectText(a.scissorRect), rectText(b.scissorRect));
    if (a.fvf != b.fvf) note("FVF", hexValue(a.fvf), hexValue(b.fvf));
    if (a.vertexDeclaration != b.vertexDeclaration)
        note("vertex declaration", nameOf(a.vertexDeclaration), nameOf(b.vertexDeclaration));
    if (a.vertexShader != b.vertexShader) note("vertex shader", nameOf(a.vertexShader), nameOf(b.vertexShader));
    if (a.pixelShader != b.pixelShader) note("pixel shader", nameOf(a.pixelShader), nameOf(b.pixelShader));
    if (a.indices != b.indices) note("indices", nameOf(a.indices), nameOf(b.indices));
    for (std::size_t i = 0; i < simStreamCount; ++i) {
        const SimStream& x = a.streams[i];
        const SimStream& y = b.streams[i];
        // A change in any one field reports the stream once, with all four values on both sides:
        // buffer, offset, stride and frequency.
        if (x.buffer != y.buffer || x.offset != y.offset || x.stride != y.stride || x.frequency != y.frequency) {
            const auto text = [&](const SimStream& s) {
                return "{" + nameOf(s.buffer) + ", " + std::to_string(s.offset) + ", " + std::to_string(s.stride) +
                       ", " + std::to_string(s.frequency) + "}";
            };
            note("stream " + std::to_string(i), text(x), text(y));
        }
    }
    lightAndConstantDifferences(a, b, out);
    // The render targets and the depth surface are read from the snapshots themselves, because the
    // device state that a state block copies does not include them.
    for (std::size_t i = 0; i < before.renderTargets.size(); ++i) {
        if (before.renderTargets[i] != after.renderTargets[i])
            note("render target " + std::to_string(i), nameOf(before.renderTargets[i]), nameOf(after.renderTargets[i]));
    }
    if (before.depthStencil != after.depthStencil)
        note("depth surface", nameOf(before.depthStencil), nameOf(after.depthStencil));
    return out;
}

}  // namespace trevik::sim
