// The renderer's depth probe: once per device, a tiny off-screen test tells whether the device's
// depth comparison behaves normally or reversed and which reset of a depth buffer takes effect on
// it, so that the viewmodel's own depth buffer works on every driver.

#include "render/com_release.h"
#include "render/m4_renderer.h"

namespace trevik {
namespace {

constexpr UINT probeSize = 8;

// The objects of one probe; they live only inside runDepthProbe.
struct ProbeObjects {
    IDirect3DTexture9* texture = nullptr;
    IDirect3DSurface9* surface = nullptr;
    IDirect3DSurface9* depth = nullptr;
    IDirect3DSurface9* readback = nullptr;

    ~ProbeObjects() {
        safeRelease(readback);
        safeRelease(depth);
        safeRelease(surface);
        safeRelease(texture);
    }
};

bool createProbeObjects(IDirect3DDevice9* device, ProbeObjects& probe) {
    if (FAILED(device->CreateTexture(probeSize, probeSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                     &probe.texture, nullptr))) {
        probe.texture = nullptr;
        return false;
    }
    if (FAILED(probe.texture->GetSurfaceLevel(0, &probe.surface))) {
        probe.surface = nullptr;
        return false;
    }
    D3DSURFACE_DESC desc{};
    if (FAILED(probe.surface->GetDesc(&desc))) return false;
    if (!createMatchingDepthSurface(device, desc, &probe.depth)) return false;
    if (FAILED(device->CreateOffscreenPlainSurface(probeSize, probeSize, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                   &probe.readback, nullptr))) {
        probe.readback = nullptr;
        return false;
    }
    return true;
}

// The two tests and what they say together. A clear to 0 that takes effect only as the far value of
// a reversed device, a clear to 1 only as that of a normal one; two tests that recognise different
// conventions are not believed.
DepthState probeDepth(IDirect3DDevice9* device, const ProbeObjects& probe) {
    const DepthProbeTest zero = runDepthProbeTest(device, probe.surface, probe.readback, 0.0f);
    if (zero.clearWorks) return {zero.convention, depthClearToZero};
    const DepthProbeTest one = runDepthProbeTest(device, probe.surface, probe.readback, 1.0f);
    if (zero.convention != depthUndetermined && one.convention != depthUndetermined &&
        zero.convention != one.convention)
        return {depthUndetermined, depthFill};
    if (one.clearWorks) return {one.convention, depthClearToOne};
    return {zero.convention != depthUndetermined ? zero.convention : one.convention, depthFill};
}

}  // namespace

void M4Renderer::runDepthProbe(IDirect3DDevice9* probedDevice, DeviceStateSnapshot& snapshot) {
    DepthState result{};
    {
        ProbeObjects probe;
        const D3DVIEWPORT9 viewport{0, 0, probeSize, probeSize, 0.0f, 1.0f};
        if (createProbeObjects(probedDevice, probe) &&
            bindRenderTarget(probedDevice, snapshot, probe.surface, probe.depth, viewport))
            result = probeDepth(probedDevice, probe);
    }
    // Whatever came out, the probe is not run again on this device.
    depthConvention = result.depthConvention;
    depthPreparation = result.depthPreparation;
    depthProbed = true;
    depthReportPending = true;
}

const char* M4Renderer::takeDepthReport() {
    if (!depthReportPending) return nullptr;
    depthReportPending = false;
    return depthReportText({depthConvention, depthPreparation});
}

}  // namespace trevik
