// The software device's state: the documented defaults, and the setters and getters of every
// render, texture-stage and sampler state, transform, viewport, texture, render target and depth
// surface, with the platform's argument checks.

#include <bit>
#include <cstring>

#include "sim/platform/sim_d3d9_names.h"
#include "sim/platform/sim_device.h"
#include "sim/platform/sim_device_objects.h"

namespace trevik::sim {
namespace {

// Float-valued render states live in the same DWORD table as the integer ones, so their defaults
// are stored as raw bits: 1.0f becomes 0x3F800000. A plain conversion would store the integer 1
// instead, which reads back as a tiny denormal float.
DWORD floatBits(float value) { return std::bit_cast<DWORD>(value); }

// The braces zero the whole matrix first, so only the diagonal needs writing.
D3DMATRIX identityMatrix() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// The range test comes first because the state number later indexes renderStates directly, and it
// also keeps the name lookup to numbers inside the table. The name lookup then refuses the gaps in
// the numbering, which are in range but belong to no state.
bool isRenderState(DWORD state) { return state < simRenderStateCount && renderStateKnownName(state) != nullptr; }

// Same two steps as isRenderState, here guarding the second index into stageStates. The stage
// number needs its own check in the callers.
bool isStageState(DWORD type) { return type < simStageStateCount && stageStateKnownName(type) != nullptr; }

// The sampler state types are numbered without gaps from D3DSAMP_ADDRESSU (1) to
// D3DSAMP_DMAPOFFSET (13), so a plain range is enough. Type 0 is refused.
bool isSamplerState(DWORD type) { return type >= D3DSAMP_ADDRESSU && type <= D3DSAMP_DMAPOFFSET; }

// The platform numbers its transforms sparsely: view is 2, projection 3, the texture matrices 16
// to 23, and world matrix n is 256 + n. Numbers in between, such as 4 or 24, would fit the array
// but name no transform. The upper bound simTransformCount keeps the world matrices inside the
// array.
bool isTransform(DWORD state) {
    return state == D3DTS_VIEW || state == D3DTS_PROJECTION || (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7) ||
           (state >= 256 && state < simTransformCount);
}

// Formats a matrix row by row for the call text handed to begin. That text is built ahead of the
// argument checks, so a null matrix has to be handled here. Identity gives "{1 0 0 0 0 1 0 0 0 0 1
// 0 0 0 0 1}".
std::string matrixText(const D3DMATRIX* m) {
    if (m == nullptr) return "null";
    std::string text = "{";
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            char value[32];
            // Every element but the first is preceded by a space. A float printed with %g takes at
            // most about a dozen characters, so 32 bytes leave room for the separator and the
            // terminator.
            std::snprintf(value, sizeof value, "%s%g", (r == 0 && c == 0) ? "" : " ", m->m[r][c]);
            text += value;
        }
    }
    return text + "}";
}

// Computes the row-by-column product a * b. With the platform's row vectors, a acts first and b
// second: a translation by 1 along x (row 3 is 1 0 0 1) times a scale by 2 gives 1 * 2 = 2 in
// out.m[3][0], whereas the swapped order would leave 1 there.
D3DMATRIX multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    // The result is built in a separate matrix, so a caller can assign it back to one of the
    // inputs. MultiplyTransform does exactly that.
    D3DMATRIX out{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a.m[r][k] * b.m[k][c];
            out.m[r][c] = sum;
        }
    }
    return out;
}

// The render states of depth, fill, blending, fog, stencil and texture wrapping.
void setDefaultPixelStates(std::array<DWORD, simRenderStateCount>& rs, bool autoDepthStencil) {
    // The one default here that depends on how the device was created: depth testing starts
    // enabled only if the device has an automatic depth surface.
    rs[D3DRS_ZENABLE] = autoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_ALPHATESTENABLE] = FALSE;
    rs[D3DRS_LASTPIXEL] = TRUE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAREF] = 0;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_DITHERENABLE] = FALSE;
    rs[D3DRS_ALPHABLENDENABLE] = FALSE;
    rs[D3DRS_FOGENABLE] = FALSE;
    rs[D3DRS_SPECULARENABLE] = FALSE;
    rs[D3DRS_FOGCOLOR] = 0;
    rs[D3DRS_FOGTABLEMODE] = D3DFOG_NONE;
    // These three fog values are floats carried in DWORDs, so they must go through floatBits.
    rs[D3DRS_FOGSTART] = floatBits(0.0f);
    rs[D3DRS_FOGEND] = floatBits(1.0f);
    rs[D3DRS_FOGDENSITY] = floatBits(1.0f);
    rs[D3DRS_RANGEFOGENABLE] = FALSE;
    rs[D3DRS_STENCILENABLE] = FALSE;
    rs[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILREF] = 0;
    rs[D3DRS_STENCILMASK] = 0xFFFFFFFF;
    rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
    // The wrap states come in two separate runs, 128 to 135 for 0 to 7 and 198 to 205 for 8 to 15.
    // One loop from WRAP0 to WRAP15 would overwrite the unrelated states that lie between them.
    for (DWORD wrap = D3DRS_WRAP0; wrap <= D3DRS_WRAP7; ++wrap) rs[wrap] = 0;
    for (DWORD wrap = D3DRS_WRAP8; wrap <= D3DRS_WRAP15; ++wrap) rs[wrap] = 0;
}

