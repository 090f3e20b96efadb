// The frame driver on the simulated game, frame by frame as a player plays: the mode toggle with
// focus and menu, the activation decision (enter, continue, holster, leave), the reload and
// fire-mode keys, the automatic reload, and the emergency stop. The frame tick runs as the game's
// main-loop call and reaches the game's own frame routine through the replaced-routine pointer.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "core/first_person_session.h"
#include "driver/frame_driver.h"
#include "common/settings.h"
#include "weapons/weapon_housekeeping.h"
#include "game/game_interface.h"
#include "platform/clock.h"
#include "sim/platform/sim_platform.h"
#include "platform/windows_api.h"
#include "sim/game_camera.h"
#include "sim/game_character.h"
#include "sim/game_log.h"
#include "sim/game_process.h"
#include "sim/game_world.h"
#include "support/game_folder.h"
#include "support/sample_pack.h"
#include "support/sim_game.h"
#include "weapons/action_clips.h"
#include "weapons/first_person_camera.h"
#include "weapons/firing.h"
#include "weapons/viewmodels.h"
#include "driver/weapon_assets.h"
#include "weapons/weapon_state.h"

namespace trevik {
namespace {

constexpr std::int32_t gameM4 = 31;
constexpr std::int32_t gameAk47 = 30;
constexpr std::int32_t gameM9 = 22;
constexpr std::int32_t gameGrenade = 16;
constexpr std::int32_t gameKnife = 4;

using test::fireModeKey;
using test::reloadKey;
using test::toggleKey;
using FrameDriverSession = test::FirstPersonSession;

TEST_F(FrameDriverSession, HoldingTheToggleFlipsTheModeOncePerPress) {
    game.equip(gameM4, 90);
    game.key(toggleKey, true);
    game.step(10);
    EXPECT_TRUE(firstPersonEnabled);
    EXPECT_TRUE(firstPersonActive);
    EXPECT_EQ(weaponState.clip, &drawClip);
    game.key(toggleKey, false);
    game.step();
    game.key(toggleKey, true);
    game.step(5);
    EXPECT_FALSE(firstPersonEnabled);
    EXPECT_EQ(count(logText(), "First-person mode enabled.\r\n"), 1u);
    EXPECT_EQ(count(logText(), "First-person mode disabled.\r\n"), 1u);
}

TEST_F(FrameDriverSession, AToggleDuringTheMenuIsDroppedNotReplayed) {
    game::setMenuActive(true);
    game.key(toggleKey, true);
    game.step(3);
    EXPECT_FALSE(firstPersonEnabled);
    game::setMenuActive(false);
    game.step(3);  // still held: no press to replay
    EXPECT_FALSE(firstPersonEnabled);
    game.key(toggleKey, false);
    game.step();
    press(toggleKey);
    EXPECT_TRUE(firstPersonEnabled);
}

TEST_F(FrameDriverSession, KeysCountOnlyWhileTheGameHasTheFocus) {
    game.focus(false);
    game.key(toggleKey, true);
    game.step(3);
    EXPECT_FALSE(firstPersonEnabled);
    game.focus(true);  // coming back with the key held is a fresh press
    game.step();
    EXPECT_TRUE(firstPersonEnabled);
}

TEST_F(FrameDriverSession, SwitchingTheModeOffHolstersBeforeFirstPersonEnds) {
    enterWith(gameM4, 90);
    press(toggleKey);
    EXPECT_FALSE(firstPersonEnabled);
    EXPECT_TRUE(firstPersonActive) << "the holster plays first";
    EXPECT_EQ(weaponState.clip, &holsterClip);
    game.stepFor(700);
    EXPECT_FALSE(firstPersonActive);
    EXPECT_EQ(activePed, 0u);
    EXPECT_EQ(game.clip(), 50) << "the game's clip gets back what entry set aside";
    EXPECT_EQ(game.total(), 90);
}

TEST_F(FrameDriverSession, FirstPersonEndsAtOnceWhenTheGameNoLongerAllowsIt) {
    struct Case {
        const char* what;
        std::function<void(test::GameScenario&)> change;
    } const cases[] = {
        {"the character died", [](test::GameScenario& g) { game::setHealth(g.player(), 0.0f); }},
        {"the character got into a vehicle", [](test::GameScenario& g) { game::enterVehicle(g.player()); }},
        {"the menu opened", [](test::GameScenario&) { game::setMenuActive(true); }},
        {"another program has the focus", [](test::GameScenario& g) { g.focus(false); }},
        {"the camera went to a cut scene", [](test::GameScenario&) { game::setCameraMode(15); }},
        {"the weapon in hand is the fists", [](test::GameScenario& g) { game::holdNothing(g.player()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        enterWith(gameM4, 90);
        c.change(game);
        game.step();
        EXPECT_FALSE(firstPersonActive);
        EXPECT_EQ(activePed, 0u);
    }
}

TEST_F(FrameDriverSession, FirstPersonThatEndsTakesTheWalkSwayAndEyeWithIt) {
    // The sway of a walk in progress, as the camera left it after its last frame.
    enterWith(gameM4, 90);
    cameraState.walkPhase = 1.5f;
    cameraState.walkAmplitude = 0.8f;
    cameraState.walk = ViewmodelWalk{{0.19f, 0.002f, 0.001f}, 1.0f, 0.01f, 0.7f};
    ASSERT_NE(cameraState.eyePosition.z, 0.0f);
    game::setMenuActive(true);
    game.step();
    ASSERT_FALSE(firstPersonActive);
    EXPECT_EQ(cameraState.walkPhase, 0.0f);
    EXPECT_EQ(cameraState.walkAmplitude, 0.0f);
    const ViewmodelWalk& walk = cameraState.walk;
    EXPECT_EQ((std::vector<float>{walk.walkOffset.x, walk.walkOffset.y, walk.walkOffset.z, walk.rollDegrees,
                                  walk.pitchDegrees, walk.yawDegrees}),
              std::vector<float>(6, 0.0f));
    EXPECT_EQ((std::vector<float>{cameraState.eyePosition.x, cameraState.eyePosition.y, cameraState.eyePosition.z}),
              std::vector<float>(3, 0.0f));
    EXPECT_FLOAT_EQ(cameraState.smoothedEyeHeight, defaultEyeHeight);
}

TEST_F(FrameDriverSession, AnotherWeaponInHandIsDrawnWhenTheHolsterEnds) {
    enterWith(gameM4, 90);
    const HostAddress pistol = game.equip(gameM9, 45);
    game.step();
    EXPECT_EQ(weaponState.clip, &holsterClip);
    game.stepFor(625);
    EXPECT_EQ(activeWeaponSlot, pistol);
    EXPECT_EQ(weaponState.clip, &berettaDrawClip);
}

TEST_F(FrameDriverSession, ReloadAndFireModeInOneFrameStartOnlyTheReload) {
    enterWith(gameM4, 120);
    game.key(reloadKey, true);
    game.key(fireModeKey, true);
    game.step();
    EXPECT_EQ(weaponState.clip, &tacticalClip0);
    EXPECT_EQ(weaponState.reloadTarget, 31);
}

TEST_F(FrameDriverSession, TheFireModeKeyOfAWeaponWithoutSelectorDoesNothing) {
    enterWith(gameM9, 45);
    press(fireModeKey);
    EXPECT_TRUE(weaponState.idle());
    EXPECT_EQ(weaponState.fireMode, 0);
}

TEST_F(FrameDriverSession, AutomaticReloadWaitsOverOneHundredAndNineMillisecondsAfterTheLastShot) {
    for (const std::int32_t type : {gameM4, gameAk47}) {
        SCOPED_TRACE(type);
        restart();
        writeIni("[Gameplay]\r\nAutoReload=1\r\n");  // the M4A1's entry only
        enterWith(type, 60);
        game.holdFire(true);
        for (int frame = 0; frame < 400 && weaponState.loaded > 0; ++frame) game.step(1, 10);
        game.holdFire(false);
        ASSERT_EQ(weaponState.loaded, 0);
        const std::uint64_t lastShot = firingState.lastShotMs;
        while (nowMs() - lastShot <= 109) {
            EXPECT_TRUE(weaponState.idle()) << nowMs() - lastShot << " ms after the shot";
            game.step(1, 10);
        }
        EXPECT_EQ(weaponState.clip, type == gameM4 ? &emptyClip0 : nullptr) << nowMs() - lastShot << " ms";
        game.stepFor(500);
        EXPECT_EQ(weaponState.clip, type == gameM4 ? &emptyClip0 : nullptr);
    }
}

TEST_F(FrameDriverSession, TheMoneyChangeIsTrackedWhileTheModeIsOn) {
    game::setMoney(500);
    enterWith(gameM4, 90);
    game::setMoney(600);
    game.step();
    game::setMoney(650);
    game.step();
    EXPECT_EQ(moneyTracker.accumulatedDelta, 150);
    game::setMoney(630);
    game.step();
    EXPECT_EQ(moneyTracker.accumulatedDelta, -20);
    game.stepFor(3100);
    EXPECT_EQ(moneyTracker.accumulatedDelta, 0);
    press(toggleKey);
    EXPECT_FALSE(moneyTracker.valid);
}

TEST_F(FrameDriverSession, ANewCharacterForgetsTheOldOnesWeapons) {
    enterWith(gameM4, 90);
    EXPECT_TRUE(madeReady[0]);
    const HostAddress old = game.player();
    game::createPlayer();  // the old record is freed: any pointer to it is stale now
    ASSERT_NE(game::playerCharacter(), old);
    game.step();
    EXPECT_FALSE(madeReady[0]);
    EXPECT_FALSE(firstPersonActive);
}

TEST_F(FrameDriverSession, TheGrenadeThrowPlaysOutAfterTheLastGrenadeLeft) {
    enterWith(gameGrenade, 1);
    weaponState.startClip(fragThrowClip, nowMs(), 1.0);
    game::holdNothing(game.player());  // the game took the empty grenade slot away
    game.step();
    EXPECT_TRUE(firstPersonActive);
    EXPECT_EQ(weaponState.clip, &fragThrowClip);
    weaponState.loaded = 0;
    game.stepFor(500);
    EXPECT_FALSE(firstPersonActive);
}

TEST_F(FrameDriverSession, TheCameraIsGivenBackOnlyToWhatStillExists) {
    enterWith(gameM4, 90);
    const HostAddress player = game.player();
    ASSERT_TRUE(cameraRecord.present);
    EXPECT_EQ(readHost<std::uint32_t>(player + pedRenderFlags) & pedVisibleBit, 0u) << "hidden in first person";

    // The game made a new rendering camera (and freed the old one) between two frames: nothing is
    // written to the old one, and the new one gets no stale values.
    const HostAddress fresh = game::replaceRenderingCamera();
    game::clearGameLog();
    game.step();
    EXPECT_EQ(game::callCount(setCameraViewWindow.address), 1u) << "only this frame's own camera write";
    EXPECT_TRUE(firstPersonActive);
    EXPECT_EQ(cameraRecord.camera, fresh);

    // First person off: the character's model is shown again and the camera record is gone.
    press(toggleKey);
    game.stepFor(700);
    ASSERT_FALSE(firstPersonActive);
    game.step();
    EXPECT_FALSE(cameraRecord.present);
    EXPECT_NE(readHost<std::uint32_t>(player + pedRenderFlags) & pedVisibleBit, 0u);
}

TEST_F(FrameDriverSession, AnAssetThatFailsToLoadStopsThePluginOnceAndTheGamePlaysOn) {
    // A pack of its own, without the one viewmodel that is required.
    std::filesystem::remove(folder.assetFolder());
    test::writeSamplePack(folder.assetFolder());
    std::filesystem::remove(folder.assetFolder() / "weapons/M4A1/V_M4CARBINE.ABC");
    const HostAddress slot = game.equip(gameM4, 90);
    press(toggleKey);
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(firstPersonEnabled);
    EXPECT_FALSE(firstPersonActive);
    EXPECT_FALSE(weaponAssetsLoaded);
    const std::string message = "Could not open asset or asset size is invalid: V_M4CARBINE.ABC\r\n";
    EXPECT_EQ(count(logText(), message), 1u);

    // The game goes on in its own view: its frames run, its weapon record and camera are its own,
    // and the plug-in neither tries again nor answers its keys.
    const std::size_t frames = game::callCount(game::gameFrameRoutine.address);
    game::clearGameLog();
    for (int i = 0; i < 3; ++i) press(toggleKey);
    game.stepFor(500);
    EXPECT_GT(game::callCount(game::gameFrameRoutine.address), frames);
    EXPECT_TRUE(game::writesTo(slot, weaponSlotSize).empty());
    EXPECT_FALSE(cameraRecord.present);
    EXPECT_EQ(count(logText(), message), 1u);
    EXPECT_EQ(count(logText(), "First-person mode enabled."), 1u);
}

TEST_F(FrameDriverSession, AnActivationThatCannotStartIsTriedAgainEveryFrame) {
    // A lost device: the renderer cannot prepare, so the game keeps its own view for the frame.
    game.equip(gameM4, 90);
    device.sim().setCooperativeLevel(D3DERR_DEVICELOST);
    press(toggleKey);
    EXPECT_TRUE(firstPersonEnabled);
    EXPECT_FALSE(firstPersonActive);
    EXPECT_FALSE(cameraRecord.present);
    device.sim().setCooperativeLevel(D3D_OK);
    game.step();
    EXPECT_TRUE(firstPersonActive);
    EXPECT_EQ(weaponState.clip, &drawClip);
}

TEST_F(FrameDriverSession, AWeaponWithoutItsModelStaysInTheGamesView) {
    std::filesystem::remove(folder.assetFolder());
    test::writeSamplePack(folder.assetFolder());
    std::filesystem::remove(folder.assetFolder() / "weapons/Knife/V_KNIFE.ABC");
    game.equip(gameKnife, 1);
    press(toggleKey);
    EXPECT_TRUE(weaponAssetsLoaded);
    EXPECT_FALSE(firstPersonActive);
    game.equip(gameM4, 90);
    game.step();
    EXPECT_TRUE(firstPersonActive);
    game.equip(gameKnife, 1);
    game.stepFor(700);  // the M4A1's holster
    EXPECT_FALSE(firstPersonActive);
    EXPECT_FALSE(stopped);
}

TEST_F(FrameDriverSession, TheGameFrameRunsEveryFrameEvenAfterAStop) {
    game.step();
    const std::size_t framesBefore = game::callCount(game::gameFrameRoutine.address);
    stopAfterError("Viewmodel animation does not match its action timing");
    EXPECT_TRUE(stopped);
    game.equip(gameM4, 90);
    press(toggleKey);
    EXPECT_FALSE(firstPersonEnabled) << "a stopped plug-in ignores its keys";
    EXPECT_FALSE(firstPersonActive);
    EXPECT_EQ(game::callCount(game::gameFrameRoutine.address), framesBefore + 2);
    EXPECT_EQ(count(logText(), "Viewmodel animation does not match its action timing\r\n"), 1u);
}

}  // namespace
}  // namespace trevik
