// The render-pass and HUD hooks on the simulated game: the game's routines still run, the HUD
// filters change nothing outside first person, and the reset hook lets go of everything first.

#include <gtest/gtest.h>

#include "audio/m4_audio.h"
#include "driver/frame_driver.h"
#include "common/settings.h"
#include "game/game_interface.h"
#include "hooks/hook_installation.h"
#include "hooks/render_hooks.h"
#include "platform/linux/sim_routines.h"
#include "support/sim_game.h"
#include "weapons/first_person_camera.h"
#include "weapons/hk69_projectiles.h"

namespace trevik {
namespace {

// Stand-ins for the game's routines behind the hooks, counting their calls.
struct GameRoutines {
    int hudPass = 0, reset = 0, filter1 = 0, filter2 = 0, filter3 = 0, filter4 = 0, filter4Second = 0;
};

class RenderHooks : public testing::Test {
protected:
    void SetUp() override {
        resetFrameDriver();
        settings = defaultSettings;
        forgetReplacedRoutines();
        replacedRoutines.hudPass = 0x58FAE0;
        replacedRoutines.reset = 0x7F7D40;
        replacedRoutines.hudFilter1 = 0x58E020;
        replacedRoutines.hudFilter2 = 0x5893B0;
        replacedRoutines.hudFilter3 = 0x58A330;
        replacedRoutines.hudFilter4 = 0x58EAF0;
        replacedRoutines.hudFilter4Second = 0x58D9A0;
        sim::registerRoutine<void()>(0x58FAE0, [this] { ++calls_.hudPass; });
        sim::registerRoutine<void()>(0x7F7D40, [this] { ++calls_.reset; });
        sim::registerRoutine<HostAddress(HostAddress)>(0x58E020, [this](HostAddress) -> HostAddress {
            ++calls_.filter1;
            return 0;
        });
        sim::registerRoutine<HostAddress(HostAddress, HostAddress, HostAddress, HostAddress)>(
            0x5893B0, [this](HostAddress, HostAddress, HostAddress, HostAddress) -> HostAddress {
                ++calls_.filter2;
                return 0;
            });
        sim::registerRoutine<void()>(0x58A330, [this] { ++calls_.filter3; });
        sim::registerRoutine<void()>(0x58EAF0, [this] { ++calls_.filter4; });
        sim::registerRoutine<void()>(0x58D9A0, [this] { ++calls_.filter4Second; });
    }
    void TearDown() override {
        resetFrameDriver();
        forgetReplacedRoutines();
        cameraRecord = CameraRecord{};
    }

    test::GameScenario scenario_;
    GameRoutines calls_;
};

TEST_F(RenderHooks, OutsideFirstPersonTheHudFiltersChangeNothing) {
    cameraRecord.present = false;
    const HostAddress player = scenario_.player();
    EXPECT_EQ(hudFilter1(cameraObject), 0u);
    EXPECT_EQ(hudFilter2(player, 1, 2, 3), 0u);
    hudFilter3();
    hudFilter4();
    EXPECT_EQ(calls_.filter1, 1);
    EXPECT_EQ(calls_.filter2, 1);
    EXPECT_EQ(calls_.filter3, 1);
    EXPECT_EQ(calls_.filter4, 1);
    EXPECT_EQ(calls_.filter4Second, 0);
    hudPassHook();  // no composition without the first-person camera, the game's pass runs
    EXPECT_EQ(calls_.hudPass, 1);
    EXPECT_FALSE(hudBackgroundCaptured);
}

TEST_F(RenderHooks, InFirstPersonTheReplacedPartsAreHidden) {
    cameraRecord.present = true;
    settings.showHudStats = true;
    const HostAddress player = scenario_.player();
    EXPECT_NE(hudFilter1(cameraObject), 0u);
    EXPECT_EQ(hudFilter2(player, 1, 2, 3), player);
    EXPECT_EQ(hudFilter2(player + 0x1000, 1, 2, 3), 0u);  // another character's bar is the game's
    EXPECT_EQ(calls_.filter1, 0);
    EXPECT_EQ(calls_.filter2, 1);
    // Without the atlas on the device the plug-in draws its plain HUD, and the game's weapon and
    // player-info parts stay.
    hudFilter3();
    hudFilter4();
    EXPECT_EQ(calls_.filter3, 1);
    EXPECT_EQ(calls_.filter4, 1);
    settings.showHudStats = false;
    EXPECT_EQ(hudFilter2(player, 1, 2, 3), 0u);
}

TEST_F(RenderHooks, ResetLetsGoOfEverythingBeforeTheGameResets) {
    projectiles[3].lifeMs = 500;
    soundOpened = true;
    int resetsSeen = 0;
    sim::registerRoutine<void()>(0x7F7D40, [&] {
        // By the time the game resets its device, the plug-in holds nothing of it.
        EXPECT_EQ(projectiles[3].lifeMs, 0);
        EXPECT_FALSE(soundOpened);
        EXPECT_FALSE(firstPersonActive);
        ++resetsSeen;
    });
    resetHook();
    EXPECT_EQ(resetsSeen, 1);
}

}  // namespace
}  // namespace trevik
