// What the renderer relies on from the platform's Direct3D 9 device, checked on the software device
// in the linux runner and on wine's real device in the windows runner: the same calls must give
// the same answers.

#include <gtest/gtest.h>

#include <vector>

#include "platform/d3d9_api.h"
#include "support/platform_device.h"

namespace trevik {
namespace {

using test::PlatformDevice;

// Exercises a Direct3D 9 device through resource creation, clears, draws, copies and state blocks,
// and compares return codes, reference counts, pixels and state read back. Each test makes its own
// PlatformDevice, so no state carries over from one to the next. Pixels are checked by reading a
// render target into a row-by-row array, 64 pixels wide for the back buffer. Getters that return
// an interface add a reference, so the tests release those before finish(), which must return an
// empty string.
TEST(PlatformD3d9Device, TexturesLockAndCountReferencesAsDocumented) {
    PlatformDevice device;
    ASSERT_TRUE(device) << device.error();
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(5, 3, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // Five pixels of 4 bytes need 20 bytes per row. The device may pad rows, so a larger pitch is
    // accepted.
    EXPECT_GE(locked.Pitch, 20);
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
    EXPECT_EQ(level->Release(), 1u);  // a level's reference is its texture's
    // Zero shows that the lock and the surface level left no reference behind.
    EXPECT_EQ(texture->Release(), 0u);

    IDirect3DSurface9* surface = nullptr;
    // No target was set at index 1, so the call must fail and leave the pointer null, with nothing
    // to release.
    EXPECT_EQ(device->GetRenderTarget(1, &surface), D3DERR_NOTFOUND);
    EXPECT_EQ(surface, nullptr);
    EXPECT_EQ(device.finish(), "");
}

TEST(PlatformD3d9Device, AClearedTargetReadsBack) {
    PlatformDevice device;
    ASSERT_TRUE(device) << device.error();
    IDirect3DSurface9* target = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &target), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0), D3D_OK);
    // The right and bottom edges are exclusive: this covers pixels 0 and 1 of rows 0 and 1, so
    // pixel 2 of row 0 keeps the first colour.
    const D3DRECT corner{0, 0, 2, 2};
    ASSERT_EQ(device->Clear(1, &corner, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
    std::vector<D3DCOLOR> pixels;
    ASSERT_TRUE(test::readRenderTarget(device.get(), target, pixels));
    ASSERT_EQ(pixels.size(), 64u * 64u);
    EXPECT_EQ(pixels[0], 0xFFFF0000u);
    EXPECT_EQ(pixels[1 * 64 + 1], 0xFFFF0000u);
    EXPECT_EQ(pixels[2], 0xFF336699u);
    EXPECT_EQ(pixels[63 * 64 + 63], 0xFF336699u);
    target->Release();
    EXPECT_EQ(device.finish(), "");
}


// The member order must match the vertex format set in drawQuad: position with rhw, then diffuse,
// then one pair of texture coordinates. The struct's size is passed as the stride.
struct QuadVertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse;
    float u, v;
};

// Draws a rectangle given in screen pixels, using whatever render and texture stage states the
// caller has set, and leaves its vertex format set on the device. Pixel centres lie at whole
// coordinates in Direct3D 9, so callers give edges at halves: -0.5 to 1.5 covers exactly pixels 0
// and 1.
void drawQuad(IDirect3DDevice9* device, float x0, float y0, float x1, float y1, D3DCOLOR colour) {
    const QuadVertex quad[4] = {{x0, y0, 0, 1, colour, 0, 0},
                                {x1, y0, 0, 1, colour, 1, 0},
                                {x0, y1, 0, 1, colour, 0, 1},
                                {x1, y1, 0, 1, colour, 1, 1}};
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    // Four strip vertices make two triangles. The vertices are consumed during the call, so a
    // local array is enough.
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(QuadVertex)), D3D_OK);
}

