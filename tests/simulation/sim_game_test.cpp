// The simulated game is a fixture: these tests check only what the plug-in's tests rely on it
// for: records at their addresses, routines with their signatures, the passive weapon rules, the
// scene tests, and a log that holds the plug-in's calls and writes and nothing of the game's own.

#include <gtest/gtest.h>

#include <cmath>

#include "driver/frame_driver.h"
#include "game/game_interface.h"
#include "sim/game_camera.h"
#include "sim/game_character.h"
#include "sim/game_log.h"
#include "sim/game_pad.h"
#include "sim/game_weapons.h"
#include "sim/game_world.h"
#include "support/sim_fault_guard.h"
#include "support/sim_game.h"

namespace trevik {
namespace {

using test::GameScenario;

constexpr std::int32_t m4Type = 31;
constexpr std::int32_t grenadeType = 16;

// Each expectation reads through the plug-in's own address constants and lookups, so a record
// placed at a wrong offset fails here before it can confuse the plug-in's tests.
TEST(SimulatedGame, PlayerWeaponsAndLookupsSitAtTheirAddresses) {
    GameScenario game;
    EXPECT_EQ(findPlayerPed(-1), game.player());
    EXPECT_EQ(readHost<HostAddress>(firstPlayerInfo + playerInfoPed), game.player());
    EXPECT_EQ(findPlayerVehicle(-1, 0), 0u);
    EXPECT_GT(readHost<float>(game.player() + pedHealth), 0.0f);

    // The M4 belongs in slot 5, so its record lies five slot sizes past the start of the slot
    // array. The 90 rounds are the total and include the loaded clip: 50 in the clip leaves 40 in
    // reserve.
    const HostAddress slot = game.equip(m4Type, 90);
    EXPECT_EQ(slot, game.player() + pedWeaponSlots + 5 * weaponSlotSize);
    EXPECT_EQ(readHost<std::uint8_t>(game.player() + pedCurrentSlot), 5);
    EXPECT_EQ(game.clip(), 50);  // the game's M4 clip
    EXPECT_EQ(game.total(), 90);

    const HostAddress info = weaponInfo(m4Type, 1);
    ASSERT_NE(info, 0u);
    EXPECT_EQ(readHost<std::int16_t>(info + weaponInfoDamage), 30);
    EXPECT_FLOAT_EQ(readHost<float>(info + weaponInfoRange), 90.0f);
    // Skill levels 0 and 1 must give different M4 records, while the grenade gives the same record
    // for levels 1 and 3. A test that changes a weapon's values therefore has to pick the level
    // the shooter uses.
    EXPECT_EQ(weaponInfo(m4Type, 0), game::weaponInfoRecord(m4Type, 0));
    EXPECT_NE(weaponInfo(m4Type, 0), info);           // a record per skill level for the M4
    EXPECT_EQ(weaponInfo(grenadeType, 3), weaponInfo(grenadeType, 1));  // one for all for the grenade

    // Entering a vehicle switches the current slot to 0, and leaving it restores slot 5. The
    // vehicle lookup follows the same two steps, going from 0 to an address and back to 0.
    game::enterVehicle(game.player());
    EXPECT_NE(findPlayerVehicle(-1, 0), 0u);
    EXPECT_EQ(readHost<std::uint8_t>(game.player() + pedCurrentSlot), 0);
    game::leaveVehicle(game.player());
    EXPECT_EQ(findPlayerVehicle(-1, 0), 0u);
    EXPECT_EQ(readHost<std::uint8_t>(game.player() + pedCurrentSlot), 5);  // the slot held before
    EXPECT_EQ(readHost<std::uint16_t>(cameraModes), cameraModeFollowPed);
}

TEST(SimulatedGame, WeaponFireCountsOneCartridgePerCallAndNothingElse) {
    GameScenario game;
    const HostAddress slot = game.equip(m4Type, 90);
    const Vec3 origin{0.0f, 0.0f, 1.5f};
    const Vec3 target{0.0f, 10.0f, 1.5f};
    game.step(20);  // the game never fires, reloads or counts on its own
    EXPECT_EQ(game.clip(), 50);
    // One call takes one round from both counts, because the total includes the clip: 50 becomes
    // 49 and 90 becomes 89.
    EXPECT_TRUE(weaponFire(slot, game.player(), &origin, &origin, 0, &target, nullptr));
    EXPECT_EQ(game.clip(), 49);
    EXPECT_EQ(game.total(), 89);

    // The state field alone decides the refusal here: the clip still holds 49 rounds, yet a weapon
    // marked as reloading does not fire.
    writeHost<std::int32_t>(slot + slotState, weaponReloading);
    EXPECT_FALSE(weaponFire(slot, game.player(), &origin, &origin, 0, &target, nullptr));
    writeHost<std::int32_t>(slot + slotState, weaponReady);
    // A timer value of 1 lies far in the past after 100 steps. State and clip must stay as they
    // were, since the plug-in's tests count on nothing but the plug-in moving them.
    writeHost<std::int32_t>(slot + slotStateTimer, 1);
    game.step(100);  // an expired timer is not completed either
    EXPECT_EQ(game.state(), weaponReady);
    EXPECT_EQ(game.clip(), 49);

    // With infinite ammo the shot succeeds but the clip stays at 49.
    game::setInfiniteAmmo(true);
    EXPECT_TRUE(weaponFire(slot, game.player(), &origin, &origin, 0, &target, nullptr));
    EXPECT_EQ(game.clip(), 49);
    // The call count includes the refused call, the shot count does not: three calls, of which the
    // first and the last fired.
    EXPECT_EQ(game::callCount(weaponFire.address), 3u);
    EXPECT_EQ(game::gameShotsFired(), 2u);
}

TEST(SimulatedGame, AThrownGrenadeReadiesTheNextAndTheLastEmptiesTheHand) {
    GameScenario game;
    // Of the two grenades one is in the clip and one in reserve. The first throw drops the total
    // to 1 and loads the reserve, so the clip reads 1 again. The second throw leaves nothing,
    // which clears the slot's weapon type and returns the current slot to 0.
    const HostAddress slot = game.equip(grenadeType, 2);
    const Vec3 origin = game::position(game.player()) + Vec3{0.0f, 0.0f, 0.6f};
    ASSERT_EQ(game.clip(), 1);
    // Origin and target are the same point, so they give no direction. The velocity checked below
    // can only come from the way the character faces.
    EXPECT_TRUE(weaponFire(slot, game.player(), &origin, &origin, 0, &origin, nullptr));
    EXPECT_EQ(game.clip(), 1);
    EXPECT_EQ(game.total(), 1);
    ASSERT_EQ(game::createdObjects().size(), 1u);
    const HostAddress grenade = game::createdObjects()[0];
    EXPECT_GT(game::objectVelocity(grenade).y, 0.0f);  // along the character's facing

    EXPECT_TRUE(weaponFire(slot, game.player(), &origin, &origin, 0, &origin, nullptr));
    EXPECT_EQ(readHost<std::int32_t>(slot + slotWeaponType), 0);
    EXPECT_EQ(readHost<std::uint8_t>(game.player() + pedCurrentSlot), 0);

    // The object search finds both grenades near the origin.
    std::int16_t count = -1;
    HostAddress found[64] = {};
    // The count starts at -1, so a search that never wrote it could not pass. 64 is the capacity
    // of the result array, and 8.0 is the radius around the throw origin.
    findObjectsAround(thrownGrenadeSearch, &origin, 8.0f, false, &count, 64, found, false, false, false, true, false);
    EXPECT_EQ(count, 2);
}

TEST(SimulatedGame, BulletsHitTheSceneAndDamageCharacters) {
    GameScenario game;
    const HostAddress slot = game.equip(m4Type, 90);
    const HostAddress wall = game::addWall({-5.0f, 10.0f, 0.0f}, {5.0f, 11.0f, 5.0f});
    const HostAddress other = game::createCharacter({0.0f, 5.0f, 1.0f});
    const Vec3 origin{0.0f, 0.0f, 1.5f};
    writeHost<HostAddress>(lineOfSightIgnored, game.player());  // as the plug-in sets it for its shots

    struct Case {
        Vec3 target;
        HostAddress entity;
        Vec3 point;
        Vec3 normal;
    } const cases[] = {
        {{3.0f, 20.0f, 1.5f}, wall, {1.5f, 10.0f, 1.5f}, {0.0f, -1.0f, 0.0f}},
        {{0.0f, 20.0f, 1.5f}, other, {0.0f, 4.65f, 1.5f}, {0.0f, -1.0f, 0.0f}},
        {{0.0f, -20.0f, 1.5f}, 0, {}, {}},
    };
    for (const Case& c : cases) {
        GameCollisionPoint hit{};
        HostAddress entity = 0xDEAD;
        const bool any = bulletHitTest(&origin, &c.target, &hit, &entity, m4Type, game.player(), true, true, true, true, true, false, false);
        EXPECT_EQ(any, c.entity != 0);
        EXPECT_EQ(entity, c.entity);
        if (!any) continue;
        EXPECT_NEAR(hit.point.x, c.point.x, 1e-4f);
        EXPECT_NEAR(hit.point.y, c.point.y, 1e-4f);
        EXPECT_EQ(hit.normal.y, c.normal.y);
    }

    // The bullet impact takes the weapon's damage at the shooter's skill and leaves a trace.
    const Vec3 target{0.0f, 20.0f, 1.5f};
    GameCollisionPoint hit{};
    HostAddress entity = 0;
    ASSERT_TRUE(bulletHitTest(&origin, &target, &hit, &entity, m4Type, game.player(), true, true, true, true, true, false, false));
    writeHost<std::int16_t>(weaponInfo(m4Type, 1) + weaponInfoDamage, 45);
    bulletImpact(slot, game.player(), entity, &origin, &target, &hit, 0);
    EXPECT_FLOAT_EQ(game::health(other), 55.0f);
    ASSERT_EQ(game::bulletTraces().size(), 1u);
    EXPECT_EQ(game::bulletTraces()[0].shooter, game.player());
    // Without the game log the impact does the same, and neither list grows.
    game::setGameLogging(false);
    bulletImpact(slot, game.player(), entity, &origin, &target, &hit, 0);
    EXPECT_FLOAT_EQ(game::health(other), 10.0f);
    EXPECT_EQ(game::bulletImpacts().size(), 1u);
    EXPECT_EQ(game::bulletTraces().size(), 1u);
    game::setGameLogging(true);

    // The line of sight honours the entity to ignore and the kinds of entity asked for.
    const Vec3 ahead{0.0f, 1.0f, 1.5f};
    writeHost<HostAddress>(lineOfSightIgnored, other);
    EXPECT_TRUE(worldLineOfSight(&ahead, &target, &hit, &entity, true, true, true, true, true, false, false, false));
    EXPECT_EQ(entity, wall);
    EXPECT_FALSE(worldLineOfSight(&ahead, &target, &hit, &entity, false, true, true, true, true, false, false, false));
}

TEST(SimulatedGame, PadQueriesReadTheRecordSoBlankedWordsReadAsReleased) {
    GameScenario game;
    game.equip(m4Type, 90);
    const HostAddress pad = findPlayerPad(0);
    ASSERT_EQ(pad, game::firstPad);
    game.holdFire(true);
    game.holdTarget(true);
    game.stick(64, -128);
    game.step();
    EXPECT_NE(padFireHeld(pad, game.player()), 0);
    EXPECT_TRUE(padTargetHeld(pad));
    EXPECT_EQ(padStickX(pad), 64);
    EXPECT_EQ(padStickY(pad), -128);
    writeHost<std::uint16_t>(pad + padFireButton, 0);  // NewState.RightShoulder1, the target button
    writeHost<std::uint8_t>(pad + padFireDisabled, 1);
    EXPECT_FALSE(padTargetHeld(pad));
    EXPECT_EQ(padFireHeld(pad, game.player()), 0);
    writeHost<std::uint8_t>(pad + padFireDisabled, 0);
    game.step();  // the next pad update reads the held controls again
    EXPECT_NE(padFireHeld(pad, game.player()), 0);
    EXPECT_TRUE(padTargetHeld(pad));

    // CPad::JumpJustDown is the jump button's press: true in the frame it goes down, not while held.
    EXPECT_FALSE(padJumpJustDown(pad));
    game.holdJump(true);
    game.step();
    EXPECT_TRUE(padJumpJustDown(pad));
    game.step();
    EXPECT_FALSE(padJumpJustDown(pad));
    EXPECT_TRUE(padTargetHeld(pad));  // the target button, unlike it, counts while held

    game::setPadPresent(false);
    EXPECT_EQ(findPlayerPad(0), 0u);
}

// The pad update puts each control, the mouse's buttons as the PC's fire and target, in the word
// of NewState that the control mode's query reads; the queries never read the mouse words.
TEST(SimulatedGame, ThePadUpdatePutsTheControlsWhereEachModesQueriesReadThem) {
    enum Control { fire, target, sprint, leftMouse, rightMouse };
    struct Case {
        std::uint16_t mode;
        Control control;
        HostAddress word;  // in NewState, 0xFFFF for none
        bool fires;
        bool targets;
        bool sprints;
    } const cases[] = {
        {0, fire, 0x22, true, false, false},       {0, leftMouse, 0x22, true, false, false},
        {0, target, 0xC, false, true, false},      {0, rightMouse, 0xC, false, true, false},
        {0, sprint, 0x20, false, false, true},     {1, fire, 0x22, true, false, false},
        {2, fire, 0x20, true, false, false},       {2, sprint, 0x22, false, false, true},
        {2, rightMouse, 0xC, false, true, false},  {3, fire, 0xC, true, false, false},
        {3, leftMouse, 0xC, true, false, false},   {3, target, 0x8, false, true, false},
        {3, rightMouse, 0x8, false, true, false},  {3, sprint, 0x20, false, false, true},
        {4, fire, 0xFFFF, false, false, false},    {4, rightMouse, 0xFFFF, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", control " << c.control);
        GameScenario game;
        game::setPadMode(c.mode);
        game.holdFire(c.control == fire);
        game.holdTarget(c.control == target);
        game.holdSprint(c.control == sprint);
        game.mouse(c.control == leftMouse, c.control == rightMouse);
        game.step();
        const HostAddress pad = game::firstPad;
        for (HostAddress word = 0; word < padPreviousState; word += 2)
            EXPECT_EQ(readHost<std::uint16_t>(pad + word), word == c.word ? 255 : 0) << "word " << word;
        EXPECT_EQ(padFireHeld(pad, game.player()) != 0, c.fires);
        EXPECT_EQ(padTargetHeld(pad), c.targets);
        EXPECT_EQ(padSprintHeld(pad), c.sprints);
        // The mouse words alone, as the plug-in blanks them, change no query's answer.
        writeHost<std::uint16_t>(mouseButtons, 0x101);
        writeHost<std::uint16_t>(previousMouseButtons, 0x101);
        EXPECT_EQ(padFireHeld(pad, game.player()) != 0, c.fires);
        EXPECT_EQ(padTargetHeld(pad), c.targets);
        // OldState is the previous frame's copy.
        game.step();
        if (c.word != 0xFFFF) {
            EXPECT_EQ(readHost<std::uint16_t>(pad + padPreviousState + c.word), 255);
        }
    }
}

TEST(SimulatedGame, TheGamesKnifeAttackRunsWhileItReadsTheFireControlHeld) {
    GameScenario game;
    game.equip(4, 1);
    const HostAddress clump = readHost<HostAddress>(game.player() + pedClump);
    // The type byte is checked first, because the animation lookups below only make sense on a
    // clump.
    ASSERT_EQ(readHost<std::uint8_t>(clump), clumpObjectType);
    // A step without the fire control must not start the attack; this shows that the animation
    // found later comes from holding fire.
    game.step();
    EXPECT_EQ(clumpAnimation(clump, "knife_1"), 0u);
    game.holdFire(true);
    game.step();
    const HostAddress attack = clumpAnimation(clump, "knife_1");
    ASSERT_NE(attack, 0u);
    EXPECT_FLOAT_EQ(readHost<float>(attack + animationBlendWeight), 1.0f);
    // The animation must carry a hierarchy with a real length, since code that follows the attack
    // reads both through these pointers.
    EXPECT_GT(readHost<float>(readHost<HostAddress>(attack + animationHierarchy) + animationLength), 0.05f);
    game.holdFire(false);
    // Fire is released before the long run, so the attack is not started again and can play to its
    // end.
    game.stepFor(1000);
    EXPECT_EQ(clumpAnimation(clump, "knife_1"), 0u);  // ended and gone
}

TEST(SimulatedGame, TheLogHoldsThePluginsCallsAndWritesOnly) {
    GameScenario game;
    const HostAddress slot = game.equip(m4Type, 90);
    game.step(3);
    // Equipping the weapon and stepping three frames both change game memory, yet neither may show
    // up in the log.
    EXPECT_TRUE(game::gameWrites().empty());  // the game's own frame writes are not listed
    EXPECT_TRUE(game::gameCalls().empty());

    writeHost<std::int32_t>(slot + slotClipAmmo, 7);
    const float pair[2] = {0.5f, 0.25f};
    setCameraViewWindow(game::renderingCameraRecord(), pair);
    ASSERT_EQ(game::gameWrites().size(), 1u);
    EXPECT_EQ(game::gameWrites()[0].at, slot + slotClipAmmo);
    ASSERT_EQ(game::callsOf(setCameraViewWindow.address).size(), 1u);
    const game::GameCall call = game::callsOf(setCameraViewWindow.address)[0];
    // Arguments are kept as doubles in call order, with the two floats behind the pointer unpacked
    // into separate entries. 0.5 and 0.25 are exact in binary, so plain equality works. The result
    // is the camera passed in.
    EXPECT_EQ(call.arguments, (std::vector<double>{static_cast<double>(game::renderingCameraRecord()), 0.5, 0.25}));
    EXPECT_EQ(call.result, static_cast<double>(game::renderingCameraRecord()));
}

TEST(SimulatedGame, ALogTurnedOffKeepsNothingMoreAndTheGameBehavesTheSame) {
    const float pair[2] = {0.5f, 0.25f};
    {
        GameScenario game;
        const HostAddress slot = game.equip(m4Type, 90);
        setCameraViewWindow(game::renderingCameraRecord(), pair);
        game::setGameLogging(false);
        // The write still takes effect with the log off; only its entry is dropped, as the empty
        // write list below confirms.
        writeHost<std::int32_t>(slot + slotClipAmmo, 7);
        EXPECT_EQ(readHost<std::int32_t>(slot + slotClipAmmo), 7);
        EXPECT_EQ(findPlayerVehicle(-1, 0), 0u);  // a result that must not land on the call kept before
        EXPECT_EQ(findPlayerPed(-1), game.player());
        ASSERT_EQ(game::gameCalls().size(), 1u);
        // The two lookups made with the log off return other values. The one kept entry must still
        // hold the result of its own call.
        EXPECT_EQ(game::gameCalls()[0].result, static_cast<double>(game::renderingCameraRecord()));
        EXPECT_TRUE(game::gameWrites().empty());
        game::setGameLogging(true);
        writeHost<std::int32_t>(slot + slotClipAmmo, 8);
        EXPECT_EQ(game::gameWrites().size(), 1u);
        // The log is left off on purpose as this game goes out of scope, so the next one has to
        // switch it on by itself.
        game::setGameLogging(false);
    }
    GameScenario fresh;  // a new game keeps its log again
    setCameraViewWindow(game::renderingCameraRecord(), pair);
    EXPECT_EQ(game::gameCalls().size(), 1u);
}

TEST(SimulatedGame, ThePluginsFrameTickRunsInPlaceOfTheMainLoopCall) {
    GameScenario game;
    game.runPluginFrames();
    game.holdFire(true);
    game.step(3);
    // The game's frame routine ran through the replaced-routine pointer, once a frame.
    EXPECT_EQ(game::callCount(game::gameFrameRoutine.address), 3u);
    // The held control reached the pad record, so the game's own input update still runs when the
    // plug-in's tick drives the frame.
    EXPECT_NE(padFireHeld(game::firstPad, game.player()), 0);
    // The frame driver is reset by hand here, as the last step after running the plug-in's frames.
    resetFrameDriver();
}

TEST(SimulatedGame, StaleRecordsAndWrongSignaturesFault) {
    GameScenario game;
    const HostAddress old = game.player();
    game::createPlayer();
    EXPECT_NE(test::faultMessageOf([&] { readHost<float>(old + pedHealth); }), "");
    const HostMethod<bool(HostAddress, std::int32_t)> wrong{padTargetHeld.address};
    EXPECT_NE(test::faultMessageOf([&] { wrong(game::firstPad, 0); }).find("registered as"), std::string::npos);
    game::makeWeaponInfoUnreadable(m4Type, 2);
    EXPECT_NE(test::faultMessageOf([&] { readHost<std::int16_t>(weaponInfo(m4Type, 2) + weaponInfoDamage); }), "");
}

}  // namespace
}  // namespace trevik
