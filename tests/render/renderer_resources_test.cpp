// M4Renderer's device resources on the software device: prepare with null, lost and replaced
// devices, every Direct3D call of prepare failing in turn, and the release of every reference.

#include <gtest/gtest.h>

#include <string>

#include "render/m4_renderer.h"
#include "render/sim_device_fixture.h"
#include "support/dtx_writer.h"
#include "support/renderer_access.h"

namespace trevik {
namespace {

using Access = M4RendererTestAccess;

// Every image the renderer can hold, each a small texture of its own format.
void giveEveryImage(M4Renderer& renderer) {
    const auto image = [](std::uint8_t format) { return test::dtxImage({.width = 8, .height = 8, .levels = 2, .format = format}); };
    Access::weaponImage(renderer) = image(3);
    Access::handsImage(renderer) = image(4);
    for (WeaponIndex w = 1; w < weaponCount; ++w) Access::weaponImage(renderer, w) = image(6);
    for (WeaponIndex w : {ak47Index, p90Index, desertEagleIndex}) Access::flashImage(renderer, w) = image(3);
    Access::hudImage(renderer) = image(3);
    Access::scopeImage(renderer) = image(4);
    Access::shellImage(renderer) = image(4);
    for (int i = 0; i < 2; ++i) {
        Access::flashSpriteImage(renderer, i) = image(6);
        Access::softFlashImage(renderer, i) = image(3);
    }
}
constexpr int everyTexture = 2 + 17 + 3 + 3 + 4;

// The textures the renderer holds, in prepare's order of creation.
std::vector<IDirect3DTexture9*> texturesOf(const M4Renderer& renderer) {
    std::vector<IDirect3DTexture9*> textures{Access::weaponTexture(renderer), Access::handsTexture(renderer)};
    for (int i = 0; i < 2; ++i) textures.push_back(Access::flashSpriteTexture(renderer, i));
    for (int i = 0; i < 2; ++i) textures.push_back(Access::softFlashTexture(renderer, i));
    for (WeaponIndex w = 0; w < weaponCount; ++w) {
        textures.push_back(Access::weaponTexture(renderer, w));
        textures.push_back(Access::flashTexture(renderer, w));
    }
    textures.push_back(Access::hudTexture(renderer));
    textures.push_back(Access::shellTexture(renderer));
    textures.push_back(Access::scopeTexture(renderer));
    return textures;
}

int heldTextures(const M4Renderer& renderer) {
    int count = 0;
    for (IDirect3DTexture9* texture : texturesOf(renderer)) count += texture != nullptr ? 1 : 0;
    return count;
}

class RendererResources : public test::OnSimDevice {
protected:
    void TearDown() override {
        renderer.releaseDevice();
        OnSimDevice::TearDown();
    }
    M4Renderer renderer;
};

TEST_F(RendererResources, NullLostAndRestoredDevices) {
    giveEveryImage(renderer);
    EXPECT_FALSE(renderer.prepare(nullptr));
    EXPECT_EQ(Access::device(renderer), nullptr);

    ASSERT_TRUE(renderer.prepare(device));
    EXPECT_EQ(heldTextures(renderer), everyTexture);
    const std::vector<IDirect3DTexture9*> textures = texturesOf(renderer);

    // Lost, then not yet reset: nothing is drawn, and the managed textures stay.
    for (const HRESULT level : {D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET}) {
        device->setCooperativeLevel(level);
        EXPECT_FALSE(renderer.prepare(device));
        EXPECT_EQ(texturesOf(renderer), textures);
    }
    // Back again: the common path, one call and nothing created.
    device->setCooperativeLevel(D3D_OK);
    device->clearCallLog();
    EXPECT_TRUE(renderer.prepare(device));
    EXPECT_EQ(texturesOf(renderer), textures);
    ASSERT_EQ(device->callLog().size(), 1u);
    EXPECT_EQ(device->callLog()[0].method, "TestCooperativeLevel");
}

TEST_F(RendererResources, ASecondDeviceGetsEverythingAnewAndTheProbeAgain) {
    giveEveryImage(renderer);
    Access::scopeImage(renderer).clear();  // an absent optional texture fails nothing
    ASSERT_TRUE(renderer.prepare(device));
    EXPECT_EQ(Access::scopeTexture(renderer), nullptr);
    {
        DeviceStateSnapshot snapshot(device);
        Access::runDepthProbe(renderer, device, snapshot);
    }
    ASSERT_TRUE(Access::depthProbed(renderer));

    sim::SimDevice* second = sim::SimDevice::create({.width = 32, .height = 32});
    ASSERT_TRUE(renderer.prepare(second));
    EXPECT_EQ(test::joinLines(device->liveObjects()), "");  // the first device holds nothing of ours
    EXPECT_EQ(second->liveObjects().size(), static_cast<std::size_t>(everyTexture - 1));
    EXPECT_FALSE(Access::depthProbed(renderer));
    EXPECT_EQ(renderer.takeDepthReport(), nullptr);
    renderer.releaseDevice();
    EXPECT_EQ(test::joinLines(second->liveObjects()), "");
    sim::SimDevice::destroy(second);
}

TEST_F(RendererResources, EveryFailingCallOfPrepare) {
    for (std::size_t n = 1;; ++n) {
        SCOPED_TRACE("call " + std::to_string(n));
        M4Renderer attempt;
        giveEveryImage(attempt);
        device->clearCallLog();
        device->failNthCall(n);
        const bool prepared = attempt.prepare(device);
        const std::vector<sim::SimCall> calls = device->callLog();
        device->clearFailures();
        if (n > calls.size()) {
            EXPECT_TRUE(prepared);
            attempt.releaseDevice();
            break;
        }
        // Whether the call that failed served the weapon's or the hands' texture: those are made
        // by the first two CreateTexture calls and their locks.
        std::size_t creations = 0;
        for (std::size_t i = 0; i < n; ++i) creations += calls[i].method == "CreateTexture" ? 1 : 0;
        const bool required = calls[n - 1].method == "TestCooperativeLevel" || creations <= 2;
        EXPECT_EQ(prepared, !required) << calls[n - 1].method;
        if (prepared) {
            // Only the texture whose call failed is missing; nothing it had begun is left over.
            EXPECT_EQ(heldTextures(attempt), everyTexture - 1);
            EXPECT_EQ(device->liveObjects().size(), static_cast<std::size_t>(everyTexture - 1));
        } else {
            EXPECT_EQ(heldTextures(attempt), 0);
            EXPECT_EQ(Access::device(attempt), nullptr);
            EXPECT_EQ(test::joinLines(device->liveObjects()), "");
        }
        attempt.releaseDevice();
        EXPECT_EQ(test::joinLines(device->liveObjects()), "");
        // The next prepare, with nothing failing, builds everything.
        EXPECT_TRUE(attempt.prepare(device));
        EXPECT_EQ(heldTextures(attempt), everyTexture);
        attempt.releaseDevice();
    }
}

TEST_F(RendererResources, ReleaseDeviceInItsOrderAndTwice) {
    giveEveryImage(renderer);
    ASSERT_TRUE(renderer.prepare(device));
    // A captured right-HUD area is released with everything else.
    ASSERT_EQ(device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                    &Access::hudBackground(renderer), nullptr),
              D3D_OK);
    renderer.releaseDevice();
    EXPECT_EQ(Access::hudBackground(renderer), nullptr);
    EXPECT_EQ(heldTextures(renderer), 0);
    EXPECT_EQ(test::joinLines(device->liveObjects()), "");
    renderer.releaseDevice();
    // The images stay: everything comes back without the disk.
    EXPECT_FALSE(Access::weaponImage(renderer).empty());
    EXPECT_TRUE(renderer.prepare(device));
    EXPECT_EQ(heldTextures(renderer), everyTexture);
}

}  // namespace
}  // namespace trevik