// The render states of clipping, lighting, points, multisampling, tessellation, colour writes and
// separate alpha blending.
void setDefaultVertexAndOutputStates(std::array<DWORD, simRenderStateCount>& rs) {
    rs[D3DRS_CLIPPING] = TRUE;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_AMBIENT] = 0;
    rs[D3DRS_FOGVERTEXMODE] = D3DFOG_NONE;
    rs[D3DRS_COLORVERTEX] = TRUE;
    rs[D3DRS_LOCALVIEWER] = TRUE;
    rs[D3DRS_NORMALIZENORMALS] = FALSE;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_VERTEXBLEND] = D3DVBF_DISABLE;
    rs[D3DRS_CLIPPLANEENABLE] = 0;
    // Point sizes and scales are float states too. A new entry of this kind needs floatBits, or a
    // reader that turns the bits back into a float sees a wrong value.
    rs[D3DRS_POINTSIZE] = floatBits(1.0f);
    rs[D3DRS_POINTSIZE_MIN] = floatBits(1.0f);
    rs[D3DRS_POINTSPRITEENABLE] = FALSE;
    rs[D3DRS_POINTSCALEENABLE] = FALSE;
    rs[D3DRS_POINTSCALE_A] = floatBits(1.0f);
    rs[D3DRS_POINTSCALE_B] = floatBits(0.0f);
    rs[D3DRS_POINTSCALE_C] = floatBits(0.0f);
    rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
    rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFF;
    rs[D3DRS_PATCHEDGESTYLE] = D3DPATCHEDGE_DISCRETE;
    rs[D3DRS_DEBUGMONITORTOKEN] = 0xbaadcafe;
    rs[D3DRS_POINTSIZE_MAX] = floatBits(64.0f);
    rs[D3DRS_INDEXEDVERTEXBLENDENABLE] = FALSE;
    // One bit each for red, green, blue and alpha, so 0xF writes all four channels. The states for
    // the other three targets get the same mask further down.
    rs[D3DRS_COLORWRITEENABLE] = 0x0000000F;
    rs[D3DRS_TWEENFACTOR] = floatBits(0.0f);
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    rs[D3DRS_POSITIONDEGREE] = D3DDEGREE_CUBIC;
    rs[D3DRS_NORMALDEGREE] = D3DDEGREE_LINEAR;
    rs[D3DRS_SCISSORTESTENABLE] = FALSE;
    // This state and D3DRS_DEPTHBIAS hold floats, but 0.0f has all bits clear, so a plain 0 stores
    // the same value as floatBits(0.0f).
    rs[D3DRS_SLOPESCALEDEPTHBIAS] = 0;
    rs[D3DRS_ANTIALIASEDLINEENABLE] = FALSE;
    rs[D3DRS_MINTESSELLATIONLEVEL] = floatBits(1.0f);
    rs[D3DRS_MAXTESSELLATIONLEVEL] = floatBits(1.0f);
    rs[D3DRS_ADAPTIVETESS_X] = floatBits(0.0f);
    rs[D3DRS_ADAPTIVETESS_Y] = floatBits(0.0f);
    rs[D3DRS_ADAPTIVETESS_Z] = floatBits(1.0f);
    rs[D3DRS_ADAPTIVETESS_W] = floatBits(0.0f);
    rs[D3DRS_ENABLEADAPTIVETESSELLATION] = FALSE;
    rs[D3DRS_TWOSIDEDSTENCILMODE] = FALSE;
    rs[D3DRS_CCW_STENCILFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_CCW_STENCILZFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_CCW_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_CCW_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_COLORWRITEENABLE1] = 0x0000000F;
    rs[D3DRS_COLORWRITEENABLE2] = 0x0000000F;
    rs[D3DRS_COLORWRITEENABLE3] = 0x0000000F;
    rs[D3DRS_BLENDFACTOR] = 0xFFFFFFFF;
    rs[D3DRS_SRGBWRITEENABLE] = 0;
    rs[D3DRS_DEPTHBIAS] = 0;
    rs[D3DRS_SEPARATEALPHABLENDENABLE] = FALSE;
    rs[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
    rs[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;

}

// The texture stage and sampler states.
void setDefaultStageAndSamplerStates(SimDeviceState& s) {
    // Types that are not assigned in this loop keep what a freshly constructed SimDeviceState
    // holds for them.
    for (DWORD stage = 0; stage < simStageCount; ++stage) {
        auto& ts = s.stageStates[stage];
        // Stage 0 multiplies the texture with the current colour, and the stages after it start
        // disabled. The chain therefore ends after one stage until a caller enables the next.
        ts[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        // Stage 0 takes its alpha from argument 1, the texture, without multiplying by the current
        // alpha.
        ts[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Each stage starts with the coordinate set of its own number: stage 3 reads set 3.
        ts[D3DTSS_TEXCOORDINDEX] = stage;
        ts[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
        ts[D3DTSS_COLORARG0] = D3DTA_CURRENT;
        ts[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
        ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    }
    // Runs over every slot of the table, so the displacement-map and vertex-texture samplers that
    // simSamplerSlot maps behind the first 16 get the same defaults.
    for (auto& sampler : s.samplerStates) {
        sampler[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
        sampler[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
        sampler[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        sampler[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
        sampler[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        sampler[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        sampler[D3DSAMP_MAXANISOTROPY] = 1;
    }
}

}  // namespace

// Folds the platform's sparse sampler numbers into one dense index, shared by the texture and
// sampler-state tables. Samplers 0 to 15 keep their number; D3DDMAPSAMPLER (256) becomes slot 16
// and the vertex samplers 257 to 260 become 17 to 20. Everything else, such as 16 or 255, gives
// nullopt, which the callers answer with D3DERR_INVALIDCALL.
std::optional<std::size_t> simSamplerSlot(DWORD sampler) {
    if (sampler < 16) return sampler;
    if (sampler >= D3DDMAPSAMPLER && sampler <= D3DVERTEXTEXTURESAMPLER3) return 16 + (sampler - D3DDMAPSAMPLER);
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// The defaults a new or reset device starts from, as the platform documents them.

void SimDevice::resetState() {
    // Textures are unbound one at a time so that each hold is given back. The assignment of the
    // whole state below overwrites the pointers without any release, so it must come after this
    // loop.
    for (std::size_t slot = 0; slot < simSamplerCount; ++slot) bindTexture(slot, nullptr);
    // The defaults are assembled in a local state and copied over in one go. Whatever is not
    // filled in below, such as the lights and shader constants, falls back to what a new
    // SimDeviceState contains.
    SimDeviceState s;
    setDefaultPixelStates(s.renderStates, options_.autoDepthStencil);
    setDefaultVertexAndOutputStates(s.renderStates);
    setDefaultStageAndSamplerStates(s);
    for (auto& transform : s.transforms) transform = identityMatrix();
    // Covers the whole back buffer with the full depth range 0 to 1. It is written here because
    // setRenderTargetInternal, unlike SetRenderTarget, does not touch the viewport or the scissor
    // rectangle.
    s.viewport = D3DVIEWPORT9{0, 0, options_.width, options_.height, 0.0f, 1.0f};
    s.scissorRect = RECT{0, 0, static_cast<LONG>(options_.width), static_cast<LONG>(options_.height)};
    s.material = D3DMATERIAL9{};
    state_ = s;

    // Target 0 returns to the back buffer, the other targets are emptied and the depth surface
    // goes back to the implicit one. These bindings are kept outside state_, so the assignment
    // above has not changed them. backBuffer_ and implicitDepth_ must already hold their new
    // values when this runs.
    setRenderTargetInternal(0, backBuffer_);
    for (DWORD i = 1; i < renderTargets_.size(); ++i) setRenderTargetInternal(i, nullptr);
    setDepthStencilInternal(implicitDepth_);
}

// ---------------------------------------------------------------------------------------------
// Holds on bound objects.

void SimDevice::bindTexture(std::size_t slot, SimTexture* texture) {
    // The single place that changes a texture pointer in state_ together with its hold. The slot
    // must already be a valid dense index, as simSamplerSlot returns it; there is no range check
    // here.
    SimTexture* old = state_.textures[slot];
    // Binding the same texture again changes neither the pointer nor the number of holds.
    if (old == texture) return;
    // The new texture is held and stored before the old one is let go, so anything set off by
    // unhold already finds the slot pointing at its new texture.
    if (texture != nullptr) texture->hold();
    state_.textures[slot] = texture;
    if (old != nullptr) old->unhold();
}

// Replaces the whole device state with a given one while keeping the texture holds right. Textures
// go through bindTexture first, which takes and releases holds as needed, and the rest is then
// copied in bulk. Render targets and the depth surface are not part of SimDeviceState, so they
// stay as they are.
void SimDevice::applyState(const SimDeviceState& state) {
    for (std::size_t slot = 0; slot < simSamplerCount; ++slot) bindTexture(slot, state.textures[slot]);
    // The array as bindTexture left it is set aside and put back after the bulk copy, so the
    // pointers in state_ stay exactly those this device has taken holds on.
    const auto textures = state_.textures;
    state_ = state;
    state_.textures = textures;
}

// Same order as bindTexture: hold the new surface, store it, then release the old one. The index,
// the usage flags and the rule that target 0 cannot be null are the caller's to check.
void SimDevice::setRenderTargetInternal(DWORD index, SimSurface* surface) {
    SimSurface* old = renderTargets_[index];
    if (old == surface) return;
    if (surface != nullptr) surface->hold();
    renderTargets_[index] = surface;
    if (old != nullptr) old->unhold();
}

// A null surface is accepted and leaves the device without a depth surface. Usage is checked by
// SetDepthStencilSurface, not here.
void SimDevice::setDepthStencilInternal(SimSurface* surface) {
    SimSurface* old = depthStencil_;
    if (old == surface) return;
    if (surface != nullptr) surface->hold();
    depthStencil_ = surface;
    if (old != nullptr) old->unhold();
}

// ---------------------------------------------------------------------------------------------
// Render, texture-stage and sampler states.

HRESULT SimDevice::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) {
    // The pattern of nearly every device call in this file: begin receives the method name and a
    // function that produces the argument text. If it returns a result, the call ends with that
    // result at once, before any check or state change and without going through finish. All other
    // outcomes are returned through finish.
    if (auto injected = begin("SetRenderState", [&] { return renderStateName(State) + ", " + std::to_string(Value); }))
        return *injected;
    // This must precede the store, because State is used directly as an array index. The value
    // itself is not checked, so any DWORD is kept and read back unchanged.
    if (!isRenderState(State)) return finish(D3DERR_INVALIDCALL);
    state_.renderStates[State] = Value;
    return finish(D3D_OK);
}

HRESULT SimDevice::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) {
    if (auto injected = begin("GetRenderState", [&] { return renderStateName(State); })) return *injected;
    // On failure the caller's variable is left as it was. The null test comes before the write
    // through pValue.
    if (pValue == nullptr || !isRenderState(State)) return finish(D3DERR_INVALIDCALL);
    *pValue = state_.renderStates[State];
    return finish(D3D_OK);
}

HRESULT SimDevice::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) {
    if (auto injected = begin("SetTextureStageState", [&] {
            return std::to_string(Stage) + ", " + stageStateName(Type) + ", " + std::to_string(Value);
        }))
        return *injected;
    // Both indices are checked before the table is touched: Stage for the outer array, Type for
    // the inner one.
    if (Stage >= simStageCount || !isStageState(Type)) return finish(D3DERR_INVALIDCALL);
    state_.stageStates[Stage][Type] = Value;
    return finish(D3D_OK);
}

HRESULT SimDevice::GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) {
    if (auto injected =
            begin("GetTextureStageState", [&] { return std::to_string(Stage) + ", " + stageStateName(Type); }))
        return *injected;
    if (pValue == nullptr || Stage >= simStageCount || !isStageState(Type)) return finish(D3DERR_INVALIDCALL);
    *pValue = state_.stageStates[Stage][Type];
    return finish(D3D_OK);
}

HRESULT SimDevice::SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) {
    if (auto injected = begin("SetSamplerState", [&] {
            return std::to_string(Sampler) + ", " + samplerStateName(Type) + ", " + std::to_string(Value);
        }))
        return *injected;
    // Sampler numbers are not table indices. Sampler 257, the first vertex sampler, uses slot 17,
    // for example.
    const auto slot = simSamplerSlot(Sampler);
    // The empty slot must be ruled out before it is dereferenced on the next line.
    if (!slot || !isSamplerState(Type)) return finish(D3DERR_INVALIDCALL);
    state_.samplerStates[*slot][Type] = Value;
    return finish(D3D_OK);
}

HRESULT SimDevice::GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) {
    if (auto injected =
            begin("GetSamplerState", [&] { return std::to_string(Sampler) + ", " + samplerStateName(Type); }))
        return *injected;
    const auto slot = simSamplerSlot(Sampler);
    // The same slot mapping as in SetSamplerState, so a value set through a vertex sampler is read
    // back from the same place.
    if (pValue == nullptr || !slot || !isSamplerState(Type)) return finish(D3DERR_INVALIDCALL);
    *pValue = state_.samplerStates[*slot][Type];
    return finish(D3D_OK);
}

// ---------------------------------------------------------------------------------------------
// Transforms, viewport, scissor rectangle, material, lights, clip planes.

HRESULT SimDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    if (auto injected = begin("SetTransform", [&] { return transformName(state) + ", " + matrixText(matrix); }))
        return *injected;
    if (matrix == nullptr || !isTransform(state)) return finish(D3DERR_INVALIDCALL);
    // The matrix is copied, so the caller may change or free its own afterwards.
    state_.transforms[state] = *matrix;
    return finish(D3D_OK);
}

HRESULT SimDevice::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) {
    if (auto injected = begin("GetTransform", [&] { return transformName(State); })) return *injected;
    if (pMatrix == nullptr || !isTransform(State)) return finish(D3DERR_INVALIDCALL);
    *pMatrix = state_.transforms[State];
    return finish(D3D_OK);
}

// Combines with whatever the transform holds now. After a reset that is identity, so the first
// multiplication stores the given matrix itself; repeated calls accumulate until SetTransform
// replaces the result.
HRESULT SimDevice::MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    if (auto injected = begin("MultiplyTransform", [&] { return transformName(state) + ", " + matrixText(matrix); }))
        return *injected;
    if (matrix == nullptr || !isTransform(state)) return finish(D3DERR_INVALIDCALL);
    // The given matrix multiplies from the left: it applies before the current one.
    state_.transforms[state] = multiply(*matrix, state_.transforms[state]);
    return finish(D3D_OK);
}

HRESULT SimDevice::SetViewport(const D3DVIEWPORT9* viewport) {
    // Formats the argument for begin, which runs ahead of the null check below, so it has to cope
    // with null itself.
    const auto text = [&] {
        if (viewport == nullptr) return std::string("null");
        // The longest text is four 10-digit numbers, two %g values of about 12 characters, and the
        // braces and separators: roughly 76 characters, which fits in 96.
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "{%u, %u, %u, %u, %g, %g}", static_cast<unsigned>(viewport->X),
                      static_cast<unsigned>(viewport->Y), static_cast<unsigned>(viewport->Width),
                      static_cast<unsigned>(viewport->Height), viewport->MinZ, viewport->MaxZ);
        return std::string(buffer);
    };
    if (auto injected = begin("SetViewport", text)) return *injected;
    if (viewport == nullptr) return finish(D3DERR_INVALIDCALL);
    // A viewport reaching beyond the render target is accepted (as wine's device accepts it);
    // drawing stays inside the target.
    state_.viewport = *viewport;
    return finish(D3D_OK);
}

HRESULT SimDevice::GetViewport(D3DVIEWPORT9* pViewport) {
    if (auto injected = begin("GetViewport")) return *injected;
    if (pViewport == nullptr) return finish(D3DERR_INVALIDCALL);
    *pViewport = state_.viewport;
    return finish(D3D_OK);
}

HRESULT SimDevice::SetScissorRect(const RECT* rect) {
    if (auto injected = begin("SetScissorRect")) return *injected;
    if (rect == nullptr) return finish(D3DERR_INVALIDCALL);
    // Stored as given: neither the order of the edges nor the size of the render target is
    // checked. Selecting a new target 0 later overwrites it.
    state_.scissorRect = *rect;
    return finish(D3D_OK);
}

HRESULT SimDevice::GetScissorRect(RECT* pRect) {
    if (auto injected = begin("GetScissorRect")) return *injected;
    if (pRect == nullptr) return finish(D3DERR_INVALIDCALL);
    *pRect = state_.scissorRect;
    return finish(D3D_OK);
}

HRESULT SimDevice::SetMaterial(const D3DMATERIAL9* material) {
    if (auto injected = begin("SetMaterial")) return *injected;
    if (material == nullptr) return finish(D3DERR_INVALIDCALL);
    state_.material = *material;
    return finish(D3D_OK);
}

HRESULT SimDevice::GetMaterial(D3DMATERIAL9* pMaterial) {
    if (auto injected = begin("GetMaterial")) return *injected;
    if (pMaterial == nullptr) return finish(D3DERR_INVALIDCALL);
    *pMaterial = state_.material;
    return finish(D3D_OK);
}

// Looks a light up in a list kept sorted by index. The scan stops at the first entry that is not
// smaller, which is either the match or the place to insert. With lights 0 and 5 present, asking
// for 2 stops at 5, and with create set the new entry goes in before it, giving 0, 2, 5. With
// create set the result is never null; otherwise null means the light was never set or enabled.
static SimLight* findLight(SimDeviceState& state, DWORD index, bool create) {
    auto& lights = state.lights;
    auto it = lights.begin();
    while (it != lights.end() && it->first < index) ++it;
    if (it != lights.end() && it->first == index) return &it->second;
    if (!create) return nullptr;
    // A light enabled or set for the first time starts as the documented default light: a white
    // directional light shining along +z.
    SimLight light;
    light.light.Type = D3DLIGHT_DIRECTIONAL;
    light.light.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 0.0f};
    light.light.Direction = D3DVECTOR{0.0f, 0.0f, 1.0f};
    // The returned pointer refers to the entry inside the list, not to the local copy, so what the
    // caller writes through it lands in the device state.
    return &lights.insert(it, {index, light})->second;
}

