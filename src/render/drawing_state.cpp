#include "render/drawing_state.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/com_release.h"

namespace trevik {
namespace {

constexpr D3DMATRIX identityMatrix() {
    D3DMATRIX matrix{};
    matrix._11 = 1.0f;
    matrix._22 = 1.0f;
    matrix._33 = 1.0f;
    matrix._44 = 1.0f;
    return matrix;
}

// The viewmodel's depth range in model units, and the two projection entries that map it to depth
// 0..1 (normal) or 1..0 (reversed). m33 = far / (far - near), m43 = -near * far / (far - near); the
// reversed pair is 1 - m33 and -m43.
constexpr float normalM33 = 1.0030091f;
constexpr float normalM43 = -0.24072218f;
constexpr float reversedM33 = -0.003009081f;
constexpr float reversedM43 = 0.24072218f;

// The probe's four read-back pixels, one in each quarter of the 8 x 8 image, and the colours its
// quads are drawn in (compared without alpha).
constexpr std::uint32_t colourBits = 0x00FFFFFF;
constexpr std::uint32_t probeRed = 0x00FF0000;
constexpr std::uint32_t probeGreen = 0x0000FF00;
constexpr std::uint32_t probeBlue = 0x000000FF;

std::uint32_t readPixel(const D3DLOCKED_RECT& locked, int x, int y) {
    const auto* row = static_cast<const std::uint8_t*>(locked.pBits) + static_cast<std::ptrdiff_t>(y) * locked.Pitch;
    std::uint32_t pixel = 0;
    std::copy_n(row + x * 4, 4, reinterpret_cast<std::uint8_t*>(&pixel));
    return pixel & colourBits;
}

// Step 1 of a probe test: the baseline with untextured diffuse colour.
bool setProbeColourState(IDirect3DDevice9* device) {
    setIdentityTransforms(device);
    return SUCCEEDED(device->SetTexture(0, nullptr)) &&
           SUCCEEDED(device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1)) &&
           SUCCEEDED(device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE));
}

}  // namespace

