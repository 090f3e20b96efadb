// The operations the frame driver asks of the weapon in hand and the bookkeeping with the game's
// weapon-slot record: whatever the sequence, the game's clip and total are right and never
// negative, and the game never fires a weapon the plug-in holds.

#include <gtest/gtest.h>

#include <limits>

#include "common/frame_state.h"
#include "core/game_records.h"
#include "weapons/weapon_housekeeping.h"
#include "weapons/action_clips.h"
#include "weapons/viewmodel_poses.h"

namespace trevik {
namespace {

using Housekeeping = test::GameRecords;

// A reload that starts sets the clip, the target and the dirty flag together; one that is refused
// leaves the clip null and the flag clear. The target depends on what is loaded: the M4A1 goes to
// 31 from a full magazine of 30 but to 30 from empty, while the M240G goes to 100 from both 50 and
// 0.
TEST_F(Housekeeping, ReloadStartsTowardsItsTargetOrNotAtAll) {
    struct Case {
        const char* what;
        WeaponIndex weapon;
        std::int32_t loaded, reserve;
        const ActionClip* clip;  // null: no reload starts
        std::int32_t target;
        double speed;
    } const cases[] = {
        {"M4A1 full plus chamber", m4a1Index, 31, 60, nullptr, 0, 0},
        {"M4A1 with a full magazine loads the chamber", m4a1Index, 30, 60, &tacticalClip0, 31, 1.0},
        {"M4A1 empty", m4a1Index, 0, 60, &emptyClip0, 30, 1.0},
        {"M4A1 empty without reserve", m4a1Index, 0, 0, nullptr, 0, 0},
        {"M240G belt half used", m240gIndex, 50, 200, &m240TacticalClip, 100, 1.5},
        {"M240G belt empty", m240gIndex, 0, 200, &m240EmptyClip, 100, 1.5},
        {"M240G belt full", m240gIndex, 100, 200, nullptr, 0, 0},
        {"LAW loaded", lawIndex, 1, 4, nullptr, 0, 0},
        {"LAW spent", lawIndex, 0, 4, &lawReloadClip, 1, 1.0},
        {"HK69 spent", hk69Index, 0, 4, &hk69ReloadClip, 1, 1.64},
        {"P14 tactical", p14Index, 3, 40, &p14TacticalClip, 15, 1.25},
        {"Desert Eagle empty", desertEagleIndex, 0, 40, &desertEagleEmptyClip, 7, 1.5},
        {"USAS12 tactical", usas12Index, 5, 40, &usas12TacticalClip, 21, 0.5621},
        {"USAS12 empty", usas12Index, 0, 40, &usas12EmptyClip, 20, 0.5724},
        {"M870 shell loop", m870Index, 3, 40, &r870ReloadStartClip, 7, 1.45},
        {"grenade", grenadeIndex, 1, 4, nullptr, 0, 0},
        {"knife", knifeIndex, 0, 0, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetFrameDriver();
        // The slot's total includes the loaded cartridges, so 30 loaded and 60 in reserve make a
        // total of 90. Both records agree before the reload starts.
        const HostAddress slot = give(3, c.weapon, c.loaded, c.loaded + c.reserve);
        hold(slot, c.weapon, c.loaded, c.reserve);
        startReload(1000);
        EXPECT_EQ(weaponState.clip, c.clip);
        EXPECT_EQ(ammoDirty, c.clip != nullptr);
        // Without a clip there is no target, speed or start time to compare, which is why the
        // refused rows carry zeros.
        if (c.clip == nullptr) continue;
        EXPECT_EQ(weaponState.reloadTarget, c.target);
        EXPECT_FLOAT_EQ(static_cast<float>(weaponState.speed), static_cast<float>(c.speed));
        EXPECT_EQ(weaponState.clipStartMs, 1000u);
        // The top bullet follows the count at the start of the reload, not the target: shown for
        // the M4A1 with 30 loaded, hidden with 0.
        EXPECT_EQ(showTopBullet, c.loaded > 0);
    }
}

TEST_F(Housekeeping, ReloadWaitsForTheClipThatPlays) {
    const HostAddress slot = give(3, m4a1Index, 10, 100);
    hold(slot, m4a1Index, 10, 90);
    // The selector clip has been playing since 500 when the reload is asked for at 1000. With 10
    // loaded and 90 in reserve the ammunition would allow a reload, so the running clip is what
    // prevents it.
    weaponState.startClip(selectAutomatic, 500, 1.0);
    startReload(1000);
    EXPECT_EQ(weaponState.clip, &selectAutomatic);
    EXPECT_FALSE(ammoDirty);
}

TEST_F(Housekeeping, TheM870RemembersHowItsReloadBegan) {
    const HostAddress slot = give(3, m870Index, 0, 20);
    hold(slot, m870Index, 0, 20);
    // A stop request left from an earlier shell loop must not carry over into the new one, so
    // startReload has to clear it.
    weaponState.stopReloadLoop = true;
    startReload(1000);
    EXPECT_TRUE(weaponState.reloadFromEmpty);
    EXPECT_FALSE(weaponState.stopReloadLoop);
    // From empty the target is 6; with 3 shells loaded the table above expects 7.
    EXPECT_EQ(weaponState.reloadTarget, 6);
}

TEST_F(Housekeeping, HoldingKeepsTheGameFromFiringOnItsOwn) {
    struct Case {
        const char* what;
        WeaponIndex weapon;
        std::int32_t loaded, total;
        std::int32_t clip, state, timer;
    } const cases[] = {
        {"M4A1 keeps a real clip", m4a1Index, 12, 100, 12, weaponReady, 0},
        {"M4A1 empty keeps one in the game's clip", m4a1Index, 0, 100, 1, weaponReady, 0},
        {"M4A1 without cartridges is out of ammunition", m4a1Index, 0, 0, 0, weaponOutOfAmmo, 0},
        {"PSG1 limited by the total", psg1Index, 5, 3, 3, weaponReady, 0},
        {"M9 is held reloading", m9Index, 12, 100, 7, weaponReloading, clock + 10000},
        {"LAW is held reloading", lawIndex, 1, 3, 7, weaponReloading, clock + 10000},
    };
    // The game's clip starts at 7 in every case. The M9 and the LAW still have 7 afterwards,
    // because they are held through the reloading state and its timer, while the other rows get a
    // new clip count and stay out of that state.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HostAddress slot = give(3, c.weapon, 7, c.total);
        // The PSG1 row passes 5 loaded against a total of 3, which makes the reserve -2. The clip
        // written is then the smaller figure, 3, so the game's clip does not exceed its total.
        hold(slot, c.weapon, c.loaded, c.total - c.loaded);
        holdGameWeapon();
        EXPECT_EQ(field(slot, slotClipAmmo), c.clip);
        EXPECT_EQ(field(slot, slotState), c.state);
        // The slot field is signed and the clock unsigned, so both sides are converted to the same
        // type before they are compared.
        EXPECT_EQ(static_cast<std::uint32_t>(field(slot, slotStateTimer)), static_cast<std::uint32_t>(c.timer));
    }
}

TEST_F(Housekeeping, SyncTakesTheGameTotalAsTheTruth) {
    // For an unlimited total the loaded cartridges come off this maximum: with 10 loaded the
    // reserve is the maximum less 10, and the two still add up without overflow.
    constexpr std::int32_t unlimited = std::numeric_limits<std::int32_t>::max();
    struct Case {
        const char* what;
        WeaponIndex weapon;
        std::int32_t loaded, gameClip, total, gameState;
        std::int32_t expectLoaded, expectReserve, expectClip, expectState;
        bool dirty, topBullet;
    } const cases[] = {
        {"M4A1 in step", m4a1Index, 31, 31, 100, weaponReady, 31, 69, 31, weaponReady, false, false},
        {"total dropped below the count", m4a1Index, 31, 31, 20, weaponReady, 20, 0, 20, weaponReady, false, true},
        {"game reload left over is cancelled", ak47Index, 10, 10, 10, weaponReloading, 10, 0, 10, weaponReady, false,
         false},
        {"empty M4A1 with reserve", m4a1Index, 0, 5, 50, weaponReady, 0, 50, 1, weaponReady, true, false},
        {"empty AK47 with reserve", ak47Index, 0, 5, 50, weaponReady, 0, 50, 0, weaponReady, true, false},
        {"empty and nothing left", m4a1Index, 0, 0, 0, weaponReloading, 0, 0, 0, weaponOutOfAmmo, false, false},
        {"negative total counts as unlimited", m4a1Index, 10, 10, -1, weaponReady, 10, unlimited - 10, 10,
         weaponReady, false, false},
        {"grenades: one in the hand", grenadeIndex, 0, 3, 3, weaponReady, 1, 2, 3, weaponReady, false, false},
        {"no grenade left", grenadeIndex, 1, 0, 0, weaponReady, 0, 0, 0, weaponReady, false, false},
        {"knife: nothing", knifeIndex, 0, 1, 1, weaponReady, 0, 0, 1, weaponReady, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetFrameDriver();
        const HostAddress slot = give(3, c.weapon, c.gameClip, c.total, c.gameState);
        // The reserve is handed over as 0 on purpose, so that a correct one can come only from the
        // sync. In the first row 100 less 31 gives 69.
        hold(slot, c.weapon, c.loaded, 0);
        syncAmmoToGame();
        EXPECT_EQ(weaponState.loaded, c.expectLoaded);
        EXPECT_EQ(weaponState.reserve, c.expectReserve);
        EXPECT_EQ(field(slot, slotClipAmmo), c.expectClip);
        EXPECT_EQ(field(slot, slotState), c.expectState);
        // The flag is expected just for the two firearms that are empty with 50 in reserve. Of
        // these the M4A1 keeps one cartridge in the game's clip and the AK47 none, though both
        // report 0 loaded.
        EXPECT_EQ(ammoDirty, c.dirty);
        EXPECT_EQ(showTopBullet, c.topBullet);
    }
}

TEST_F(Housekeeping, AGrenadeSlotThatChangedTypeHoldsNone) {
    const HostAddress slot = give(8, grenadeIndex, 3, 3);
    hold(slot, grenadeIndex, 1, 2);
    // The type changes after the weapon is taken in hand, so the plug-in's record still says
    // grenade. The sync must then drop its own counts, 1 and 2, and leave the clip of the other
    // throwable at 3.
    sim::poke<std::int32_t>(slot + slotWeaponType, 17);  // the game put another throwable there
    syncAmmoToGame();
    EXPECT_EQ(weaponState.loaded, 0);
    EXPECT_EQ(weaponState.reserve, 0);
    EXPECT_EQ(field(slot, slotClipAmmo), 3);
}

TEST_F(Housekeeping, HolsterPicksTheEmptyClipOnceAndKeepsIt) {
    const HostAddress slot = give(2, m9Index, 0, 30);
    hold(slot, m9Index, 0, 30);
    // The holster blends from a stored pose, so the pose needs a known size: three transforms here
    // must give three in holsterFromPose.
    pose.assign(3, Transform{});
    startHolster(1000);
    EXPECT_EQ(weaponState.clip, &berettaEmptyHolsterClip);
    EXPECT_EQ(holsterFromPose.size(), 3u);
    // The start time has to stay at 1000. A restart on each request would keep the clip from
    // reaching its end.
    startHolster(1200);  // already holstering: nothing restarts
    EXPECT_EQ(weaponState.clipStartMs, 1000u);

    struct Case {
        WeaponIndex weapon;
        std::int32_t loaded;
        const ActionClip* clip;
    } const cases[] = {
        {m9Index, 5, &berettaHolsterClip},   {lawIndex, 0, &lawSpentHolsterClip}, {lawIndex, 1, &lawHolsterClip},
        {m4a1Index, 0, &holsterClip},        {aw50Index, 0, &aw50HolsterClip},    {knifeIndex, 0, &knifeHolsterClip},
    };
    for (const Case& c : cases) {
        // The reset ends the holster of the previous case; a holster still in progress would make
        // startHolster leave its clip as it is.
        resetFrameDriver();
        hold(give(2, c.weapon, c.loaded, 30), c.weapon, c.loaded, 30 - c.loaded);
        // The flag is raised for every weapon, not just the LAW, to show that holstering clears it
        // whatever is in hand.
        weaponState.lawArmed = true;
        startHolster(1000);
        EXPECT_EQ(weaponState.clip, c.clip) << c.weapon;
        EXPECT_FALSE(weaponState.lawArmed);
        EXPECT_EQ(weaponState.reloadTarget, 0);
    }
}

TEST_F(Housekeeping, FireModeSelectionStartsTheClipForTheOtherMode) {
    struct Case {
        WeaponIndex weapon;
        std::int32_t mode;
        const ActionClip* clip;  // null: the weapon has no selector
    } const cases[] = {
        {m4a1Index, 0, &selectAutomatic}, {m4a1Index, 1, &selectSingleShot}, {p90Index, 0, &p90SelectMode},
        {p90Index, 1, &p90SelectMode},    {usas12Index, 1, &usas12SelectSingle}, {m9Index, 0, nullptr},
        {psg1Index, 0, nullptr},
    };
    for (const Case& c : cases) {
        resetFrameDriver();
        hold(give(4, c.weapon, 10, 50), c.weapon, 10, 40);
        weaponState.fireMode = c.mode;
        startFireModeSelect(2000);
        EXPECT_EQ(weaponState.clip, c.clip) << c.weapon;
        EXPECT_EQ(weaponState.fireMode, c.mode) << "the mode changes at the click, not at the start";
        if (c.clip == nullptr) continue;
        EXPECT_EQ(weaponState.selectorFrom, c.mode);
        // The modes are 0 and 1, so the other one is 1 less the current mode. The P90 uses the
        // same clip both ways, which leaves the from and to fields to tell the direction.
        EXPECT_EQ(weaponState.selectorTo, 1 - c.mode);
    }
}

TEST_F(Housekeeping, ReleasingGivesTheGameAWeaponItCanFire) {
    struct Case {
        std::int32_t clip, total, state;
    } const cases[] = {{5, 50, weaponReady}, {0, 50, weaponReloading}, {0, 0, weaponOutOfAmmo}};
    // The state follows from clip and total: 5 of 50 is ready, 0 of 50 must reload, and 0 of 0 is
    // out of ammunition. Each slot starts as reloading, the state in which the M9 is held, so the
    // first and last rows need a real change.
    for (const Case& c : cases) {
        const HostAddress slot = give(3, m9Index, c.clip, c.total, weaponReloading);
        hold(slot, m9Index, c.clip, c.total - c.clip);
        ammoDirty = true;
        releaseGameWeapon();
        EXPECT_EQ(field(slot, slotState), c.state);
        // The timer becomes the present clock, not the clock plus 10000 that holding sets, so the
        // game does not wait out the rest of the hold.
        EXPECT_EQ(static_cast<std::uint32_t>(field(slot, slotStateTimer)), clock);
        EXPECT_FALSE(ammoDirty);
    }
    // Another character now, or the slot changed type: nothing is written, the flag still clears.
    const HostAddress slot = give(3, m9Index, 0, 50, weaponReloading);
    hold(slot, m9Index, 0, 50);
    ammoDirty = true;
    sim::poke<std::int32_t>(slot + slotWeaponType, gameWeaponTypes[p14Index]);
    releaseGameWeapon();
    EXPECT_EQ(field(slot, slotState), weaponReloading);
    EXPECT_FALSE(ammoDirty);
}

TEST_F(Housekeeping, PuttingAWeaponAwayRemembersItAndRestoresTheGameClip) {
    // Weapon change with the mode on: the count is saved, the set-aside cartridges go back.
    HostAddress slot = give(3, m4a1Index, 12, 100);
    hold(slot, m4a1Index, 12, 88);
    weaponState.fireMode = 1;
    clipSurplus = 20;
    releaseWeapon();
    EXPECT_TRUE(savedSlots[m4a1Index].saved);
    EXPECT_EQ(savedSlots[m4a1Index].weaponSlot, slot);
    EXPECT_EQ(savedSlots[m4a1Index].cartridges, 12);
    // The 12 cartridges counted by the plug-in and the 20 set aside make 32, well within the total
    // of 100.
    EXPECT_EQ(field(slot, slotClipAmmo), 32);
    EXPECT_EQ(rememberedFireMode[m4a1Index], 1u);
    EXPECT_FALSE(firstPersonActive);
    EXPECT_EQ(activeWeaponSlot, 0u);
    EXPECT_EQ(clipSurplus, 0);

    // Mode off: the game's clip gets the plug-in's count, bounded as recorded on entry.
    resetFrameDriver();
    slot = give(5, aw50Index, 5, 20);
    hold(slot, aw50Index, 5, 15);
    firstPersonEnabled = false;
    clipBoundSet = true;
    // The plug-in counts 5 cartridges and the total is 20, but the recorded bound of 2 wins. The
    // bound is used up by the release, so it cannot limit the next weapon.
    clipBound = 2;
    releaseWeapon();
    EXPECT_FALSE(savedSlots[aw50Index].saved);
    EXPECT_EQ(field(slot, slotClipAmmo), 2);
    EXPECT_FALSE(clipBoundSet);

    // The character died holding it: no save, and the clip is never above the total.
    resetFrameDriver();
    slot = give(5, ak47Index, 25, 25);
    hold(slot, ak47Index, 25, 0);
    sim::poke<float>(ped + pedHealth, 0.0f);
    // The total falls below the count of 25, and the surplus of 7 would raise the clip to 32.
    // Limiting it to the total gives 10.
    sim::poke<std::int32_t>(slot + slotTotalAmmo, 10);
    clipSurplus = 7;
    releaseWeapon();
    EXPECT_FALSE(savedSlots[ak47Index].saved);
    EXPECT_EQ(field(slot, slotClipAmmo), 10);
}

TEST_F(Housekeeping, PuttingAwayAReplacedWeaponWritesNothing) {
    const HostAddress slot = give(3, m4a1Index, 12, 100);
    hold(slot, m4a1Index, 12, 88);
    clipSurplus = 20;
    // The slot now belongs to another weapon, so adding the surplus, 12 and 20, would give the
    // AK47 cartridges of the M4A1. The surplus is still cleared, or it would go to whichever
    // weapon is put away next.
    sim::poke<std::int32_t>(slot + slotWeaponType, gameWeaponTypes[ak47Index]);  // a pickup replaced it
    releaseWeapon();
    EXPECT_EQ(field(slot, slotClipAmmo), 12);
    EXPECT_EQ(clipSurplus, 0);

    // A character the game has replaced: its record is not read at all.
    resetFrameDriver();
    hold(slot, m4a1Index, 12, 88);
    activePed = 0x02000000;  // not mapped
    // The address has nothing behind it, so the release has to finish its own bookkeeping without
    // going through the character's record.
    releaseWeapon();
    EXPECT_FALSE(firstPersonActive);
}

}  // namespace
}  // namespace trevik