HRESULT SimDevice::SetLight(DWORD index, const D3DLIGHT9* light) {
    if (auto injected = begin("SetLight", [&] { return std::to_string(index); })) return *injected;
    if (light == nullptr) return finish(D3DERR_INVALIDCALL);
    // Only the light's description is replaced. The enabled flag stays as it was, so changing a
    // lit light does not switch it off.
    findLight(state_, index, true)->light = *light;
    return finish(D3D_OK);
}

HRESULT SimDevice::GetLight(DWORD Index, D3DLIGHT9* light) {
    if (auto injected = begin("GetLight", [&] { return std::to_string(Index); })) return *injected;
    // Looked up without creating, so a query never adds a light to the state.
    SimLight* found = findLight(state_, Index, false);
    if (light == nullptr || found == nullptr) return finish(D3DERR_INVALIDCALL);
    *light = found->light;
    return finish(D3D_OK);
}

HRESULT SimDevice::LightEnable(DWORD Index, WINBOOL Enable) {
    if (auto injected = begin("LightEnable", [&] { return std::to_string(Index) + ", " + std::to_string(Enable); }))
        return *injected;
    // Enabling or disabling an unknown index creates the default light there, after which GetLight
    // succeeds for it. Any nonzero Enable counts as true.
    findLight(state_, Index, true)->enabled = Enable != FALSE;
    return finish(D3D_OK);
}