const char* depthReportText(const DepthState& state) {
    if (state.depthConvention == depthUndetermined)
        return "Viewmodel depth probe inconclusive; using normal projection and depth fill.";
    const bool reversed = state.depthConvention == depthReversed;
    switch (state.depthPreparation) {
        case depthFill: return reversed ? "Viewmodel depth: reversed, depth fill." : "Viewmodel depth: normal, depth fill.";
        case depthClearToZero: return reversed ? "Viewmodel depth: reversed, clear 0." : "Viewmodel depth: normal, clear 0.";
        case depthClearToOne: return reversed ? "Viewmodel depth: reversed, clear 1." : "Viewmodel depth: normal, clear 1.";
        default: return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Snapshot.

DeviceStateSnapshot::DeviceStateSnapshot(IDirect3DDevice9* device) : device(device) {
    if (device == nullptr) return;
    // The state block, the viewport and target 0 are what restore() needs; without any of them the
    // caller draws nothing, and nothing more is taken.
    if (FAILED(device->CreateStateBlock(D3DSBT_ALL, &stateBlock))) {
        stateBlock = nullptr;
        return;
    }
    if (FAILED(stateBlock->Capture()) || FAILED(device->GetViewport(&viewport)) ||
        FAILED(device->GetRenderTarget(0, &renderTargets[0]))) {
        renderTargets[0] = nullptr;
        return;
    }
    // A device without a depth surface answers D3DERR_NOTFOUND: nothing to put back then. Any other
    // failure leaves the game's depth surface unknown, and since every drawing binds a depth surface
    // of its own, restore() could not give the game its own back: nothing is drawn then.
    const HRESULT depth = device->GetDepthStencilSurface(&depthSurface);
    if (FAILED(depth)) {
        depthSurface = nullptr;
        if (depth != D3DERR_NOTFOUND) return;
    }
    valid = true;
    D3DCAPS9 caps{};
    if (FAILED(device->GetDeviceCaps(&caps))) return;
    const DWORD targets = std::min<DWORD>(caps.NumSimultaneousRTs, 4);
    for (DWORD index = 1; index < targets; ++index)
        if (FAILED(device->GetRenderTarget(index, &renderTargets[index]))) renderTargets[index] = nullptr;
}

DeviceStateSnapshot::~DeviceStateSnapshot() { restore(); }

void DeviceStateSnapshot::restore() {
    if (device == nullptr) return;
    if (targetsChanged) {
        // Unbinding the depth surface first lets target 0 come back whatever its size; the game's
        // depth surface then goes back on top of its own target.
        device->SetDepthStencilSurface(nullptr);
        device->SetRenderTarget(0, renderTargets[0]);
        for (DWORD index = 1; index < 4; ++index)
            if (renderTargets[index] != nullptr) device->SetRenderTarget(index, renderTargets[index]);
        device->SetDepthStencilSurface(depthSurface);
    }
    if (valid) {
        stateBlock->Apply();
        // Setting target 0 reset the viewport to the whole target: the game's goes back after it.
        device->SetViewport(&viewport);
    }
    safeRelease(depthSurface);
    for (int index = 3; index >= 0; --index) safeRelease(renderTargets[index]);
    safeRelease(stateBlock);
    device = nullptr;
}

bool bindRenderTarget(IDirect3DDevice9* device, DeviceStateSnapshot& snapshot, IDirect3DSurface9* target,
                      IDirect3DSurface9* depth, const D3DVIEWPORT9& viewport) {
    snapshot.targetsChanged = true;
    // Unbinding first means no moment in which a depth surface smaller than the new target is bound.
    if (FAILED(device->SetDepthStencilSurface(nullptr))) return false;
    for (DWORD index = 1; index < 4; ++index)
        if (snapshot.renderTargets[index] != nullptr && FAILED(device->SetRenderTarget(index, nullptr))) return false;
    return SUCCEEDED(device->SetRenderTarget(0, target)) && SUCCEEDED(device->SetDepthStencilSurface(depth)) &&
           SUCCEEDED(device->SetViewport(&viewport));
}

// ---------------------------------------------------------------------------------------------
// State setters.

void resetDrawState(IDirect3DDevice9* device) {
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 15);
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
    device->SetRenderState(D3DRS_CLIPPING, TRUE);
    device->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    device->SetRenderState(D3DRS_SRGBWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_MULTISAMPLEMASK, 0xFFFFFFFF);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
    device->SetSamplerState(0, D3DSAMP_SRGBTEXTURE, 0);
    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

void setIdentityTransforms(IDirect3DDevice9* device) {
    resetDrawState(device);
    const D3DMATRIX identity = identityMatrix();
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetTransform(D3DTS_VIEW, &identity);
    device->SetFVF(viewmodelVertexFvf);
    device->SetRenderState(D3DRS_VERTEXBLEND, 0);
    device->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_DEPTHBIAS, 0);
    device->SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, 0);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
}

D3DMATRIX viewmodelProjection(std::uint32_t viewportWidth, std::uint32_t viewportHeight, float verticalFov,
                              std::int32_t depthConvention) {
    // Row vectors: x' = x m11, y' = y m22, z' = z m33 + m43, w' = z.
    const float f = 1.0f / std::tan(verticalFov * std::numbers::pi_v<float> / 360.0f);
    D3DMATRIX matrix{};
    matrix._11 = f * static_cast<float>(viewportHeight) / static_cast<float>(viewportWidth);
    matrix._22 = f;
    matrix._34 = 1.0f;
    const bool reversed = depthConvention == depthReversed;
    matrix._33 = reversed ? reversedM33 : normalM33;
    matrix._43 = reversed ? reversedM43 : normalM43;
    return matrix;
}

