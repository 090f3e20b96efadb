// Clip sequences that span the frame driver, the clip machine and the firing, grenade and knife
// steps, on the simulated game: the grenade's pull, throw and next grenade down to the last one,
// the M870's shell loop cut short by the trigger, fire-mode selection with the switch at its click,
// the knife's draw and holster, and a weapon that changes under a playing clip.

#include <gtest/gtest.h>

#include "core/first_person_session.h"
#include "common/frame_state.h"
#include "weapons/weapon_housekeeping.h"
#include "game/game_interface.h"
#include "sim/game_character.h"
#include "sim/game_world.h"
#include "weapons/action_clips.h"
#include "weapons/casing_emitter.h"
#include "weapons/firing.h"
#include "composition/frame_composition.h"
#include "weapons/viewmodel_poses.h"
#include "weapons/weapon_catalogue.h"

namespace trevik {
namespace {

using test::fireModeKey;
using test::reloadKey;
using test::toggleKey;
using ClipSession = test::FirstPersonSession;

TEST_F(ClipSession, TheM4sFirstDrawChargesItAndLaterDrawsAreShort) {
    game.equip(gameWeaponTypes[m4a1Index], 90);
    game.key(toggleKey, true);
    game.step(1, 1);
    game.key(toggleKey, false);
    ASSERT_EQ(weaponState.clip, &drawClip);
    const std::uint64_t start = weaponState.clipStartMs;
    for (int ms = 0; ms < 1900; ++ms) game.step(1, 1);  // millisecond frames
    std::vector<std::uint64_t> heard;
    for (const test::HeardSound& sound : sounds) heard.push_back(sound.atMs - start);
    EXPECT_EQ(heard, (std::vector<std::uint64_t>{709, 1667})) << "charging handle, then the selector";
    EXPECT_TRUE(weaponState.idle());
    EXPECT_TRUE(madeReady[m4a1Index]);

    game::giveWeapon(game.player(), gameWeaponTypes[m9Index], 30);
    game::holdWeapon(game.player(), gameWeaponTypes[m9Index]);
    game.stepFor(2000);
    game::holdWeapon(game.player(), gameWeaponTypes[m4a1Index]);
    game.stepFor(2000);  // the M9's holster, then the M4A1's redraw (792 ms)
    EXPECT_TRUE(started(&redrawClip));
    EXPECT_EQ(activeWeaponIndex, m4a1Index);
}

TEST_F(ClipSession, GrenadesArePulledThrownAndReplacedUntilTheLastOneIsGone) {
    enterWith(gameWeaponTypes[grenadeIndex], 2);
    EXPECT_EQ(weaponState.loaded, 1);
    EXPECT_EQ(weaponState.reserve, 1);

    // A tap pulls the pin; the whole pull plays, then the throw; the next grenade comes up.
    tapFire();
    EXPECT_EQ(weaponState.clip, &fragPrepareClip);
    game.stepFor(959 + 417 + 100);
    EXPECT_TRUE(started(&fragThrowClip));
    EXPECT_EQ(game::createdObjects().size(), 1u);
    EXPECT_EQ(weaponState.clip, &fragDrawClip);
    EXPECT_EQ(game.total(), 1);
    game.stepFor(800);

    // The last grenade: the game empties the slot as it leaves the hand, the throw still plays to
    // its end, then first person ends.
    tapFire();
    game.stepFor(959 + 100);
    EXPECT_EQ(weaponState.clip, &fragThrowClip);
    EXPECT_EQ(game.held(), game::weaponSlot(game.player(), 0)) << "the game took the grenade slot away";
    EXPECT_TRUE(firstPersonActive);
    game.stepFor(400);
    EXPECT_FALSE(firstPersonActive);
    EXPECT_EQ(game::createdObjects().size(), 2u);
    EXPECT_EQ(timesHeard("FragGrenadePin.wav"), 2u);
    EXPECT_EQ(timesHeard("flashgrenade_spoon.wav"), 2u);
    EXPECT_EQ(count(logText(), "Native grenade action was not accepted."), 0u);
}

TEST_F(ClipSession, AfterTheLastGrenadeTheNextWeaponComesUpWithoutAHolster) {
    game::giveWeapon(game.player(), gameWeaponTypes[m4a1Index], 90);
    enterWith(gameWeaponTypes[grenadeIndex], 1);
    tapFire();
    game.stepFor(959 + 100);  // the throw has begun and the game has thrown the grenade
    ASSERT_EQ(weaponState.clip, &fragThrowClip);
    game::holdWeapon(game.player(), gameWeaponTypes[m4a1Index]);
    game.stepFor(400);
    EXPECT_TRUE(firstPersonActive);
    EXPECT_EQ(activeWeaponIndex, m4a1Index);
    EXPECT_EQ(weaponState.clip, &drawClip);
    EXPECT_FALSE(started(&fragHolsterClip));
}

TEST_F(ClipSession, FireDuringTheShellLoopFinishesAfterTheShellGoingIn) {
    enterWith(gameWeaponTypes[m870Index], 20);  // 6 loaded, 14 in reserve
    for (int shot = 0; shot < 3; ++shot) {
        tapFire();
        game.stepFor(1000);  // the pump
    }
    ASSERT_EQ(weaponState.loaded, 3);
    press(reloadKey);
    ASSERT_EQ(weaponState.clip, &r870ReloadStartClip);
    game.stepFor(1500);  // the start clip's shell is in, the loop plays
    ASSERT_EQ(weaponState.clip, &r870ReloadLoopClip);
    EXPECT_EQ(weaponState.loaded, 4);
    game.holdFire(true);
    game.step();
    game.holdFire(false);
    game.stepFor(1200);  // the loop's shell goes in, then the finish instead of another loop
    EXPECT_TRUE(started(&r870ReloadFinishClip));
    EXPECT_FALSE(weaponState.stopReloadLoop);
    EXPECT_FALSE(reloadFinishFromPose.empty()) << "the finish blends from where the loop ended";
    game.stepFor(600);
    ASSERT_TRUE(weaponState.idle());
    EXPECT_EQ(weaponState.loaded, 5);
    EXPECT_EQ(game.clip(), 5);
    EXPECT_EQ(game.total(), 17);
    EXPECT_EQ(timesHeard("R870Fire_Shot.wav"), 3u) << "the trigger only cut the reload short";
}

TEST_F(ClipSession, AnEmptyShellLoopEndsWithThePump) {
    enterWith(gameWeaponTypes[m870Index], 7);  // 6 loaded, 1 in reserve
    for (int shot = 0; shot < 6; ++shot) {
        tapFire();
        game.stepFor(1000);
    }
    ASSERT_EQ(weaponState.loaded, 0);
    press(reloadKey);
    game.stepFor(2500);
    EXPECT_TRUE(started(&r870EmptyFinishClip));
    game.stepFor(2000);
    EXPECT_EQ(weaponState.loaded, 1);
    EXPECT_EQ(game.clip(), 1);
    EXPECT_EQ(game.total(), 1);
}

TEST_F(ClipSession, TheFireModeSwitchesAtTheClickAndIsRememberedForTheNextActivation) {
    enterWith(gameWeaponTypes[ak47Index], 90);
    ASSERT_EQ(weaponState.fireMode, 1);
    press(fireModeKey);
    EXPECT_EQ(weaponState.clip, &akSelectSingleShot);
    game.stepFor(560);  // the click is at 625 ms
    EXPECT_EQ(weaponState.fireMode, 1);
    game.stepFor(100);
    EXPECT_EQ(weaponState.fireMode, 0);
    EXPECT_EQ(timesHeard("CarbineSelector_Click.wav"), 1u + 1u) << "the draw's safety click and the selector";
    game.stepFor(800);
    EXPECT_TRUE(weaponState.idle());

    // Put away and taken out again: single shot still.
    press(toggleKey);
    game.stepFor(1000);
    ASSERT_FALSE(firstPersonActive);
    EXPECT_EQ(rememberedFireMode[ak47Index], 0u);
    press(toggleKey);
    EXPECT_EQ(weaponState.fireMode, 0);
    EXPECT_EQ(weaponState.clip, &akRedrawClip) << "the AK47 was made ready by its first draw";
    EXPECT_EQ(count(logText(), "First-person sound output ready.\r\n"), 1u) << "the device is opened once";
}

TEST_F(ClipSession, ANewActivationsFirstShotThrowsItsCasing) {
    const auto liveCasings = [] {
        int live = 0;
        for (const EjectedCasing& casing : casingEmitter.slots) live += casing.startMs != 0 ? 1 : 0;
        return live;
    };
    // Each frame composed once, as the render hooks do.
    const auto shoot = [&](int shots) {
        const std::uint32_t first = firingState.shotCounter;
        game.holdFire(true);
        while (firingState.shotCounter < first + static_cast<std::uint32_t>(shots)) {
            game.step();
            composeFrame(0, 0);
        }
        game.holdFire(false);
        game.step();
    };
    enterWith(gameWeaponTypes[m4a1Index], 90);
    shoot(1);
    EXPECT_EQ(liveCasings(), 1);
    press(toggleKey);  // put away, then taken out again: the shot counter starts over
    game.stepFor(700);
    ASSERT_FALSE(firstPersonActive);
    EXPECT_EQ(liveCasings(), 0);
    press(toggleKey);
    game.stepFor(1000);
    shoot(1);
    EXPECT_EQ(liveCasings(), 1) << "shot 1 of this activation is not shot 1 of the last one";
}

TEST_F(ClipSession, TheKnifeDrawsAndHolstersWithoutCartridges) {
    enterWith(gameWeaponTypes[knifeIndex], 1);
    EXPECT_EQ(clips.front(), &knifeDrawClip);
    EXPECT_EQ(weaponState.loaded, 0);
    press(reloadKey);
    EXPECT_TRUE(weaponState.idle()) << "the knife never reloads";
    press(toggleKey);
    EXPECT_EQ(weaponState.clip, &knifeHolsterClip);
    game.stepFor(600);
    EXPECT_FALSE(firstPersonActive);
    EXPECT_EQ(game.clip(), 1);
    EXPECT_EQ(game.total(), 1);
}

TEST_F(ClipSession, AWeaponReplacedUnderItsReloadIsHolsteredAndKeepsItsOwnCounts) {
    enterWith(gameWeaponTypes[m4a1Index], 90);
    for (int shot = 0; shot < 3; ++shot) tapFire();
    press(reloadKey);
    ASSERT_EQ(weaponState.clip, &tacticalClip0);
    // The game puts another rifle into the same slot record mid-clip (a pickup of that type).
    const HostAddress slot = game.held();
    {
        game::GameScope theGame;
        writeHost<std::int32_t>(slot + slotWeaponType, gameWeaponTypes[ak47Index]);
        writeHost<std::int32_t>(slot + slotClipAmmo, 30);
        writeHost<std::int32_t>(slot + slotTotalAmmo, 60);
    }
    game.step();
    EXPECT_EQ(weaponState.clip, &holsterClip);
    game.stepFor(700);
    EXPECT_TRUE(firstPersonActive) << "the new weapon is drawn";
    EXPECT_EQ(activeWeaponIndex, ak47Index);
    EXPECT_EQ(game.total(), 60);
    EXPECT_GE(game.clip(), 0);
}

TEST_F(ClipSession, ACharacterReplacedMidClipEndsTheOldActivationUntouched) {
    enterWith(gameWeaponTypes[m4a1Index], 90);
    press(reloadKey);
    const HostAddress old = game.player();
    const HostAddress next = game::createPlayer();  // frees the old record
    game::giveWeapon(next, gameWeaponTypes[m9Index], 30);
    game::holdWeapon(next, gameWeaponTypes[m9Index]);
    ASSERT_NE(next, old);
    game.step();
    EXPECT_TRUE(firstPersonActive);
    EXPECT_EQ(activePed, next);
    EXPECT_EQ(activeWeaponIndex, m9Index);
    EXPECT_EQ(weaponState.clip, &berettaDrawClip);
}

}  // namespace
}  // namespace trevik