HRESULT SimDevice::GetLightEnable(DWORD Index, WINBOOL* pEnable) {
    if (auto injected = begin("GetLightEnable", [&] { return std::to_string(Index); })) return *injected;
    SimLight* found = findLight(state_, Index, false);
    // A light that exists but is switched off gives D3D_OK with FALSE; an index never set or
    // enabled is an error.
    if (pEnable == nullptr || found == nullptr) return finish(D3DERR_INVALIDCALL);
    *pEnable = found->enabled ? TRUE : FALSE;
    return finish(D3D_OK);
}

HRESULT SimDevice::SetClipPlane(DWORD index, const float* plane) {
    if (auto injected = begin("SetClipPlane", [&] { return std::to_string(index); })) return *injected;
    if (plane == nullptr || index >= simClipPlaneCount) return finish(D3DERR_INVALIDCALL);
    // Copies the four plane coefficients, so the caller must pass at least four floats.
    std::memcpy(state_.clipPlanes[index].data(), plane, sizeof(float) * 4);
    return finish(D3D_OK);
}

HRESULT SimDevice::GetClipPlane(DWORD Index, float* pPlane) {
    if (auto injected = begin("GetClipPlane", [&] { return std::to_string(Index); })) return *injected;
    if (pPlane == nullptr || Index >= simClipPlaneCount) return finish(D3DERR_INVALIDCALL);
    std::memcpy(pPlane, state_.clipPlanes[Index].data(), sizeof(float) * 4);
    return finish(D3D_OK);
}

