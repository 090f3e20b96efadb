// The pad-update hook and the firing filter on the simulated game: the input is sampled right
// after the game reads its controls, and the game fires no weapon the plug-in holds.

#include <gtest/gtest.h>

#include "driver/frame_driver.h"
#include "game/game_interface.h"
#include "hooks/input_hooks.h"
#include "sim/game_character.h"
#include "sim/game_log.h"
#include "support/sim_game.h"
#include "weapons/weapon_catalogue.h"
#include "weapons/weapon_state.h"

namespace trevik {
namespace {

// Two globals-driven hooks are run against a simulated game that is built anew for each test.
// SetUp clears the frame driver, input and weapon state first, because those globals outlive a
// single test, and activate() then writes them directly to stand for a weapon held in first
// person. One test calls padUpdateHook() and reads the flags and saved input it leaves, while the
// other hands slot and shooter pairs to firingFilter(). Both detect whether the game's own routine
// ran by comparing its call count before and after.
class GameInputHooks : public testing::Test {
protected:
    void SetUp() override {
        resetFrameDriver();
        resetInputState();
        weaponState = FirstPersonState{};
    }
    void TearDown() override {
        resetFrameDriver();
        weaponState = FirstPersonState{};
    }

    // Leaves weaponState.clip as it was, so a test that needs a clip sets it separately.
    void activate(HostAddress slot, WeaponIndex weapon) {
        firstPersonActive = true;
        activePed = scenario_.player();
        activeWeaponSlot = slot;
        activeWeaponIndex = weapon;
        weaponState.weaponIndex = weapon;
    }

    test::GameScenario scenario_;
};

TEST_F(GameInputHooks, PadUpdateRunsTheGameFirstThenSamples) {
    const HostAddress slot = scenario_.equip(gameWeaponTypes[m4a1Index], 90);
    activate(slot, m4a1Index);
    // Only the control is held here; the pad record gets the press when the hook runs the game's
    // update, so sampling before that update would leave fireHeld false.
    scenario_.holdFire(true);
    const std::size_t before = game::callCount(padUpdate.address);
    padUpdateHook();
    EXPECT_EQ(game::callCount(padUpdate.address), before + 1);
    EXPECT_TRUE(inputSampled);
    EXPECT_TRUE(fireHeld);  // read from the controls the game had just updated
    EXPECT_NE(savedInput.pad, 0u);

    // Outside first person the hook is the game's pad update and nothing more.
    restoreGameInput();
    // Without this, inputSampled would still be true from the first call and the check below could
    // not tell the two calls apart.
    clearFrameInput();
    firstPersonActive = false;
    padUpdateHook();
    EXPECT_FALSE(inputSampled);
    EXPECT_EQ(savedInput.pad, 0u);
}

TEST_F(GameInputHooks, TheGameFiresNoWeaponThePluginHolds) {
    const HostAddress player = scenario_.player();
    const HostAddress m4 = scenario_.equip(gameWeaponTypes[m4a1Index], 90);
    const HostAddress pistol = game::giveWeapon(player, gameWeaponTypes[m9Index], 30);
    const HostAddress knife = game::giveWeapon(player, gameWeaponTypes[knifeIndex], 1);
    const HostAddress other = game::createCharacter({5.0f, 0.0f, 1.0f});
    const HostAddress othersGun = game::giveWeapon(other, gameWeaponTypes[m4a1Index], 90);
    struct Case {
        const char* what;
        HostAddress slot, shooter;
        bool active, holstering, gameFires;
    };
    // The pistol appears twice to isolate the holster clip: same slot and shooter, refused with
    // the clip and fired without it. The knife fires even with the clip.
    const Case cases[] = {
        {"the weapon in hand", m4, player, true, false, false},
        {"the weapon in hand while it is put away", m4, player, true, true, false},
        {"another weapon of the player while a holster clip plays", pistol, player, true, true, false},
        {"another weapon of the player otherwise", pistol, player, true, false, true},
        {"the knife", knife, player, true, true, true},
        {"another character's weapon", othersGun, other, true, false, true},
        {"outside first person", m4, player, false, false, true},
    };
    const Vec3 origin{0.0f, 0.0f, 1.5f}, target{0.0f, 20.0f, 1.5f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The M4 stays the active weapon in every case; only the slot passed to the filter varies.
        activate(m4, m4a1Index);
        firstPersonActive = c.active;
        weaponState.clip = c.holstering ? weaponClips[m4a1Index].holster : nullptr;
        const std::size_t before = game::callCount(weaponFire.address);
        firingFilter(c.slot, c.shooter, &origin, &origin, 0, &target, nullptr);
        EXPECT_EQ(game::callCount(weaponFire.address) - before, c.gameFires ? 1u : 0u);
    }
}

}  // namespace
}  // namespace trevik
