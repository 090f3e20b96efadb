// Loading the settings from the asset folder beside the game.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "common/frame_state.h"
#include "common/log.h"
#include "common/settings.h"
#include "sim/platform/sim_platform.h"
#include "support/game_folder.h"

namespace trevik {
namespace {

// The settings record and the remembered fire modes are globals, so they outlive a test. The
// teardown puts both back, because a test run later in the same process would otherwise start from
// the values loaded here.
class LoadSettings : public testing::Test {
protected:
    void TearDown() override {
        settings = defaultSettings;
        rememberedFireMode.fill(0);
    }
};

TEST_F(LoadSettings, ReplacesTheRecordAndResetsRememberedFireModes) {
    const test::GameFolder game;
    test::writeTextFile(game.createAssetFolder() / "Velmar.ini",
                        "[Gameplay]\nDefaultAutomatic=0\nWalkSpeedScale=2\n[Controls]\nToggleKey=0x75\n");
    // The table is filled with values the load must replace, so the zeros expected below can come
    // only from DefaultAutomatic=0.
    rememberedFireMode.fill(1);
    rememberedFireMode[3] = 7;
    loadSettings();
    EXPECT_EQ(settings.toggleKey, 0x75u);
    EXPECT_EQ(settings.walkSpeedScale, 2.0f);
    EXPECT_FALSE(settings.defaultAutomatic);
    for (const std::uint32_t mode : rememberedFireMode) EXPECT_EQ(mode, 0u);

    // An empty file gives the defaults, not the values of the previous load: the key returns from
    // 0x75 to 121 and the fire modes from 0 to 1.
    test::writeTextFile(game.assetFolder() / "Velmar.ini", "");
    loadSettings();
    EXPECT_EQ(settings.toggleKey, 121u);
    for (const std::uint32_t mode : rememberedFireMode) EXPECT_EQ(mode, 1u);
}

TEST_F(LoadSettings, AnExecutablePathTooLongForTheBufferStopsEverything) {
    for (const std::size_t length : {259u, 260u, 300u}) {
        // The slash counts too: length 259 is one slash and 258 letters.
        const std::wstring path = L"/" + std::wstring(length - 1, L'a');
        sim::setExecutablePath(path);
        if (length < 260) {
            EXPECT_NO_THROW(assetRoot());
            continue;
        }
        try {
            loadSettings();
            ADD_FAILURE() << "no exception for a path of " << length << " characters";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Could not find GTA San Andreas directory");
        }
        // Logging must not throw either, even though no asset folder can be found.
        EXPECT_NO_THROW(writeLog("silently lost"));
    }
}

}  // namespace
}  // namespace trevik