HRESULT SimDevice::SetNPatchMode(float nSegments) {
    if (auto injected = begin("SetNPatchMode", [&] { return std::to_string(nSegments); })) return *injected;
    state_.nPatchMode = nSegments;
    return finish(D3D_OK);
}

// Returns a float and so cannot carry an error code; it reads the state directly, without begin or
// finish.
float SimDevice::GetNPatchMode() { return state_.nPatchMode; }

// ---------------------------------------------------------------------------------------------
// Vertex input and shaders. The device creates no buffers, declarations or shaders, so the only
// value these can be set to is null, which is what the renderer sets.

HRESULT SimDevice::SetFVF(DWORD FVF) {
    if (auto injected = begin("SetFVF", [&] { return hexValue(FVF); })) return *injected;
    // The code is stored without checking its bits.
    state_.fvf = FVF;
    state_.vertexDeclaration = nullptr;  // an FVF replaces the declaration
    return finish(D3D_OK);
}

HRESULT SimDevice::GetFVF(DWORD* pFVF) {
    if (auto injected = begin("GetFVF")) return *injected;
    if (pFVF == nullptr) return finish(D3DERR_INVALIDCALL);
    *pFVF = state_.fvf;
    return finish(D3D_OK);
}

// The whole body of a setter that accepts null and nothing else. It ends in a return without a
// semicolon, which the place of use supplies, so it must be the last statement of the method. A
// refused non-null pointer leaves the field unchanged.
#define SIM_NULL_ONLY_SETTER(method, field, value)                                      \
    if (auto injected = begin(method, [&] { return nameOf(value); })) return *injected; \
    if (value != nullptr) return finish(D3DERR_INVALIDCALL);                            \
    state_.field = nullptr;                                                             \
    return finish(D3D_OK)