void setViewmodelProjection(IDirect3DDevice9* device, std::uint32_t viewportWidth, std::uint32_t viewportHeight,
                            float verticalFov, std::int32_t depthConvention) {
    const D3DMATRIX projection = viewmodelProjection(viewportWidth, viewportHeight, verticalFov, depthConvention);
    setIdentityTransforms(device);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
}

// ---------------------------------------------------------------------------------------------
// Resources and drawing.

bool createMatchingDepthSurface(IDirect3DDevice9* device, const D3DSURFACE_DESC& desc, IDirect3DSurface9** out) {
    *out = nullptr;
    for (const D3DFORMAT format : {D3DFMT_D24S8, D3DFMT_D16}) {
        if (SUCCEEDED(device->CreateDepthStencilSurface(desc.Width, desc.Height, format, desc.MultiSampleType,
                                                        desc.MultiSampleQuality, TRUE, out, nullptr)))
            return true;
        *out = nullptr;
    }
    return false;
}

bool blitTexture(IDirect3DDevice9* device, IDirect3DTexture9* texture, const PixelRect& rect, bool wholeTexture,
                 bool alphaTest) {
    D3DSURFACE_DESC desc{};
    if (FAILED(texture->GetLevelDesc(0, &desc)) || desc.Width == 0 || desc.Height == 0) return false;

    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
    if (!wholeTexture) {
        const auto width = static_cast<float>(desc.Width);
        const auto height = static_cast<float>(desc.Height);
        u0 = static_cast<float>(rect.left) / width;
        v0 = static_cast<float>(rect.top) / height;
        u1 = static_cast<float>(rect.right) / width;
        v1 = static_cast<float>(rect.bottom) / height;
    }
    // Direct3D 9 samples a pixel at its integer coordinates: moving the corners half a pixel up and
    // left puts each texel exactly on its pixel.
    const float left = static_cast<float>(rect.left) - 0.5f;
    const float top = static_cast<float>(rect.top) - 0.5f;
    const float right = static_cast<float>(rect.right) - 0.5f;
    const float bottom = static_cast<float>(rect.bottom) - 0.5f;
    const ScreenVertex corners[4] = {
        {left, top, 0.0f, 1.0f, u0, v0},
        {right, top, 0.0f, 1.0f, u1, v0},
        {left, bottom, 0.0f, 1.0f, u0, v1},
        {right, bottom, 0.0f, 1.0f, u1, v1},
    };

    resetDrawState(device);
    device->SetTexture(0, texture);
    device->SetFVF(screenVertexFvf);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    if (alphaTest) {
        // Only fully opaque texels are written: the viewmodel's image keeps its transparent
        // background out of the picture.
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device->SetRenderState(D3DRS_ALPHAREF, 254);
        device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    } else {
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
    }
    const bool drawn = SUCCEEDED(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, corners, sizeof(ScreenVertex)));
    device->SetTexture(0, nullptr);
    return drawn;
}

bool drawProbeQuad(IDirect3DDevice9* device, const ProbeRect& rect, D3DCOLOR color, float z) {
    // Every vertex is given at z 1: with m33 = z and m34 = 1 it lands at depth z / 1.
    D3DMATRIX projection{};
    projection._11 = 1.0f;
    projection._22 = 1.0f;
    projection._33 = z;
    projection._34 = 1.0f;
    // A quad at the wrong depth would answer the probe's question wrongly, so a projection that did
    // not take fails the quad as much as a failed draw.
    if (FAILED(device->SetTransform(D3DTS_PROJECTION, &projection))) return false;
    const ViewmodelVertex corners[4] = {
        {rect.left, rect.top, 1.0f, color, 0.0f, 0.0f},
        {rect.right, rect.top, 1.0f, color, 0.0f, 0.0f},
        {rect.left, rect.bottom, 1.0f, color, 0.0f, 0.0f},
        {rect.right, rect.bottom, 1.0f, color, 0.0f, 0.0f},
    };
    return SUCCEEDED(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, corners, sizeof(ViewmodelVertex)));
}

