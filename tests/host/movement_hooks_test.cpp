// The movement hooks on the simulated game: the stick's speeds, the ground movement of the active
// character and nobody else, the heavy weapons' flags put back, the jump without wind-up, no
// climbing, and no bullet traces for the plug-in's own shots.

#include <gtest/gtest.h>

#include <cmath>

#include "driver/frame_driver.h"
#include "common/settings.h"
#include "game/game_interface.h"
#include "hooks/movement_hooks.h"
#include "sim/game_camera.h"
#include "sim/game_character.h"
#include "sim/game_log.h"
#include "sim/game_platform.h"
#include "sim/game_movement.h"
#include "sim/game_pad.h"
#include "support/sim_game.h"
#include "weapons/weapon_catalogue.h"

namespace trevik {
namespace {

float length(Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Each case turns one stick position into a velocity and checks its length. The 1.80 passed in
// scales the walking speeds: 1.80 x 0.07 = 0.126 forward and 1.80 x 0.057 = 0.1026 backward.
TEST(StickVelocity, SpeedsFollowTheStanceAndDirection) {
    struct Case {
        const char* what;
        std::int16_t x, y;
        bool crouched, sprint;
        float speed;
    };
    // Negative y is forward. The axis reaches -128 one way but only 127 the other, hence the
    // 127/128 in the backward rows. Sprint multiplies the forward speed by 1.12, and crouching
    // gives 0.029 whether or not sprint is held. Outside the dead zone the speed is plainly
    // proportional: 13 gives 13/128 of full speed, not a ramp starting from zero.
    const Case cases[] = {
        {"full forward", 0, -128, false, false, 0.126f},
        {"full forward, sprint", 0, -128, false, true, 0.14112f},
        {"full backward", 0, 127, false, false, 0.1026f * 127.0f / 128.0f},
        {"full backward, sprint does not count", 0, 127, false, true, 0.1026f * 127.0f / 128.0f},
        {"crouched forward", 0, -128, true, true, 0.029f},
        {"crouched backward", 0, 127, true, false, 0.029f * 127.0f / 128.0f},
        {"diagonal beyond full deflection", -128, -128, false, false, 0.126f},
        {"half forward", 0, -64, false, false, 0.063f},
        {"inside the dead zone", 12, 0, false, false, 0.0f},
        {"just outside the dead zone", 0, -13, false, false, 0.126f * 13.0f / 128.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The camera direction is neither level nor of unit length, so the expected speeds only
        // come out if its z is dropped and the rest normalised.
        const Vec3 v = stickVelocity(c.x, c.y, {0.0f, 2.0f, 0.5f}, 1.80f, c.crouched, c.sprint);
        EXPECT_NEAR(length(v), c.speed, 1e-6f);
        EXPECT_EQ(v.z, 0.0f);
    }
    // Along the heading (y here) forward, and to its right (x) for a stick pushed right.
    const Vec3 forward = stickVelocity(0, -128, {0.0f, 1.0f, 0.0f}, 1.0f, false, false);
    // With a scale of 1 the standing forward speed is the bare 0.07.
    EXPECT_NEAR(forward.y, 0.07f, 1e-7f);
    const Vec3 right = stickVelocity(127, 0, {0.0f, 1.0f, 0.0f}, 1.0f, false, false);
    EXPECT_GT(right.x, 0.0f);
    EXPECT_NEAR(right.y, 0.0f, 1e-7f);
    // A camera looking straight down or a broken one moves nobody.
    EXPECT_EQ(length(stickVelocity(0, -128, {0.0f, 0.0f, -1.0f}, 1.0f, false, false)), 0.0f);
    // A NaN that leaked into the result would fail this comparison too, because NaN equals
    // nothing.
    EXPECT_EQ(length(stickVelocity(0, -128, {NAN, 1.0f, 0.0f}, 1.0f, false, false)), 0.0f);
}

// Runs groundMovementHook and its neighbours against a simulated player who is the active
// character from the start. The activation, the settings and frameMovement are globals shared with
// the hooks, so SetUp puts them into a known state before each test.
class MovementHooks : public testing::Test {
protected:
    void SetUp() override {
        game::installMovement();
        resetFrameDriver();
        settings = defaultSettings;
        // The hook reports the walk through this global, so a value left by an earlier test would
        // look like a result.
        frameMovement = {};
        activate(scenario_.player());
    }
    void TearDown() override { resetFrameDriver(); }

    // Passing 0 switches first person off and leaves no active character, which the climbing test
    // uses.
    void activate(HostAddress ped) {
        firstPersonActive = ped != 0;
        activePed = ped;
    }
    // The vertical part is reported as zero, so length() of the result is the ground speed alone.
    Vec3 velocity(HostAddress ped) const {
        return {readHost<float>(ped + pedVelocityX), readHost<float>(ped + pedVelocityY), 0.0f};
    }
    // The pad update has to follow the new stick position, or the hook would still work from the
    // previous controls.
    void stick(std::int16_t x, std::int16_t y) {
        scenario_.stick(x, y);
        game::updatePad();
    }

    test::GameScenario scenario_;
};

// The camera looks along y, so a forward stick must appear in the y velocity. The three steps run
// on the same character, each starting from the velocity the one before left.
TEST_F(MovementHooks, TheActiveCharacterWalksByTheStick) {
    const HostAddress ped = scenario_.player();
    game::setCameraMatrix({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, -3.0f, 2.0f});
    stick(0, -128);
    groundMovementHook(ped);
    EXPECT_NEAR(velocity(ped).y, 0.126f, 1e-6f);
    EXPECT_NEAR(frameMovement.y, 0.126f, 1e-6f);

    // Inside the dead zone the character stands still, not at the game's pace.
    stick(5, -5);
    // The velocity still holds 0.126 from the step above, so a zero here means the hook wrote it
    // rather than skipped the character.
    groundMovementHook(ped);
    EXPECT_EQ(length(velocity(ped)), 0.0f);
    EXPECT_EQ(length(frameMovement), 0.0f);

    // Moving through a task rather than on foot: the task scale, and no walk bob. The game answers
    // the task lookup with the task's pointer; this one lies on a page of its own, so its low byte
    // is 0, which a test of the result's low byte alone would read as no task.
    stick(0, -128);
    game::setOnFoot(ped, false);
    game::giveTask(ped, 211);
    groundMovementHook(ped);
    // The scale is 1.4 here instead of 1.80, giving 0.098.
    EXPECT_NEAR(velocity(ped).y, 1.4f * 0.07f, 1e-6f);
    EXPECT_EQ(length(frameMovement), 0.0f);
}

// Each case breaks a single condition of the hook and expects the call to be passed on to the
// game's own method, with frameMovement left at zero.
TEST_F(MovementHooks, OtherCharactersAndStatesKeepTheGamesMovement) {
    const HostAddress ped = scenario_.player();
    game::setCameraMatrix({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, -3.0f, 2.0f});
    stick(0, -128);
    struct Case {
        const char* what;
        void (*change)(HostAddress ped);
        float gameSpeed;  // what the game's own method gives
    };
    // With player control disabled the game's method itself gives no speed, so that row expects 0
    // although the game still does the moving.
    const Case cases[] = {
        {"no activation", [](HostAddress) { firstPersonActive = false; }, game::gameWalkSpeed},
        {"another character active", [](HostAddress ped) { activePed = ped + 0x1000; }, game::gameWalkSpeed},
        {"first person not allowed", [](HostAddress ped) { game::setHealth(ped, 0.0f); }, game::gameWalkSpeed},
        {"blocking character flags", [](HostAddress ped) { game::setCharacterFlags(ped, 0x2); }, game::gameWalkSpeed},
        {"player control disabled", [](HostAddress) { game::setPlayerControlDisabled(true); }, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The changes persist in the simulated game and in the globals, so everything a previous
        // case may have altered is put back before the next change is applied.
        activate(ped);
        game::setHealth(ped, 100.0f);
        game::setCharacterFlags(ped, 0);
        game::setPlayerControlDisabled(false);
        c.change(ped);
        game::updatePad();
        frameMovement = {};
        // The count keeps growing over the cases, so only the difference says what this one call
        // did.
        const std::size_t before = game::callCount(pedControl.address);
        groundMovementHook(ped);
        EXPECT_EQ(game::callCount(pedControl.address), before + 1);
        EXPECT_NEAR(velocity(ped).y, c.gameSpeed, 1e-6f);  // the game's own pace
        EXPECT_EQ(length(frameMovement), 0.0f);
    }
    groundMovementHook(0);  // a null character goes to the game as well
    EXPECT_EQ(game::gameCalls().back().name, "ped-control");
}

TEST_F(MovementHooks, AControlMethodThatEndsFirstPersonKeepsItsOwnMovement) {
    // The game's method itself takes first person away (the character dies, gets into a car): what
    // it did is left as it is, not overwritten by the stick's first-person pace.
    const HostAddress ped = scenario_.player();
    game::setCameraMatrix({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, -3.0f, 2.0f});
    stick(0, -128);
    game::provide(pedControl, "ped-control", [](HostAddress character) {
        writeHost<float>(character + pedVelocityX, 0.0f);
        writeHost<float>(character + pedVelocityY, 0.0f);
        game::setHealth(character, 0.0f);
    });
    groundMovementHook(ped);
    EXPECT_EQ(length(velocity(ped)), 0.0f);
    EXPECT_EQ(length(frameMovement), 0.0f);
}

TEST_F(MovementHooks, HeavyWeaponsWalkAndTheirFlagsAreRestored) {
    const HostAddress ped = scenario_.player();
    struct Case {
        WeaponIndex weapon;
        bool jumpPressed;    // what the plug-in's aiming test asks: CPad::JumpJustDown
        std::uint32_t seen;  // what the game's method saw of the two bits
    };
    const Case cases[] = {
        {m240gIndex, false, 0x0}, {m240gIndex, true, 0x0}, {lawIndex, false, 0x0},
        {lawIndex, true, 0x2},    {hk69Index, true, 0x2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "weapon " << c.weapon << " jump pressed " << c.jumpPressed);
        const std::int32_t type = gameWeaponTypes[c.weapon];
        scenario_.equip(type, 30);
        const HostAddress info = weaponInfo(type, 1);
        ASSERT_NE(info, 0u);
        writeHost<std::uint32_t>(info + weaponInfoFlags, 0x1200);
        // A press: released in the pad's previous state, down in the current one.
        scenario_.holdJump(false);
        game::updatePad();
        scenario_.holdJump(c.jumpPressed);
        game::updatePad();
        groundMovementHook(ped);
        EXPECT_EQ(game::flagsSeenByControl() & 0x202, c.seen);
        EXPECT_EQ(readHost<std::uint32_t>(info + weaponInfoFlags), 0x1200u);
    }
}

TEST_F(MovementHooks, AimingALauncherWalksInTheFollowCameraMode) {
    const std::int32_t type = gameWeaponTypes[lawIndex];
    scenario_.equip(type, 3);
    scenario_.holdJump(true);  // the plug-in's aiming test: the jump button's press
    game::updatePad();
    game::setCameraMode(std::uint16_t{51});
    std::uint16_t modeSeen = 0;
    sim::registerRoutine<void(HostAddress)>(pedControl.address, [&](HostAddress) {
        modeSeen = readHost<std::uint16_t>(cameraModes + readHost<std::uint8_t>(activeCameraIndex) * cameraModeStride);
    });
    groundMovementHook(scenario_.player());
    EXPECT_EQ(modeSeen, 4);
    EXPECT_EQ(readHost<std::uint16_t>(cameraModes + readHost<std::uint8_t>(activeCameraIndex) * cameraModeStride), 51);
}

TEST_F(MovementHooks, JumpLaunchesAtOnceAndClimbingIsRefused) {
    const HostAddress ped = scenario_.player();
    const HostAddress task = game::giveTask(ped, 211, false, true);
    EXPECT_TRUE(jumpHook(task, ped));
    // One read covers four byte-sized fields: on this little-endian layout the first and the last
    // are 1 and the two between are 0.
    EXPECT_EQ(readHost<std::uint32_t>(task + jumpTaskState), 0x01000001u);
    // Offset 8 is the third float of the velocity, its vertical part.
    EXPECT_GT(readHost<float>(ped + physicalVelocity + 8), 0.0f);
    EXPECT_EQ(game::callCount(jumpTaskAbortable.address), 1u);
    EXPECT_EQ(game::callCount(jumpTaskLaunch.address), 1u);
    EXPECT_EQ(game::callCount(jumpTaskProcess.address), 0u);

    // A jump already under way goes through the game's jump.
    const HostAddress busy = game::giveTask(ped, 211, true);
    EXPECT_FALSE(jumpHook(busy, ped));
    EXPECT_EQ(readHost<std::uint32_t>(busy + jumpTaskBusy), 2u);

    const HostAddress heightAt = game::allocateRecord(4);
    // Refusing a climb takes two things: a null result and a height far below the world.
    EXPECT_EQ(climbProbeFilter(ped, 0, heightAt, 0, 0), 0u);
    // The cast rounds the constant to float as the stored value was, which the exact comparison
    // needs.
    EXPECT_EQ(readHost<float>(heightAt), static_cast<float>(-9999.9));
    activate(0);
    // With nobody active the same call reaches the game's probe, which finds its ledge.
    EXPECT_EQ(climbProbeFilter(ped, 0, heightAt, 0, 0), ped);
    EXPECT_EQ(readHost<float>(heightAt), game::gameLedgeHeight);
}

TEST_F(MovementHooks, OnlyThePluginsOwnShotsLoseTheirTrace) {
    const HostAddress ped = scenario_.player();
    const Vec3 from{0.0f, 0.0f, 1.0f}, to{0.0f, 10.0f, 1.0f};
    const std::size_t before = game::callCount(addBulletTrace.address);
    {
        // The scope marks the character as the plug-in's shooter until the closing brace. The
        // filter drops a trace only when its shooter matches that mark, so of the three calls two
        // reach the game.
        FirstPersonShooterScope shooting(ped);
        bulletTraceFilter(&from, &to, 31, ped);           // ours: no trace
        bulletTraceFilter(&from, &to, 31, ped + 0x1000);  // someone else's, meanwhile
    }
    bulletTraceFilter(&from, &to, 31, ped);  // the game's own shot for the player
    EXPECT_EQ(game::callCount(addBulletTrace.address) - before, 2u);
    EXPECT_EQ(firstPersonShooter, 0u);
}

}  // namespace
}  // namespace trevik
