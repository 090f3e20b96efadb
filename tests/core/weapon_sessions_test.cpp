// Every firearm through one session, as a player would hear and see it: switch first person on with 100
// cartridges (the M240G 200), one shot, a reload, then first person off. The figures are worked out by hand from
// the game's clip sizes of the simulated game (M4 50, AK 30, P90 50, M240G 500, pistols 17, 17 and
// 7, MP5 50, UMP 30, one for the launchers and rifles, SPAS 2, USAS 7, M870 1) and the plug-in's
// rules: the game's clip is fitted to the magazine on entry, what that takes is set aside, and
// when the weapon is put away the game gets the plug-in's count back plus what was set aside,
// bounded to the game's own clip for the weapons that were given a full magazine.

#include <gtest/gtest.h>

#include "core/first_person_session.h"
#include "weapons/weapon_housekeeping.h"
#include "game/game_interface.h"
#include "weapons/action_clips.h"
#include "weapons/firing.h"
#include "weapons/weapon_catalogue.h"

namespace trevik {
namespace {

using test::reloadKey;
using test::toggleKey;
using WeaponSession = test::FirstPersonSession;

TEST_F(WeaponSession, EveryFirearmDrawsShootsReloadsAndGivesTheGameItsCountsBack) {
    struct Case {
        WeaponIndex weapon;
        std::int32_t ammo;
        std::int32_t loadedOnEntry;    // the magazine after the draw
        const ActionClip* reload;      // the clip R starts after one shot
        std::int32_t afterReload;      // `loaded` when it has ended
        std::int32_t gameClipAtEnd;    // the game's clip once first person is off
    } const cases[] = {
        {m4a1Index, 100, 30, &tacticalClip0, 31, 51},
        {ak47Index, 100, 30, &akTacticalClip, 31, 31},
        {p90Index, 100, 50, &p90TacticalClip, 51, 51},
        {m240gIndex, 200, 100, &m240TacticalClip, 100, 199},
        {m9Index, 100, 15, &berettaTacticalClip, 16, 18},
        {p14Index, 100, 14, &p14TacticalClip, 15, 18},
        {desertEagleIndex, 100, 7, &desertEagleTacticalClip, 8, 8},
        {mp5kIndex, 100, 30, &mp5kTacticalClip, 31, 51},
        {ump45Index, 100, 25, &ump45TacticalClip, 26, 31},
        {lawIndex, 100, 1, &lawReloadClip, 1, 1},
        {hk69Index, 100, 1, &hk69ReloadClip, 1, 1},
        {aw50Index, 100, 5, &aw50TacticalClip, 6, 1},
        {psg1Index, 100, 5, &psg1TacticalClip, 6, 1},
        {spas15Index, 100, 6, &spas15TacticalClip, 7, 2},
        {usas12Index, 100, 20, &usas12TacticalClip, 21, 7},
        {m870Index, 100, 6, &r870ReloadStartClip, 7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(weaponKeys[c.weapon]);
        restart();
        enterWith(gameWeaponTypes[c.weapon], c.ammo);
        EXPECT_EQ(clips.front(), weaponClips[c.weapon].draw);
        EXPECT_EQ(weaponState.loaded, c.loadedOnEntry);
        EXPECT_EQ(weaponState.reserve, c.ammo - c.loadedOnEntry);

        // One shot; the LAW is armed by the first pull and fires on the second.
        if (c.weapon == lawIndex) {
            tapFire();
            game.stepFor(800);
            EXPECT_TRUE(started(&lawArmClip));
        }
        tapFire();
        game.stepFor(2500);  // the AW50's bolt and the M870's pump play out
        EXPECT_EQ(timesHeard(shotSounds[c.weapon]), 1u);
        EXPECT_EQ(weaponState.loaded, c.loadedOnEntry - 1);
        EXPECT_EQ(game.total(), c.ammo - 1);

        sounds.clear();
        press(reloadKey);
        EXPECT_TRUE(started(c.reload));
        game.stepFor(8000);
        for (const ClipEvent& event : c.reload->usedEvents()) {
            if (event.sound.empty()) continue;
            EXPECT_GE(timesHeard(event.sound), 1u) << event.sound;
        }
        ASSERT_TRUE(weaponState.idle());
        EXPECT_EQ(weaponState.loaded, c.afterReload);
        EXPECT_EQ(weaponState.reserve, c.ammo - 1 - c.afterReload);
        EXPECT_EQ(game.total(), c.ammo - 1);
        EXPECT_FALSE(ammoDirty) << "the reload's end gives the slot back to the game";

        press(toggleKey);
        EXPECT_TRUE(started(holsterClips[c.weapon]));
        game.stepFor(3000);
        EXPECT_FALSE(firstPersonActive);
        EXPECT_EQ(game.clip(), c.gameClipAtEnd);
        EXPECT_EQ(game.total(), c.ammo - 1);
        EXPECT_EQ(game.state(), weaponReady);
    }
}

}  // namespace
}  // namespace trevik
