// The HUD, the right-HUD background and the scope overlay on the platform's device: the software
// device in the linux runner, wine's real device in the windows runner. Both must put the same
// pixels where the layout says, so that the half-pixel conventions and the copies the overlays rely
// on are those of a real device.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/com_release.h"
#include "render/drawing_state.h"
#include "render/flash_drawing.h"
#include "render/hud_drawing.h"
#include "render/m4_renderer.h"
#include "support/dtx_writer.h"
#include "support/platform_device.h"
#include "support/renderer_access.h"

namespace trevik {
namespace {

using test::PlatformDevice;

constexpr UINT width = 640;
constexpr UINT height = 480;

test::PlatformDeviceOptions screen() {
    test::PlatformDeviceOptions options;
    options.width = width;
    options.height = height;
    return options;
}

std::vector<D3DCOLOR> readPicture(IDirect3DDevice9* device) {
    IDirect3DSurface9* target = nullptr;
    std::vector<D3DCOLOR> pixels;
    EXPECT_EQ(device->GetRenderTarget(0, &target), D3D_OK);
    EXPECT_TRUE(test::readRenderTarget(device, target, pixels));
    safeRelease(target);
    for (D3DCOLOR& p : pixels) p &= 0x00FFFFFF;
    return pixels;
}

// A picture in which no two pixels are alike, put on the screen texel for pixel.
void paintPicture(IDirect3DDevice9* device) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x)
            reinterpret_cast<D3DCOLOR*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
                0xFF000000 | (x << 10) | y;
    texture->UnlockRect(0);
    DeviceStateSnapshot snapshot(device);
    EXPECT_TRUE(blitTexture(device, texture, {0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)},
                            true, false));
    snapshot.restore();
    texture->Release();
}

TEST(OverlayDevice, RightHudBackgroundComesBackPixelForPixel) {
    PlatformDevice device(screen());
    ASSERT_TRUE(device) << device.error();
    paintPicture(device.get());
    const std::vector<D3DCOLOR> game = readPicture(device.get());
    ASSERT_EQ(game[10 * width + 600], (600u << 10) | 10u);
    {
        M4Renderer renderer;
        ASSERT_TRUE(renderer.captureRightHudBackground(device.get()));
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
        ASSERT_TRUE(renderer.restoreRightHudBackground(device.get()));
        renderer.releaseHudBackground();
    }
    const std::vector<D3DCOLOR> restored = readPicture(device.get());
    // 640 x 480: the rectangle (512, 392) to (635, 465).
    for (UINT y = 380; y < height; ++y)
        for (UINT x = 500; x < width; ++x) {
            const bool inside = x >= 512 && x < 635 && y >= 392 && y < 465;
            ASSERT_EQ(restored[y * width + x], inside ? game[y * width + x] : 0x0000FFu) << x << "," << y;
        }
    EXPECT_EQ(device.finish(), "");
}

TEST(OverlayDevice, PlainHudRectanglesCoverTheirPixels) {
    PlatformDevice device(screen());
    ASSERT_TRUE(device) << device.error();
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    ViewmodelSettings settings;
    settings.hudScale = 1.0f / 0.62f;  // k = 1 on 480 lines
    settings.hudAnchorX = 0.5f;
    settings.showHudStats = true;
    HudValues hud;
    hud.health = 100.0f;
    hud.maxHealth = 100.0f;
    const D3DVIEWPORT9 viewport{0, 0, width, height, 0.0f, 1.0f};
    {
        DeviceStateSnapshot snapshot(device.get());
        ASSERT_TRUE(snapshot.valid);
        EXPECT_TRUE(drawPlainHud(device.get(), viewport, settings, hud));
        snapshot.restore();
    }
    const std::vector<D3DCOLOR> p = readPicture(device.get());
    const auto at = [&](UINT x, UINT y) { return p[y * width + x]; };
    // k = 1: the left tick over x 298..305 and rows 239..240.
    EXPECT_EQ(at(298, 239), 0x7CE9CCu);
    EXPECT_EQ(at(305, 240), 0x7CE9CCu);
    EXPECT_EQ(at(297, 239), 0u);
    EXPECT_EQ(at(306, 239), 0u);
    EXPECT_EQ(at(298, 238), 0u);
    EXPECT_EQ(at(298, 241), 0u);
    // m = min(1, 640 / 280) = 1: the panel at x 190, y 364; its opaque accent bar over x 190..193.
    EXPECT_EQ(at(190, 400), 0x7CE9CCu);
    EXPECT_EQ(at(193, 400), 0x7CE9CCu);
    EXPECT_EQ(at(189, 400), 0u);
    // The full health bar over x 247..385 on rows 414..421.
    EXPECT_EQ(at(247, 414), 0x7CE9CCu);
    EXPECT_EQ(at(385, 421), 0x7CE9CCu);
    EXPECT_NE(at(386, 414), 0x7CE9CCu);
    EXPECT_EQ(device.finish(), "");
}

TEST(OverlayDevice, ScopeCrossAndBarsOnTheirPixels) {
    PlatformDevice device(screen());
    ASSERT_TRUE(device) << device.error();
    {
        M4Renderer renderer;
        // The two textures every frame needs, and a scope picture that is clear everywhere so that
        // only the bars and the cross show.
        M4RendererTestAccess::weaponImage(renderer) = test::dtxImage({.width = 4, .height = 4});
        M4RendererTestAccess::handsImage(renderer) = test::dtxImage({.width = 4, .height = 4});
        M4RendererTestAccess::scopeImage(renderer) =
            test::dtxImage({.width = 16, .height = 16, .bgra = std::vector<std::uint8_t>(16 * 16 * 4, 0)});
        ASSERT_TRUE(renderer.prepare(device.get()));
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF3060A0, 1.0f, 0), D3D_OK);
        // 640 x 360 is wider than 4:3 of its height: bars left of 80 and from 560.
        const D3DVIEWPORT9 viewport{0, 60, width, 360, 0.0f, 1.0f};
        ASSERT_EQ(device->SetViewport(&viewport), D3D_OK);
        {
            DeviceStateSnapshot snapshot(device.get());
            ASSERT_TRUE(snapshot.valid);
            EXPECT_TRUE(drawScopeOverlay(device.get(), renderer, aw50Index, viewport));
            snapshot.restore();
        }
        renderer.releaseDevice();
    }
    const std::vector<D3DCOLOR> p = readPicture(device.get());
    const auto at = [&](UINT x, UINT y) { return p[y * width + x]; };
    constexpr D3DCOLOR picture = 0x3060A0;
    EXPECT_EQ(at(79, 100), 0u);
    EXPECT_EQ(at(80, 100), picture);
    EXPECT_EQ(at(559, 100), picture);
    EXPECT_EQ(at(560, 100), 0u);
    EXPECT_EQ(at(320, 30), picture);  // above the viewport: untouched
    // The cross, one pixel thick through the centre (320, 240): row 239 and column 319, reaching
    // min(0.34 x 480, 0.47 x 360) = 163.2 from the centre.
    EXPECT_EQ(at(320 + 100, 239), 0u);
    EXPECT_EQ(at(320 + 100, 240), picture);
    EXPECT_EQ(at(319, 240 + 100), 0u);
    EXPECT_EQ(at(320, 240 + 100), picture);
    EXPECT_EQ(at(320 + 162, 239), 0u);
    EXPECT_EQ(at(320 + 163, 239), picture);
    EXPECT_EQ(device.finish(), "");
}

}  // namespace
}  // namespace trevik