TEST(PlatformD3d9Device, StateBlocksTargetsAndScenesBehaveAsOnWine) {
    PlatformDevice device;
    ASSERT_TRUE(device) << device.error();
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &back), D3D_OK);

    // A new first target resets viewport and scissor rectangle; a D3DSBT_ALL block puts both
    // back, but not the render target.
    IDirect3DStateBlock9* block = nullptr;
    // Creating the block also captures the current state, so it has to come before the target,
    // scissor and viewport change.
    ASSERT_EQ(device->CreateStateBlock(D3DSBT_ALL, &block), D3D_OK);
    IDirect3DSurface9* target = nullptr;
    ASSERT_EQ(device->CreateRenderTarget(16, 16, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &target, nullptr), D3D_OK);
    const RECT scissor{1, 1, 5, 5};
    device->SetScissorRect(&scissor);
    ASSERT_EQ(device->SetRenderTarget(0, target), D3D_OK);
    D3DVIEWPORT9 viewport{};
    RECT rect{};
    device->GetViewport(&viewport);
    device->GetScissorRect(&rect);
    // The new target is 16 pixels wide, so 16 replaces both the old viewport width and the scissor
    // edge of 5 set just before.
    EXPECT_EQ(viewport.Width, 16u);
    EXPECT_EQ(rect.right, 16);
    // Differs from the captured viewport in its depth range too, so the MinZ check below shows
    // that the range is put back.
    const D3DVIEWPORT9 other{1, 2, 3, 4, 0.25f, 0.5f};
    device->SetViewport(&other);
    ASSERT_EQ(block->Apply(), D3D_OK);
    device->GetViewport(&viewport);
    device->GetScissorRect(&rect);
    // The captured width of 64 returns even though the bound target is only 16 wide.
    EXPECT_EQ(viewport.Width, 64u);
    EXPECT_EQ(viewport.MinZ, 0.0f);
    EXPECT_EQ(rect.right, 64);
    IDirect3DSurface9* bound = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &bound), D3D_OK);
    EXPECT_EQ(bound, target);
    bound->Release();
    block->Release();
    // The device holds its own reference to a bound target. Only after another is set can the
    // Release below return 0.
    ASSERT_EQ(device->SetRenderTarget(0, back), D3D_OK);
    EXPECT_EQ(target->Release(), 0u);

    // Scenes: one at a time; drawing and clearing work outside one too.
    EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);
    // The quads carry their own colour and all lie at depth 0, so lighting, culling and the depth
    // test are switched off to let each one reach the target unchanged.
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // Drawn before BeginScene, and checked at pixel 0 below.
    drawQuad(device.get(), -0.5f, -0.5f, 1.5f, 1.5f, 0xFFFF0000);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    // The refused second call leaves the first scene open, so the one EndScene below still
    // succeeds.
    EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
    // Screen-space geometry stays inside the viewport.
    const D3DVIEWPORT9 inner{8, 8, 8, 8, 0.0f, 1.0f};
    device->SetViewport(&inner);
    // The quad spans the whole target, but only pixels 8 to 15 in each direction may turn green.
    // Pixel (9, 9) checks the inside, and (20, 20) must keep the black of the clear.
    drawQuad(device.get(), -0.5f, -0.5f, 63.5f, 63.5f, 0xFF00FF00);
    const D3DVIEWPORT9 whole{0, 0, 64, 64, 0.0f, 1.0f};
    // Without the full viewport the next quad, which covers pixels 40 to 47, would be clipped
    // away.
    device->SetViewport(&whole);
    // A stage without a texture passes the current colour through an operation on the texture.
    device->SetTexture(0, nullptr);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    drawQuad(device.get(), 39.5f, 39.5f, 47.5f, 47.5f, 0xFF808080);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    std::vector<D3DCOLOR> pixels;
    ASSERT_TRUE(test::readRenderTarget(device.get(), back, pixels));
    EXPECT_EQ(pixels[0], 0xFFFF0000u);
    EXPECT_EQ(pixels[9 * 64 + 9], 0xFF00FF00u);
    EXPECT_EQ(pixels[20 * 64 + 20], 0xFF000000u);
    // The diffuse grey arrives unchanged. A missing texture read as black would have made the
    // product black.
    EXPECT_EQ(pixels[40 * 64 + 40], 0xFF808080u);

    // No depth surface: it is not found, and a depth clear is refused.
    IDirect3DSurface9* depth = nullptr;
    // Keeps the device's depth surface so that it can be set again after the checks without one.
    ASSERT_EQ(device->GetDepthStencilSurface(&depth), D3D_OK);
    ASSERT_EQ(device->SetDepthStencilSurface(nullptr), D3D_OK);
    IDirect3DSurface9* none = nullptr;
    EXPECT_EQ(device->GetDepthStencilSurface(&none), D3DERR_NOTFOUND);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    device->SetDepthStencilSurface(depth);
    depth->Release();
    back->Release();
    EXPECT_EQ(device.finish(), "");
}