DepthProbeTest runDepthProbeTest(IDirect3DDevice9* device, IDirect3DSurface9* probeSurface,
                                 IDirect3DSurface9* readbackSurface, float clearZ) {
    constexpr DepthProbeTest failed{};
    if (!setProbeColourState(device)) return failed;

    // Depth 0.5 everywhere, then the clear under test, then red over the upper half at 0.5 again:
    // the upper half now holds 0.5 whatever the clear did, the lower half whatever the clear left.
    if (FAILED(device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS))) return failed;
    if (!drawProbeQuad(device, {-1.0f, 1.0f, 1.0f, -1.0f}, 0xFF000000, 0.5f)) return failed;
    const bool cleared = SUCCEEDED(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, clearZ, 0));
    if (!drawProbeQuad(device, {-1.0f, 1.0f, 1.0f, 0.0f}, 0xFFFF0000, 0.5f)) return failed;

    // Upper left nearer and upper right farther than 0.5 tell which side passes; the lower quads,
    // just inside either end of the range, both pass only where the clear left the far value.
    if (FAILED(device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL))) return failed;
    if (!drawProbeQuad(device, {-1.0f, 1.0f, 0.0f, 0.0f}, 0xFF00FF00, 0.25f)) return failed;
    if (!drawProbeQuad(device, {0.0f, 1.0f, 1.0f, 0.0f}, 0xFF0000FF, 0.75f)) return failed;
    if (!drawProbeQuad(device, {-1.0f, 0.0f, 0.0f, -1.0f}, 0xFF00FF00, 0.0001f)) return failed;
    if (!drawProbeQuad(device, {0.0f, 0.0f, 1.0f, -1.0f}, 0xFF00FF00, 0.9999f)) return failed;

    if (FAILED(device->GetRenderTargetData(probeSurface, readbackSurface))) return failed;
    D3DLOCKED_RECT locked{};
    if (FAILED(readbackSurface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return failed;
    const std::uint32_t a = readPixel(locked, 2, 2);
    const std::uint32_t b = readPixel(locked, 6, 2);
    const std::uint32_t c = readPixel(locked, 2, 6);
    const std::uint32_t d = readPixel(locked, 6, 6);
    readbackSurface->UnlockRect();

    DepthProbeTest result;
    if (a == probeGreen && b == probeRed)
        result.convention = depthNormal;  // nearer values pass
    else if (a == probeRed && b == probeBlue)
        result.convention = depthReversed;  // farther values pass
    // Both lower quads also pass where the depth test did not work at all (a state that did not
    // take): only a test that showed the depth test working can tell whether its clear did.
    result.clearWorks = cleared && c == probeGreen && d == probeGreen && result.convention != depthUndetermined;
    return result;
}

bool prepareViewmodelDepth(IDirect3DDevice9* device, const DepthState& state) {
    if (state.depthPreparation == depthClearToZero || state.depthPreparation == depthClearToOne) {
        const float z = state.depthPreparation == depthClearToZero ? 0.0f : 1.0f;
        if (SUCCEEDED(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, z, 0))) return true;
    }
    // Depth fill: the far value written over the whole target, colour untouched.
    setIdentityTransforms(device);
    const bool states = SUCCEEDED(device->SetTexture(0, nullptr)) &&
                        SUCCEEDED(device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1)) &&
                        SUCCEEDED(device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE)) &&
                        SUCCEEDED(device->SetRenderState(D3DRS_COLORWRITEENABLE, 0)) &&
                        SUCCEEDED(device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS));
    if (!states) return false;
    const float farDepth = state.depthConvention == depthReversed ? 0.0f : 1.0f;
    return drawProbeQuad(device, {-1.0f, 1.0f, 1.0f, -1.0f}, 0xFF000000, farDepth);
}

}  // namespace trevik
