// loadWeaponAssets from the asset folder beside the game: everything of the sample pack loads once
// and is logged; a pack that fails anywhere leaves nothing marked loaded and no viewmodel in place.

#include <gtest/gtest.h>

#include "audio/m4_audio.h"
#include "sim/platform/sim_device.h"
#include "render/m4_renderer.h"
#include "support/error_of.h"
#include "support/game_folder.h"
#include "support/renderer_access.h"
#include "support/sample_pack.h"
#include "support/temp_dir.h"
#include "weapons/viewmodels.h"
#include "driver/weapon_assets.h"

namespace trevik {
namespace {

namespace fs = std::filesystem;

class WeaponAssets : public testing::Test {
protected:
    // The process-wide instances start empty, as at the plug-in's load.
    void SetUp() override { forget(); }
    void TearDown() override { forget(); }
    static void forget() {
        resetWeaponAssets();
        M4RendererTestAccess::forgetImages(m4Renderer);
        m4Audio.stop();
        m4Audio.sounds = SoundBank{};
    }
    test::GameFolder game;
};

TEST_F(WeaponAssets, TheSamplePackLoadsOnceAndIsLogged) {
    test::writeSamplePack(game.createAssetFolder());
    loadWeaponAssets();
    EXPECT_TRUE(weaponAssetsLoaded);
    for (WeaponIndex w = 0; w < weaponCount; ++w) EXPECT_TRUE(viewmodels[w].has_value()) << w;
    EXPECT_FALSE(M4RendererTestAccess::handsImage(m4Renderer).empty());
    EXPECT_FALSE(m4Audio.sounds[0].samples.empty());
    EXPECT_EQ(test::readTextFile(game.assetFolder() / "Velmar.log"),
              "First-person viewmodels, textures, and audio loaded.\r\n");

    // Once loaded, nothing is read again: a pack broken afterwards changes nothing.
    fs::remove(game.assetFolder() / "weapons/shared/VA_TYPEB0.DTX");
    EXPECT_EQ(test::errorOf(loadWeaponAssets), "(no error)");
    EXPECT_EQ(test::readTextFile(game.assetFolder() / "Velmar.log"),
              "First-person viewmodels, textures, and audio loaded.\r\n");
}

TEST_F(WeaponAssets, AFailureAnywhereLeavesNothingLoaded) {
    struct Case {
        const char* removed;
        std::string message;
    };
    const Case cases[] = {
        {"weapons/M4A1/V_M4CARBINE.ABC", "Could not open asset or asset size is invalid: V_M4CARBINE.ABC"},
        {"weapons/shared/VA_TYPEB0.DTX", "Could not open asset or asset size is invalid: VA_TYPEB0.DTX"},
        {"sounds/M4A1/CarbineClip_In.wav", "Could not open asset or asset size is invalid: CarbineClip_In.wav"},
    };
    test::writeSamplePack(game.createAssetFolder());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removed);
        const fs::path path = game.assetFolder() / c.removed;
        const std::string intact = test::readTextFile(path);
        fs::remove(path);
        EXPECT_EQ(test::errorOf(loadWeaponAssets), c.message);
        EXPECT_FALSE(weaponAssetsLoaded);
        for (WeaponIndex w = 0; w < weaponCount; ++w) EXPECT_FALSE(viewmodels[w].has_value()) << w;
        EXPECT_FALSE(fs::exists(game.assetFolder() / "Velmar.log"));
        test::writeTextFile(path, intact);
    }
    // Without its knife the pack still loads; the knife stays in the game's view.
    fs::remove(game.assetFolder() / "weapons/Knife/V_KNIFE.ABC");
    loadWeaponAssets();
    EXPECT_TRUE(weaponAssetsLoaded);
    EXPECT_FALSE(viewmodels[knifeIndex].has_value());
    EXPECT_TRUE(viewmodels[m4a1Index].has_value());
}

TEST_F(WeaponAssets, AResetLetsGoOfTheDeviceAndLoadsAgain) {
    test::writeSamplePack(game.createAssetFolder());
    loadWeaponAssets();
    sim::SimDevice* device = sim::SimDevice::create();
    ASSERT_TRUE(m4Renderer.prepare(device));
    EXPECT_FALSE(device->liveObjects().empty());
    resetWeaponAssets();
    EXPECT_EQ(device->liveObjects(), std::vector<std::string>{});
    EXPECT_FALSE(weaponAssetsLoaded);
    EXPECT_FALSE(viewmodels[m4a1Index].has_value());
    sim::SimDevice::destroy(device);
    loadWeaponAssets();
    EXPECT_TRUE(weaponAssetsLoaded);
    EXPECT_TRUE(viewmodels[m4a1Index].has_value());
}

}  // namespace
}  // namespace trevik
