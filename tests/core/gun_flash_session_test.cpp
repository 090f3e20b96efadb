// The game's own gun flash in first person: the character's four short timers rest at -1, the
// game's shot sets one and counts it down, and the plug-in hides the game's flash once per flash of
// the game's own shot, not on every frame the timers rest.

#include <gtest/gtest.h>

#include "core/first_person_session.h"
#include "game/game_interface.h"
#include "platform/host_process.h"
#include "sim/game_character.h"
#include "weapons/weapon_catalogue.h"

namespace trevik {
namespace {

using GunFlashSession = test::FirstPersonSession;

std::int16_t alphaRight(HostAddress ped) { return readHost<std::int16_t>(ped + pedGunFlashAlphaRight); }

TEST_F(GunFlashSession, TheGamesFlashIsResetOncePerFlashNotEveryFrame) {
    enterWith(gameWeaponTypes[m4a1Index], 90);
    ASSERT_TRUE(firstPersonActive);
    const HostAddress ped = game.player();
    game.step(10);
    EXPECT_EQ(alphaRight(ped), -1) << "at rest";
    EXPECT_EQ(game::gunFlashResets(ped), 0u) << "timers at rest are no flash";

    for (std::uint32_t flash = 1; flash <= 2; ++flash) {
        game::flashGun(ped);  // the game's own shot
        game.step(10);
        EXPECT_EQ(game::gunFlashResets(ped), flash);
        EXPECT_EQ(alphaRight(ped), -1);
        EXPECT_EQ(readHost<std::int16_t>(ped + pedGunFlashAlphaRight + 2), 0) << "its step is cleared too";
    }
}

TEST_F(GunFlashSession, AFlashThatRanOutBeforeTheWeaponIsNoFlash) {
    // The flash's step stays set after its alpha ran out by itself: no flash shows then.
    const HostAddress ped = game.player();
    game::flashGun(ped);
    game.step(6);
    ASSERT_EQ(alphaRight(ped), -1);
    ASSERT_GT(readHost<std::int16_t>(ped + pedGunFlashAlphaRight + 2), 0);
    enterWith(gameWeaponTypes[m4a1Index], 90);
    game.step(10);
    EXPECT_EQ(game::gunFlashResets(ped), 0u);
}

}  // namespace
}  // namespace trevik