// The whole body of a getter for the same fields. The pointer is handed out without AddRef, which
// fits fields that the setters here fill with null: a success then gives the caller null and
// nothing to release.
#define SIM_GETTER(method, field, out)                     \
    if (auto injected = begin(method)) return *injected;   \
    if (out == nullptr) return finish(D3DERR_INVALIDCALL); \
    *out = state_.field;                                   \
    return finish(D3D_OK)

// Clearing the declaration does not affect the FVF, although SetFVF clears the declaration. GetFVF
// still returns the last code afterwards.
HRESULT SimDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) {
    SIM_NULL_ONLY_SETTER("SetVertexDeclaration", vertexDeclaration, pDecl);
}
HRESULT SimDevice::GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl) {
    SIM_GETTER("GetVertexDeclaration", vertexDeclaration, ppDecl);
}
HRESULT SimDevice::SetVertexShader(IDirect3DVertexShader9* pShader) {
    SIM_NULL_ONLY_SETTER("SetVertexShader", vertexShader, pShader);
}
HRESULT SimDevice::GetVertexShader(IDirect3DVertexShader9** ppShader) {
    SIM_GETTER("GetVertexShader", vertexShader, ppShader);
}
HRESULT SimDevice::SetPixelShader(IDirect3DPixelShader9* pShader) {
    SIM_NULL_ONLY_SETTER("SetPixelShader", pixelShader, pShader);
}
HRESULT SimDevice::GetPixelShader(IDirect3DPixelShader9** ppShader) { SIM_GETTER("GetPixelShader", pixelShader, ppShader); }
HRESULT SimDevice::SetIndices(IDirect3DIndexBuffer9* pIndexData) { SIM_NULL_ONLY_SETTER("SetIndices", indices, pIndexData); }
HRESULT SimDevice::GetIndices(IDirect3DIndexBuffer9** ppIndexData) { SIM_GETTER("GetIndices", indices, ppIndexData); }

#undef SIM_NULL_ONLY_SETTER
#undef SIM_GETTER

HRESULT SimDevice::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                                   UINT Stride) {
    if (auto injected =
            begin("SetStreamSource", [&] { return std::to_string(StreamNumber) + ", " + nameOf(pStreamData); }))
        return *injected;
    // A non-null buffer is refused before anything is stored, so the stream keeps its former
    // offset and stride.
    if (StreamNumber >= simStreamCount || pStreamData != nullptr) return finish(D3DERR_INVALIDCALL);
    state_.streams[StreamNumber].buffer = nullptr;
    // Offset and stride are recorded even though the buffer is null, so GetStreamSource returns
    // them as they were set.
    state_.streams[StreamNumber].offset = OffsetInBytes;
    state_.streams[StreamNumber].stride = Stride;
    return finish(D3D_OK);
}

HRESULT SimDevice::GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData, UINT* OffsetInBytes,
                                   UINT* pStride) {
    if (auto injected = begin("GetStreamSource", [&] { return std::to_string(StreamNumber); })) return *injected;
    // All three output pointers are required. One null among them fails the call with none of the
    // others written.
    if (StreamNumber >= simStreamCount || ppStreamData == nullptr || OffsetInBytes == nullptr || pStride == nullptr)
        return finish(D3DERR_INVALIDCALL);
    *ppStreamData = state_.streams[StreamNumber].buffer;
    *OffsetInBytes = state_.streams[StreamNumber].offset;
    *pStride = state_.streams[StreamNumber].stride;
    return finish(D3D_OK);
}

HRESULT SimDevice::SetStreamSourceFreq(UINT StreamNumber, UINT Divider) {
    if (auto injected =
            begin("SetStreamSourceFreq", [&] { return std::to_string(StreamNumber) + ", " + std::to_string(Divider); }))
        return *injected;
    if (StreamNumber >= simStreamCount) return finish(D3DERR_INVALIDCALL);
    // The divider is kept as a raw number without interpreting or checking it.
    state_.streams[StreamNumber].frequency = Divider;
    return finish(D3D_OK);
}

HRESULT SimDevice::GetStreamSourceFreq(UINT StreamNumber, UINT* Divider) {
    if (auto injected = begin("GetStreamSourceFreq", [&] { return std::to_string(StreamNumber); })) return *injected;
    if (StreamNumber >= simStreamCount || Divider == nullptr) return finish(D3DERR_INVALIDCALL);
    *Divider = state_.streams[StreamNumber].frequency;
    return finish(D3D_OK);
}

// Copies count registers of K values each into the table, from register start. T, K and N are
// deduced from the array, so one function serves the float and the integer tables. The range is
// checked before the first write, so a refused call changes nothing.
template <class T, std::size_t N, std::size_t K>
static bool copyConstants(std::array<std::array<T, K>, N>& to, UINT start, const T* from, UINT count) {
    // Comparing with N - start avoids the sum start + count, which can wrap: start 1 with count
    // 0xFFFFFFFF would add up to 0 and look valid. The test start > N must come first, or the
    // subtraction would itself wrap. For a table of 256, start 250 allows a count of 6 but not 7.
    if (from == nullptr || start > N || count > N - start) return false;
    // The source is one flat run of values. With K = 4 and start = 5, the pass i = 2 copies values
    // 8 to 11 into register 7. The caller must supply count * K values.
    for (UINT i = 0; i < count; ++i) std::memcpy(to[start + i].data(), from + i * K, sizeof(T) * K);
    return true;
}