TEST(PlatformD3d9Device, StretchRectCopiesBetweenDefaultPoolTargetsOnly) {
    PlatformDevice device;
    ASSERT_TRUE(device) << device.error();
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &back), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF112233, 1.0f, 0);
    // White covers pixels 40 and 41 of rows 20 and 21, a mark that shows whether the copy is
    // shifted.
    const D3DRECT spot{40, 20, 42, 22};
    device->Clear(1, &spot, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);

    // A rectangle of the back buffer into a render-target texture of the rectangle's size.
    IDirect3DTexture9* capture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &capture, nullptr),
              D3D_OK);
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(capture->GetSurfaceLevel(0, &level), D3D_OK);
    // A 4 by 4 rectangle starting one pixel left of and above the mark, so white must land on (1,
    // 1) to (2, 2) of the copy. Source and destination sizes match, so nothing is scaled.
    const RECT from{39, 19, 43, 23};
    EXPECT_EQ(device->StretchRect(back, &from, level, nullptr, D3DTEXF_NONE), D3D_OK);
    std::vector<D3DCOLOR> pixels;
    ASSERT_TRUE(test::readRenderTarget(device.get(), level, pixels));
    EXPECT_EQ(pixels[0], 0xFF112233u);
    EXPECT_EQ(pixels[1 * 4 + 1], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[2 * 4 + 2], 0xFFFFFFFFu);
    // This is source pixel (42, 22), just past the exclusive corner of the white mark.
    EXPECT_EQ(pixels[3 * 4 + 3], 0xFF112233u);

    // Not into a texture that is no render target, not from system memory, not beyond the source.
    IDirect3DTexture9* plain = nullptr;
    // Same size, format and pool as the capture texture, so the missing render-target usage is
    // what makes the copy fail.
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &plain, nullptr), D3D_OK);
    IDirect3DSurface9* plainLevel = nullptr;
    plain->GetSurfaceLevel(0, &plainLevel);
    EXPECT_EQ(device->StretchRect(back, &from, plainLevel, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);
    IDirect3DSurface9* system = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 4, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &system, nullptr), D3D_OK);
    EXPECT_EQ(device->StretchRect(system, nullptr, level, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);
    // The right edge of 66 lies 2 pixels past the 64 pixel wide back buffer, while the size still
    // matches the destination.
    const RECT beyond{62, 0, 66, 4};
    EXPECT_EQ(device->StretchRect(back, &beyond, level, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);
    system->Release();
    plainLevel->Release();
    plain->Release();
    level->Release();
    capture->Release();
    back->Release();
    EXPECT_EQ(device.finish(), "");
}


// Sets one value of each kind of state, captures them in a block, overwrites them with different
// values and applies the block. Each value read back differs from its overwritten one, so a kind
// of state that the block missed would show up.
TEST(PlatformD3d9Device, AStateBlockOfAllPutsBackEveryKindOfState) {
    PlatformDevice device;
    ASSERT_TRUE(device) << device.error();
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DMATERIAL9 material{};
    material.Diffuse = D3DCOLORVALUE{0.5f, 0.25f, 1.0f, 1.0f};
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Direction = D3DVECTOR{0.0f, -1.0f, 0.0f};
    light.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
    const float plane[4] = {0.0f, 1.0f, 0.0f, 2.0f};
    D3DMATRIX view{};
    // An identity matrix with an x translation of 3. The overwriting matrix changes only that
    // element to -1, which is why _41 alone is read back.
    view._11 = view._22 = view._33 = view._44 = 1.0f;
    view._41 = 3.0f;
    device->SetMaterial(&material);
    device->SetLight(2, &light);
    device->LightEnable(2, TRUE);
    device->SetClipPlane(1, plane);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTexture(1, texture);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
    device->SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
    device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    IDirect3DStateBlock9* block = nullptr;
    // The capture happens here, so everything set above belongs to the block and everything set
    // below must be undone by Apply.
    ASSERT_EQ(device->CreateStateBlock(D3DSBT_ALL, &block), D3D_OK);

    const D3DMATERIAL9 otherMaterial{};
    D3DLIGHT9 otherLight = light;
    // Takes y from -1 to 0, the component checked after Apply.
    otherLight.Direction = D3DVECTOR{1.0f, 0.0f, 0.0f};
    const float otherPlane[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    D3DMATRIX otherView = view;
    otherView._41 = -1.0f;
    device->SetMaterial(&otherMaterial);
    device->SetLight(2, &otherLight);
    device->LightEnable(2, FALSE);
    device->SetClipPlane(1, otherPlane);
    device->SetTransform(D3DTS_VIEW, &otherView);
    device->SetTexture(1, nullptr);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetFVF(D3DFVF_XYZRHW);
    ASSERT_EQ(block->Apply(), D3D_OK);

    D3DMATERIAL9 gotMaterial{};
    device->GetMaterial(&gotMaterial);
    EXPECT_EQ(gotMaterial.Diffuse.g, 0.25f);
    D3DLIGHT9 gotLight{};
    device->GetLight(2, &gotLight);
    EXPECT_EQ(gotLight.Direction.y, -1.0f);
    WINBOOL enabled = FALSE;
    device->GetLightEnable(2, &enabled);
    // Compared with FALSE, not TRUE, so any nonzero answer counts as enabled.
    EXPECT_NE(enabled, FALSE);
    float gotPlane[4] = {};
    device->GetClipPlane(1, gotPlane);
    EXPECT_EQ(gotPlane[3], 2.0f);
    D3DMATRIX gotView{};
    device->GetTransform(D3DTS_VIEW, &gotView);
    EXPECT_EQ(gotView._41, 3.0f);
    IDirect3DBaseTexture9* gotTexture = nullptr;
    device->GetTexture(1, &gotTexture);
    EXPECT_EQ(gotTexture, texture);
    // GetTexture added a reference, which must be given back whether or not the comparison above
    // held.
    if (gotTexture != nullptr) gotTexture->Release();
    DWORD value = 0;
    device->GetTextureStageState(1, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, DWORD(D3DTOP_ADD));
    device->GetSamplerState(1, D3DSAMP_ADDRESSU, &value);
    EXPECT_EQ(value, DWORD(D3DTADDRESS_MIRROR));
    device->GetRenderState(D3DRS_FOGENABLE, &value);
    EXPECT_EQ(value, DWORD(TRUE));
    device->GetFVF(&value);
    EXPECT_EQ(value, D3DFVF_XYZ | D3DFVF_DIFFUSE);

    block->Release();
    // Apply bound the texture to stage 1 again. Unbinding it drops the device's reference before
    // the test gives up its own.
    device->SetTexture(1, nullptr);
    texture->Release();
    EXPECT_EQ(device.finish(), "");
}

}  // namespace
}  // namespace trevik
