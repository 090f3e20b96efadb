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

TEST(PlatformD3d9Device, TexturesLockAndCountReferencesAsDocumented) {
    PlatformDevice device;
    ASSERT_TRUE(device) << device.error();
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(5, 3, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    EXPECT_GE(locked.Pitch, 20);
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
    EXPECT_EQ(level->Release(), 1u);  // a level's reference is its texture's
    EXPECT_EQ(texture->Release(), 0u);

    IDirect3DSurface9* surface = nullptr;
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

}  // namespace
}  // namespace trevik