// The reverse of copyConstants with the same limits: the output needs room for count * K values
// and is untouched on failure. A count of 0 succeeds, but a null pointer fails even then.
template <class T, std::size_t N, std::size_t K>
static bool readConstants(const std::array<std::array<T, K>, N>& from, UINT start, T* to, UINT count) {
    if (to == nullptr || start > N || count > N - start) return false;
    for (UINT i = 0; i < count; ++i) std::memcpy(to + i * K, from[start + i].data(), sizeof(T) * K);
    return true;
}

// Boolean registers hold one value each, so start and count are plain element numbers with no
// factor K. Values are stored as given, not reduced to TRUE and FALSE.
template <std::size_t N>
static bool copyBools(std::array<WINBOOL, N>& to, UINT start, const WINBOOL* from, UINT count) {
    if (from == nullptr || start > N || count > N - start) return false;
    for (UINT i = 0; i < count; ++i) to[start + i] = from[i];
    return true;
}

// Returns the stored values as they are, so a nonzero value other than 1 comes back unchanged.
template <std::size_t N>
static bool readBools(const std::array<WINBOOL, N>& from, UINT start, WINBOOL* to, UINT count) {
    if (to == nullptr || start > N || count > N - start) return false;
    for (UINT i = 0; i < count; ++i) to[i] = from[start + i];
    return true;
}

// The whole body of a shader-constant method, using the parameters named start and count of the
// method around it. The operation is pasted into the final return as text, so the copy runs only
// once begin has let the call through. Passed to a function instead, it would already have changed
// the state before an injected result was returned.
#define SIM_CONSTANTS(method, operation)                                                                     \
    if (auto injected = begin(method, [&] { return std::to_string(start) + ", " + std::to_string(count); })) \
        return *injected;                                                                                    \
    return finish((operation) ? D3D_OK : D3DERR_INVALIDCALL)

// Vertex and pixel constants have separate tables, each split again into float, integer and
// boolean ones. Register 0 therefore exists six times, and setting one leaves the other five
// alone.
HRESULT SimDevice::SetVertexShaderConstantF(UINT start, const float* data, UINT count) {
    SIM_CONSTANTS("SetVertexShaderConstantF", copyConstants(state_.vertexConstantsF, start, data, count));
}
HRESULT SimDevice::GetVertexShaderConstantF(UINT start, float* data, UINT count) {
    SIM_CONSTANTS("GetVertexShaderConstantF", readConstants(state_.vertexConstantsF, start, data, count));
}
HRESULT SimDevice::SetVertexShaderConstantI(UINT start, const int* data, UINT count) {
    SIM_CONSTANTS("SetVertexShaderConstantI", copyConstants(state_.vertexConstantsI, start, data, count));
}
HRESULT SimDevice::GetVertexShaderConstantI(UINT start, int* data, UINT count) {
    SIM_CONSTANTS("GetVertexShaderConstantI", readConstants(state_.vertexConstantsI, start, data, count));
}
HRESULT SimDevice::SetVertexShaderConstantB(UINT start, const WINBOOL* data, UINT count) {
    SIM_CONSTANTS("SetVertexShaderConstantB", copyBools(state_.vertexConstantsB, start, data, count));
}
HRESULT SimDevice::GetVertexShaderConstantB(UINT start, WINBOOL* data, UINT count) {
    SIM_CONSTANTS("GetVertexShaderConstantB", readBools(state_.vertexConstantsB, start, data, count));
}
// The pixel methods differ from the vertex ones in the table they name. When copying one of them,
// change both the method text and the table, since a mismatch of these would still compile.
HRESULT SimDevice::SetPixelShaderConstantF(UINT start, const float* data, UINT count) {
    SIM_CONSTANTS("SetPixelShaderConstantF", copyConstants(state_.pixelConstantsF, start, data, count));
}
HRESULT SimDevice::GetPixelShaderConstantF(UINT start, float* data, UINT count) {
    SIM_CONSTANTS("GetPixelShaderConstantF", readConstants(state_.pixelConstantsF, start, data, count));
}
HRESULT SimDevice::SetPixelShaderConstantI(UINT start, const int* data, UINT count) {
    SIM_CONSTANTS("SetPixelShaderConstantI", copyConstants(state_.pixelConstantsI, start, data, count));
}
HRESULT SimDevice::GetPixelShaderConstantI(UINT start, int* data, UINT count) {
    SIM_CONSTANTS("GetPixelShaderConstantI", readConstants(state_.pixelConstantsI, start, data, count));
}
HRESULT SimDevice::SetPixelShaderConstantB(UINT start, const WINBOOL* data, UINT count) {
    SIM_CONSTANTS("SetPixelShaderConstantB", copyBools(state_.pixelConstantsB, start, data, count));
}
HRESULT SimDevice::GetPixelShaderConstantB(UINT start, WINBOOL* data, UINT count) {
    SIM_CONSTANTS("GetPixelShaderConstantB", readBools(state_.pixelConstantsB, start, data, count));
}

#undef SIM_CONSTANTS

// ---------------------------------------------------------------------------------------------
// Textures, render targets and the depth surface.

