// The weapon in hand: the cartridges an activation starts with and gives back, the draw-clip
// choice, and the clip machine's events and end-of-clip rules, on simulated game records.

#include <gtest/gtest.h>

#include "common/frame_state.h"
#include "core/game_records.h"
#include "driver/weapon_activation.h"
#include "weapons/weapon_housekeeping.h"
#include "weapons/action_clips.h"

namespace trevik {
namespace {

using WeaponState = test::GameRecords;

// Runs the clip machine once per 10 ms frame from `fromMs` up to and including `toMs`.
void runFrames(std::uint64_t fromMs, std::uint64_t toMs) {
    // The last frame falls on toMs just when the span is a multiple of 10. From 1710 to 2834 it
    // would stop at 2830, so tests that need an exact millisecond call advanceClip themselves.
    for (std::uint64_t now = fromMs; now <= toMs; now += 10) advanceClip(now);
}

// Entry caps the cartridges at the magazine without the extra chambered one, and the rest of the
// total becomes the reserve: a game clip of 50 out of 200 gives 30 and 170, with 20 noted as
// surplus. An empty game clip is raised to 1 while the loaded count stays 0. The grenade keeps its
// game clip of 4 although one is in hand.
TEST_F(WeaponState, EntryFitsTheGameClipToTheMagazine) {
    struct Case {
        const char* what;
        WeaponIndex weapon;
        std::int32_t gameClip, total;
        std::int32_t loaded, reserve, clipGiven, surplus;
        bool bound;
        std::int32_t boundValue;
    } const cases[] = {
        {"M4A1 from a full game clip", m4a1Index, 50, 200, 30, 170, 30, 20, false, 0},
        {"M4A1 from a short clip", m4a1Index, 12, 200, 12, 188, 12, 0, false, 0},
        {"M4A1 from an empty clip keeps one for the game", m4a1Index, 0, 200, 0, 200, 1, 0, false, 0},
        {"M9 limited by the total", m9Index, 17, 9, 9, 0, 9, 0, false, 0},
        {"M240G belt", m240gIndex, 100, 300, 100, 200, 100, 0, false, 0},
        {"LAW", lawIndex, 1, 3, 1, 2, 1, 0, false, 0},
        {"AW50 starts full and is bounded back", aw50Index, 2, 20, 5, 15, 5, 0, true, 2},
        {"PSG1 with an empty clip starts empty", psg1Index, 0, 20, 0, 20, 1, 0, false, 0},
        {"M870 from a clip above its tube", m870Index, 8, 30, 6, 24, 6, 2, false, 0},
        {"M870 with one shell left", m870Index, 1, 1, 1, 0, 1, 0, false, 0},
        {"grenade", grenadeIndex, 4, 4, 1, 3, 4, 0, false, 0},
        {"knife", knifeIndex, 1, 1, 0, 0, 1, 0, false, 0},
        {"negative slot values are no cartridges", ak47Index, -5, 40, 0, 40, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share slot 4 and the M4A1 comes up three times, so a count or bound left by an
        // earlier case must not reach the next one. The mode is switched on again after the reset.
        resetFrameDriver();
        firstPersonEnabled = true;
        const HostAddress slot = give(4, c.weapon, c.gameClip, c.total);
        ASSERT_TRUE(enterFirstPerson(ped, slot, 1000));
        EXPECT_TRUE(firstPersonActive);
        EXPECT_EQ(activeWeaponIndex, c.weapon);
        EXPECT_EQ(weaponState.loaded, c.loaded);
        EXPECT_EQ(weaponState.reserve, c.reserve);
        EXPECT_EQ(field(slot, slotClipAmmo), c.clipGiven);
        EXPECT_EQ(clipSurplus, c.surplus);
        EXPECT_EQ(clipBoundSet, c.bound);
        // The bound has a meaning just while clipBoundSet is true, so its value is left unchecked
        // otherwise.
        if (c.bound) {
            EXPECT_EQ(clipBound, c.boundValue);
        }
        EXPECT_GE(field(slot, slotClipAmmo), 0);
    }
}

TEST_F(WeaponState, AWeaponPutAwayComesBackWithItsCount) {
    firstPersonEnabled = true;
    const HostAddress first = give(5, m4a1Index, 30, 200);
    ASSERT_TRUE(enterFirstPerson(ped, first, 1000));
    // Stands in for firing: the loaded count and the game's total have to fall together, 30 to 12
    // and 200 to 182, or the reserve of 170 would no longer fit.
    weaponState.loaded = 12;  // fired 18
    sim::poke<std::int32_t>(first + slotTotalAmmo, 182);
    syncAmmoToGame();
    releaseWeapon();
    EXPECT_EQ(field(first, slotClipAmmo), 12);

    ASSERT_TRUE(enterFirstPerson(ped, first, 2000));
    EXPECT_EQ(weaponState.loaded, 12);
    EXPECT_FALSE(savedSlots[m4a1Index].saved) << "a saved count is used once";
    releaseWeapon();

    // Another slot record of the same weapon starts from its own game clip.
    const HostAddress other = give(6, m4a1Index, 25, 60);
    // Saved counts are kept by weapon index, but they belong to one slot record. The 12 left by
    // slot 5 must not replace the 25 that slot 6 brings.
    ASSERT_TRUE(enterFirstPerson(ped, other, 3000));
    EXPECT_EQ(weaponState.loaded, 25);
}

// Entry fills the magazine to 5 and remembers the game's 2 as the bound. With nothing fired,
// release cuts the clip back to 2 and leaves the total at 20, so a round trip gives no free
// cartridges.
TEST_F(WeaponState, TheAW50IsBoundBackToItsGameClipWhenPutAway) {
    firstPersonEnabled = true;
    const HostAddress slot = give(6, aw50Index, 2, 20);
    ASSERT_TRUE(enterFirstPerson(ped, slot, 1000));
    EXPECT_EQ(weaponState.loaded, 5);
    firstPersonEnabled = false;
    releaseWeapon();
    EXPECT_EQ(field(slot, slotClipAmmo), 2);
    EXPECT_EQ(field(slot, slotTotalAmmo), 20);
}

TEST_F(WeaponState, TheGameHearsOfFirstPersonOncePerRun) {
    firstPersonEnabled = true;
    const HostAddress rifle = give(5, m4a1Index, 30, 90);
    ASSERT_TRUE(enterFirstPerson(ped, rifle, 1000));
    const HostAddress pistol = give(2, m9Index, 15, 45);
    ASSERT_TRUE(enterFirstPerson(ped, pistol, 2000));  // a weapon change within the activation
    EXPECT_EQ(firstPersonBegan, std::vector<HostAddress>{ped});
}

// A refused entry must leave no trace: neither the active flag nor the slot may be set. The
// parachute's type is poked in afterwards because give takes a weapon index, and the parachute has
// none.
TEST_F(WeaponState, EntryRefusesWhatCannotBeShown) {
    firstPersonEnabled = true;
    viewmodels[knifeIndex].reset();
    const HostAddress knife = give(1, knifeIndex, 1, 1);
    EXPECT_FALSE(enterFirstPerson(ped, knife, 1000)) << "no model";
    sim::poke<std::int32_t>(knife + slotWeaponType, 46);  // the parachute
    EXPECT_FALSE(enterFirstPerson(ped, knife, 1000)) << "not one of ours";
    EXPECT_FALSE(firstPersonActive);
    EXPECT_EQ(activeWeaponSlot, 0u);
}

TEST_F(WeaponState, DrawsUseTheRedrawOnceTheWeaponIsReady) {
    firstPersonEnabled = true;
    const HostAddress slot = give(5, m4a1Index, 30, 90);
    ASSERT_TRUE(enterFirstPerson(ped, slot, 1000));
    EXPECT_EQ(weaponState.clip, &drawClip);
    runFrames(1000, 1000 + 700);
    EXPECT_FALSE(madeReady[m4a1Index]);
    // The weapon becomes ready at this event and not at the end of the draw: the frame at 700 ms
    // leaves it unready, the one at 709 ms does not. A later entry then picks the redraw until
    // forgetCharacterWeapons clears the mark.
    advanceClip(1000 + 709);  // the charging handle
    EXPECT_TRUE(madeReady[m4a1Index]);
    runFrames(1710, 1000 + 1830);
    advanceClip(1000 + 1834);
    EXPECT_TRUE(weaponState.idle());

    ASSERT_TRUE(enterFirstPerson(ped, slot, 5000));
    EXPECT_EQ(weaponState.clip, &redrawClip);
    forgetCharacterWeapons();
    ASSERT_TRUE(enterFirstPerson(ped, slot, 6000));
    EXPECT_EQ(weaponState.clip, &drawClip);

    // An empty weapon's own draw wins even when the full draw is asked for, as the second M9 row
    // shows. The redraw speed goes with the redraw clip alone, so the M870's full draw runs at 1.0
    // and not 0.65. An unsupported index falls back to the M4A1's draw.
    struct Case {
        WeaponIndex weapon;
        std::int32_t loaded;
        bool full;
        const ActionClip* clip;
        double speed;
    } const cases[] = {
        {m9Index, 0, false, &berettaEmptyDrawClip, 1.0}, {m9Index, 0, true, &berettaEmptyDrawClip, 1.0},
        {m9Index, 3, false, &berettaRedrawClip, 1.0},    {lawIndex, 0, true, &lawSpentDrawClip, 1.0},
        {lawIndex, 1, false, &lawDrawClip, 1.0},         {hk69Index, 1, false, &hk69DrawClip, 1.0},
        {spas15Index, 3, false, &spas15RedrawClip, 1.65}, {m870Index, 3, false, &r870RedrawClip, 0.65},
        {m870Index, 3, true, &r870DrawClip, 1.0},        {grenadeIndex, 1, true, &fragDrawClip, 1.0},
        {knifeIndex, 0, false, &knifeDrawClip, 1.0},     {unsupportedWeapon, 0, false, &drawClip, 1.0},
    };
    for (const Case& c : cases) {
        FirstPersonState state;
        state.weaponIndex = c.weapon;
        state.loaded = c.loaded;
        // Mode and arming are set to values that a draw visibly acts on: it must disarm the LAW
        // and set both selector ends to the current mode, so that the selector rests at 1 instead
        // of turning.
        state.fireMode = 1;
        state.lawArmed = true;
        state.startDraw(100, c.full);
        EXPECT_EQ(state.clip, c.clip) << c.weapon;
        EXPECT_DOUBLE_EQ(state.speed, c.speed) << c.weapon;
        EXPECT_FALSE(state.lawArmed);
        EXPECT_EQ(state.selectorFrom, 1);
        EXPECT_EQ(state.selectorTo, 1);
    }
}

TEST_F(WeaponState, RedrawsAtTheirSpeedTakeTheirRealTime) {
    firstPersonEnabled = true;
    // Without this, the first entry would pick the full draw, and the redraw speeds would not come
    // into play.
    madeReady.fill(true);
    struct Case {
        WeaponIndex weapon;
        std::uint64_t lastBusyMs, idleMs;  // 2333 / 1.65 = 1413.9; 459 / 0.65 = 706.2
    } const cases[] = {{spas15Index, 1413, 1414}, {m870Index, 706, 707}};
    for (const Case& c : cases) {
        ASSERT_TRUE(enterFirstPerson(ped, give(3, c.weapon, 4, 20), 10000));
        // Elapsed time is scaled by the speed before it is held against the clip's length. For the
        // SPAS-15, 1413 ms gives 2331.45, short of 2333, and 1414 ms gives 2333.1; for the M870,
        // 706 ms gives 458.9, short of 459, and 707 ms gives 459.55.
        advanceClip(10000 + c.lastBusyMs);
        EXPECT_FALSE(weaponState.idle()) << c.weapon;
        advanceClip(10000 + c.idleMs);
        EXPECT_TRUE(weaponState.idle()) << c.weapon;
    }
}

TEST_F(WeaponState, AReloadCountsInOnlyWhatTheReserveHolds) {
    const HostAddress slot = give(5, m4a1Index, 3, 13, weaponReloading);
    hold(slot, m4a1Index, 3, 10);
    ammoDirty = true;
    // The target of 31 is a magazine of 30 plus the chambered cartridge. It asks for 28 more, but
    // the reserve holds 10, so the count ends at 13. The reloading state and the dirty flag are
    // set beforehand to show that the clip's end clears both.
    weaponState.startClip(tacticalClip0, 1000, 1.0, 31);
    advanceClip(1000 + 1916);
    EXPECT_EQ(weaponState.loaded, 3) << "nothing counts before the clip ends";
    advanceClip(1000 + 1917);
    EXPECT_TRUE(weaponState.idle());
    EXPECT_EQ(weaponState.loaded, 13);
    EXPECT_EQ(weaponState.reserve, 0);
    EXPECT_EQ(field(slot, slotClipAmmo), 13);
    EXPECT_EQ(field(slot, slotTotalAmmo), 13);
    EXPECT_EQ(field(slot, slotState), weaponReady);
    EXPECT_FALSE(ammoDirty);
    EXPECT_TRUE(showTopBullet);
}

TEST_F(WeaponState, AReloadEndingAfterTheSlotChangedLeavesTheOtherWeaponAlone) {
    const HostAddress slot = give(5, m4a1Index, 3, 33);
    hold(slot, m4a1Index, 3, 30);
    weaponState.startClip(tacticalClip0, 1000, 1.0, 31);
    // Had the finished reload been written regardless, 28 cartridges would have moved in and this
    // record would read 31 and 33. The write has to depend on the slot still holding the weapon
    // that was being reloaded.
    give(5, ak47Index, 17, 17);  // the game replaced the weapon in that slot mid-clip
    advanceClip(3000);
    EXPECT_EQ(field(slot, slotClipAmmo), 17);
    EXPECT_EQ(field(slot, slotTotalAmmo), 17);
}

TEST_F(WeaponState, TheFireModeChangesAtTheClickAndIsRemembered) {
    hold(give(5, ak47Index, 30, 90), ak47Index, 30, 60);
    weaponState.fireMode = 0;
    startFireModeSelect(1000);
    // The mode turns at the click 625 ms in, not when the selection starts or ends. The last check
    // makes sure that the end of the clip at 1292 ms does not turn it back.
    advanceClip(1000 + 624);
    EXPECT_EQ(weaponState.fireMode, 0);
    advanceClip(1000 + 625);
    EXPECT_EQ(weaponState.fireMode, 1);
    EXPECT_EQ(rememberedFireMode[ak47Index], 1u);
    advanceClip(1000 + 1292);
    EXPECT_TRUE(weaponState.idle());
    EXPECT_EQ(weaponState.fireMode, 1);
}

TEST_F(WeaponState, EventsOfOneLongFrameAllFireAndTheMagazineSwapToggles) {
    hold(give(5, m4a1Index, 0, 60), m4a1Index, 0, 60);
    showTopBullet = false;
    weaponState.startClip(emptyClip0, 1000, 1.0, 30);
    advanceClip(1000 + 600);  // ClipOut at 250 and MagazineSwap at 584 in one frame
    // nextEvent is the index of the next event to fire, so 2 means that both have been handled. An
    // advance that fired one event per frame would stop at 1 and leave the top bullet hidden.
    EXPECT_EQ(weaponState.nextEvent, 2u);
    EXPECT_TRUE(showTopBullet);
    advanceClip(1000 + 2875);
    EXPECT_TRUE(weaponState.idle());
    EXPECT_EQ(weaponState.loaded, 30);
}

TEST_F(WeaponState, TheLawIsArmedOnlyWithARocketIn) {
    for (const std::int32_t loaded : {1, 0}) {
        hold(give(7, lawIndex, loaded, 3), lawIndex, loaded, 3 - loaded);
        // Cleared by hand because the first pass leaves it true. The second pass has three rockets
        // in reserve and none loaded, which must not be enough to arm.
        weaponState.lawArmed = false;
        weaponState.startClip(lawArmClip, 1000, 1.0);
        advanceClip(1000 + 709);
        EXPECT_EQ(weaponState.lawArmed, loaded > 0);
    }
}

TEST_F(WeaponState, TheM870LoadsShellByShellUntilItsTarget) {
    // Four shells loaded and two in reserve make the total of 6. The target is the tube's 6 plus
    // one in the chamber, so the reserve runs out before the target is met.
    const HostAddress slot = give(3, m870Index, 4, 6);
    hold(slot, m870Index, 4, 2);
    startReload(1000);  // target 7, two shells in reserve
    ASSERT_EQ(weaponState.clip, &r870ReloadStartClip);
    const double speed = weaponState.speed;
    // The start clip's ClipIn puts one shell in; at its end the loop goes on for the second.
    advanceClip(1000 + 2042);
    EXPECT_EQ(weaponState.loaded, 5);
    EXPECT_EQ(weaponState.clip, &r870ReloadLoopClip);
    EXPECT_EQ(weaponState.reloadTarget, 7);
    EXPECT_DOUBLE_EQ(weaponState.speed, speed);
    // The loop's shell empties the reserve: the finish follows.
    advanceClip(1000 + 2042 + 2000);
    EXPECT_EQ(weaponState.loaded, 6);
    EXPECT_EQ(weaponState.reserve, 0);
    EXPECT_EQ(weaponState.clip, &r870ReloadFinishClip);
    advanceClip(1000 + 2042 + 2000 + 1000);
    EXPECT_TRUE(weaponState.idle());
    EXPECT_EQ(field(slot, slotClipAmmo), 6);
    EXPECT_EQ(field(slot, slotTotalAmmo), 6);
    EXPECT_FALSE(ammoDirty);
}

TEST_F(WeaponState, AHolsterEndsIntoTheNextWeaponOrOutOfFirstPerson) {
    firstPersonEnabled = true;
    const HostAddress rifle = give(5, m4a1Index, 30, 90);
    ASSERT_TRUE(enterFirstPerson(ped, rifle, 1000));
    startHolster(2000);
    // The end of the holster looks up the current slot afresh, so it must find this pistol and not
    // whatever was current when the holster began.
    const HostAddress pistol = give(2, m9Index, 15, 45);  // the player switched meanwhile
    advanceClip(2000 + 625);
    EXPECT_TRUE(firstPersonActive);
    EXPECT_EQ(activeWeaponSlot, pistol);
    EXPECT_EQ(weaponState.clip, &berettaDrawClip);
    EXPECT_EQ(weaponState.clipStartMs, 2625u) << "the next draw starts in the same frame";

    startHolster(4000);
    give(0, knifeIndex, 1, 1);
    // give makes slot 0 current but takes a weapon index, and fists have none, so the type is
    // overwritten afterwards. With no supported weapon to draw, the holster's end has to leave
    // first person and let go of the character.
    sim::poke<std::int32_t>(slotRecord(0) + slotWeaponType, 0);  // fists: no supported weapon
    advanceClip(4000 + 959);
    EXPECT_FALSE(firstPersonActive);
    EXPECT_EQ(activePed, 0u);
}

}  // namespace
}  // namespace trevik
