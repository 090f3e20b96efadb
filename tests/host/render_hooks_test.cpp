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
        replacedRoutines.reset = 0x53BB80;
        replacedRoutines.hudFilter1 = 0x58E020;
        replacedRoutines.hudFilter2 = 0x5893B0;
        replacedRoutines.hudFilter3 = 0x58A330;
        replacedRoutines.hudFilter4 = 0x58EAF0;
        replacedRoutines.hudFilter4Second = 0x58D9A0;
        sim::registerRoutine<void()>(0x58FAE0, [this] { ++calls_.hudPass; });
        sim::registerRoutine<void()>(0x53BB80, [this] { ++calls_.reset; });
        sim::registerRoutine<void()>(0x58E020, [this] { ++calls_.filter1; });
        sim::registerRoutine<void(HostAddress, std::int32_t, std::int32_t, float)>(
            0x5893B0, [this](HostAddress ped, std::int32_t x, std::int32_t y, float alpha) {
                // The game's routine gets the arguments the HUD passed, unchanged.
                EXPECT_EQ(x, 520);
                EXPECT_EQ(y, 67);
                EXPECT_EQ(alpha, 255.0f);
                ammoFor_ = ped;
                ++calls_.filter2;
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
    HostAddress ammoFor_ = 0;
};

TEST_F(RenderHooks, OutsideFirstPersonTheHudFiltersChangeNothing) {
    cameraRecord.present = false;
    const HostAddress player = scenario_.player();
    hudFilter1();
    hudFilter2(player, 520, 67, 255.0f);
    EXPECT_EQ(ammoFor_, player);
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
    hudFilter1();  // the crosshair is hidden
    hudFilter2(player, 520, 67, 255.0f);
    hudFilter2(player + 0x1000, 520, 67, 255.0f);  // another character's ammunition is the game's
    EXPECT_EQ(calls_.filter1, 0);
    EXPECT_EQ(calls_.filter2, 1);
    EXPECT_EQ(ammoFor_, player + 0x1000);
    // Without the atlas on the device the plug-in draws its plain HUD, and the game's weapon and
    // player-info parts stay.
    hudFilter3();
    hudFilter4();
    EXPECT_EQ(calls_.filter3, 1);
    EXPECT_EQ(calls_.filter4, 1);
    settings.showHudStats = false;
    hudFilter2(player, 520, 67, 255.0f);
    EXPECT_EQ(calls_.filter2, 2);
    EXPECT_EQ(ammoFor_, player);
}

TEST_F(RenderHooks, TheShutdownHookLetsGoOfEverythingBeforeTheGameShutsRenderWareDown) {
    projectiles[3].lifeMs = 500;
    soundOpened = true;
    int resetsSeen = 0;
    sim::registerRoutine<void()>(0x53BB80, [&] {
        // By the time the game shuts RenderWare down, the plug-in holds nothing of its device.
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