HRESULT SimDevice::SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) {
    if (auto injected = begin("SetTexture", [&] { return std::to_string(Stage) + ", " + nameOf(pTexture); }))
        return *injected;
    // Stage takes the same sparse numbers as SetSamplerState, so a texture and its sampler states
    // share one slot.
    const auto slot = simSamplerSlot(Stage);
    if (!slot) return finish(D3DERR_INVALIDCALL);
    // A null texture here skips the usability check and empties the slot through bindTexture.
    SimTexture* texture = simTextureOf(pTexture);
    // The check returns nothing that is used here, and it runs before the binding changes.
    if (texture != nullptr) texture->checkUsableOn(*this, "SetTexture");
    bindTexture(*slot, texture);
    return finish(D3D_OK);
}

HRESULT SimDevice::GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture) {
    // Cleared before begin, so the caller finds null rather than an old pointer even when the call
    // ends with an injected result or an invalid stage.
    if (ppTexture != nullptr) *ppTexture = nullptr;
    if (auto injected = begin("GetTexture", [&] { return std::to_string(Stage); })) return *injected;
    const auto slot = simSamplerSlot(Stage);
    if (!slot || ppTexture == nullptr) return finish(D3DERR_INVALIDCALL);
    // An empty slot is not an error: the result is D3D_OK with null. A bound texture gets an extra
    // reference, which the caller must release. This is separate from the hold the device keeps
    // through bindTexture.
    if (SimTexture* texture = state_.textures[*slot]) {
        texture->AddRef();
        *ppTexture = texture;
    }
    return finish(D3D_OK);
}

HRESULT SimDevice::SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) {
    if (auto injected =
            begin("SetRenderTarget", [&] { return std::to_string(RenderTargetIndex) + ", " + nameOf(pRenderTarget); }))
        return *injected;
    // The limit is the number of targets the device offers, and it also keeps the index within
    // what setRenderTargetInternal expects.
    if (RenderTargetIndex >= options_.simultaneousRenderTargets) return finish(D3DERR_INVALIDCALL);
    SimSurface* surface = simSurfaceOf(pRenderTarget);
    // Target 0 can never be emptied. The viewport code below relies on this when it reads the
    // surface's description without another null test. Higher targets accept null, which unbinds
    // them.
    if (surface == nullptr && RenderTargetIndex == 0) return finish(D3DERR_INVALIDCALL);
    if (surface != nullptr) {
        surface->checkUsableOn(*this, "SetRenderTarget");
        // A surface made without render-target usage is refused before the current target is
        // replaced.
        if ((surface->desc().Usage & D3DUSAGE_RENDERTARGET) == 0) return finish(D3DERR_INVALIDCALL);
    }
    setRenderTargetInternal(RenderTargetIndex, surface);
    // A new first target resets the viewport and the scissor rectangle to its whole size.
    if (RenderTargetIndex == 0) {
        // This also happens when the surface already bound is set again, since
        // setRenderTargetInternal returning early does not end this method. A caller wanting its
        // own viewport must therefore set it after the target. For a 640 by 480 surface both
        // become 0, 0, 640, 480.
        const D3DSURFACE_DESC& desc = surface->desc();
        state_.viewport = D3DVIEWPORT9{0, 0, desc.Width, desc.Height, 0.0f, 1.0f};
        // RECT has signed members while the description's sizes are unsigned, and brace
        // initialization does not allow that narrowing without a cast.
        state_.scissorRect = RECT{0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
    }
    return finish(D3D_OK);
}

HRESULT SimDevice::GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) {
    if (ppRenderTarget != nullptr) *ppRenderTarget = nullptr;
    if (auto injected = begin("GetRenderTarget", [&] { return std::to_string(RenderTargetIndex); })) return *injected;
    if (ppRenderTarget == nullptr || RenderTargetIndex >= options_.simultaneousRenderTargets)
        return finish(D3DERR_INVALIDCALL);
    SimSurface* surface = renderTargets_[RenderTargetIndex];
    // A valid index with nothing bound is D3DERR_NOTFOUND, distinct from the D3DERR_INVALIDCALL of
    // a bad index or null pointer. The output is null in the first case from the clearing at the
    // top.
    if (surface == nullptr) return finish(D3DERR_NOTFOUND);
    // The reference belongs to the caller, who must release it.
    surface->AddRef();
    *ppRenderTarget = surface;
    return finish(D3D_OK);
}

HRESULT SimDevice::SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) {
    if (auto injected = begin("SetDepthStencilSurface", [&] { return nameOf(pNewZStencil); })) return *injected;
    SimSurface* surface = simSurfaceOf(pNewZStencil);
    // Null is allowed and removes the depth surface, unlike target 0 in SetRenderTarget. The
    // viewport is not touched either way.
    if (surface != nullptr) {
        surface->checkUsableOn(*this, "SetDepthStencilSurface");
        if ((surface->desc().Usage & D3DUSAGE_DEPTHSTENCIL) == 0) return finish(D3DERR_INVALIDCALL);
    }
    setDepthStencilInternal(surface);
    return finish(D3D_OK);
}

HRESULT SimDevice::GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) {
    if (ppZStencilSurface != nullptr) *ppZStencilSurface = nullptr;
    if (auto injected = begin("GetDepthStencilSurface")) return *injected;
    if (ppZStencilSurface == nullptr) return finish(D3DERR_INVALIDCALL);
    // Reached after SetDepthStencilSurface with null, or after a reset of a device that has no
    // implicit depth surface.
    if (depthStencil_ == nullptr) return finish(D3DERR_NOTFOUND);
    depthStencil_->AddRef();
    *ppZStencilSurface = depthStencil_;
    return finish(D3D_OK);
}

}  // namespace trevik::sim
