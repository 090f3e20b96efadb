// State blocks of the software device. A D3DSBT_ALL block holds what the platform documents for
// it: every render, texture-stage and sampler state, all transforms, the viewport and scissor
// rectangle, the textures of every sampler, the FVF and vertex declaration, the shaders and their
// constants, the stream sources and indices, the material, the lights and the clip planes. It does
// not hold the render targets or the depth surface.

#include "platform/sim/sim_d3d9_names.h"
#include "platform/sim/sim_device.h"
#include "platform/sim/sim_device_objects.h"

namespace trevik::sim {

SimStateBlock::SimStateBlock(SimDevice& device, D3DSTATEBLOCKTYPE type)
    : device_(device), type_(type), id_(device.nextObjectId()) {
    captureNow();
}

SimStateBlock::~SimStateBlock() = default;

std::string SimStateBlock::name() const { return "state block#" + std::to_string(id_); }

// The type can be fixed text because CreateStateBlock refuses every type but D3DSBT_ALL.
std::string SimStateBlock::description() const { return name() + " (D3DSBT_ALL)"; }

void SimStateBlock::captureNow() {
    auto state = std::make_unique<SimDeviceState>(device_.state());
    // What a block captured stays alive as long as the block holds it.
    for (SimTexture* texture : state->textures) {
        if (texture != nullptr) texture->hold();
    }
    dropCapture();
    captured_ = std::move(state);
}

void SimStateBlock::dropCapture() {
    if (!captured_) return;
    for (SimTexture* texture : captured_->textures) {
        if (texture != nullptr) texture->unhold();
    }
    captured_.reset();
}

void SimStateBlock::freeStorage() {
    lifetime_.released = true;
    dropCapture();
}

HRESULT SimStateBlock::QueryInterface(REFIID, void** ppvObject) {
    if (ppvObject != nullptr) *ppvObject = nullptr;
    return E_NOINTERFACE;
}

ULONG SimStateBlock::AddRef() {
    if (lifetime_.released) device_.misuse("IDirect3DStateBlock9::AddRef on " + name() + ", which was already released");
    // Only the step from 0 to 1 is reported to the device, matching Release, which reports only
    // the step to 0. References in between stay the block's own affair.
    if (lifetime_.references++ == 0) device_.objectReferenced();
    return lifetime_.references;
}

ULONG SimStateBlock::Release() {
    if (lifetime_.released || lifetime_.references == 0)
        device_.misuse(name() + " released once more than it was referenced");
    // The count is kept in a local because the block may no longer exist when it is returned.
    const ULONG left = --lifetime_.references;
    if (left == 0) {
        // Has to come before objectUnreferenced, since it still uses this block and its device.
        freeStorage();
        device_.objectUnreferenced();  // may destroy the device, and this block with it
    }
    return left;
}

HRESULT SimStateBlock::GetDevice(IDirect3DDevice9** ppDevice) {
    if (lifetime_.released) device_.misuse("IDirect3DStateBlock9::GetDevice on a released " + name());
    if (auto injected = device_.begin("IDirect3DStateBlock9::GetDevice", name())) return *injected;
    if (ppDevice == nullptr) return device_.finish(D3DERR_INVALIDCALL);
    device_.AddRef();
    *ppDevice = &device_;
    return device_.finish(D3D_OK);
}

HRESULT SimStateBlock::Capture() {
    if (lifetime_.released) device_.misuse("IDirect3DStateBlock9::Capture on a released " + name());
    if (auto injected = device_.begin("IDirect3DStateBlock9::Capture", name())) return *injected;
    captureNow();
    return device_.finish(D3D_OK);
}

HRESULT SimStateBlock::Apply() {
    if (lifetime_.released) device_.misuse("IDirect3DStateBlock9::Apply on a released " + name());
    if (auto injected = device_.begin("IDirect3DStateBlock9::Apply", name())) return *injected;
    device_.applyState(*captured_);
    return device_.finish(D3D_OK);
}

HRESULT SimDevice::CreateStateBlock(D3DSTATEBLOCKTYPE Type, IDirect3DStateBlock9** ppSB) {
    if (ppSB != nullptr) *ppSB = nullptr;
    if (auto injected = begin("CreateStateBlock", std::to_string(Type))) return *injected;
    // Only the complete kind is made; the pixel and vertex subsets are not needed by anything here.
    if (ppSB == nullptr || Type != D3DSBT_ALL) return finish(D3DERR_INVALIDCALL);
    stateBlocks_.push_back(std::make_unique<SimStateBlock>(*this, Type));
    objectReferenced();
    *ppSB = stateBlocks_.back().get();
    return finish(D3D_OK);
}

}  // namespace trevik::sim
