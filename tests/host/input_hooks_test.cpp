// The game's attack input while a weapon is held in first person: what is sampled, what is
// blanked and saved, and that the write-back gives the game exactly its own values again. Every
// case runs on the simulated game: the pad update fills the record from the held controls, then
// the plug-in samples and blanks as it would inside the game's frame.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "driver/frame_driver.h"
#include "game/game_interface.h"
#include "weapons/input_sampling.h"
#include "platform/clock.h"
#include "sim/platform/sim_platform.h"
#include "platform/windows_api.h"
#include "sim/game_camera.h"
#include "sim/game_character.h"
#include "sim/game_pad.h"
#include "sim/game_world.h"
#include "support/sim_game.h"
#include "weapons/action_clips.h"
#include "weapons/grenade_knife.h"
#include "weapons/weapon_catalogue.h"
#include "weapons/weapon_state.h"

namespace trevik {
namespace {

using game::firstPad;

// The pad and mouse words the blanking touches, as the game would read them: the target button
// (where the pad update also puts the right mouse button) and its previous state first.
struct PadWords {
    std::uint16_t target = 0;
    std::uint16_t previousTarget = 0;
    std::uint8_t fireDisabled = 0;
    std::uint16_t mouse = 0;
    std::uint16_t previousMouse = 0;
    // All five words take part in the comparison, so a test that expects one word to be blanked
    // also notices a change to any other.
    bool operator==(const PadWords&) const = default;
};

// The offset moves the two fire words alone, for control modes that keep the attack on another
// button. The disable flag and the mouse words are read from the same places whatever is passed.
PadWords padWords(HostAddress offset = padFireButton) {
    return {readHost<std::uint16_t>(firstPad + offset), readHost<std::uint16_t>(firstPad + offset + padPreviousState),
            readHost<std::uint8_t>(firstPad + padFireDisabled), readHost<std::uint16_t>(mouseButtons),
            readHost<std::uint16_t>(previousMouseButtons)};
}

std::ostream& operator<<(std::ostream& out, const PadWords& w) {
    return out << "{target " << w.target << ", previous " << w.previousTarget << ", disabled " << int(w.fireDisabled)
               << ", mouse " << w.mouse << ", previous mouse " << w.previousMouse << "}";
}

class InputHooks : public testing::Test {
protected:
    void TearDown() override {
        // The activation, the knife's progress and the saved input are globals that outlive the
        // fixture, so they are reset here for the next test.
        resetFrameDriver();
        resetKnifeState();
        resetInputState();
    }

    // An activation of `weapon` with the game weapon of that index in hand.
    HostAddress activate(WeaponIndex weapon, std::int32_t ammo = 30) {
        // The globals are set by hand to what an active session would hold, without playing a draw
        // clip. The slot must come from equip(), because the sampling compares the weapon in hand
        // with the active one.
        const HostAddress slot = game_.equip(gameWeaponTypes[weapon], ammo);
        firstPersonActive = true;
        activePed = game_.player();
        activeWeaponSlot = slot;
        activeWeaponIndex = weapon;
        weaponState.weaponIndex = weapon;
        return slot;
    }

    // One frame as the game runs it: input restored and flags cleared by the frame driver, the
    // pad update, then the sampling.
    void frame() {
        // The order matters. The game's values go back first, so the pad update starts from them
        // and not from the blanks. Clearing the flags then allows one new sampling, which must
        // follow the update to see this frame's buttons.
        restoreGameInput();
        clearFrameInput();
        game_.step();
        suppressGameInput();
    }

    test::GameScenario game_;
};

TEST_F(InputHooks, FirstPersonNeedsALivingCharacterOnFootAndAShoulderCamera) {
    struct Case {
        const char* what;
        std::function<void(test::GameScenario&)> change;
        bool allowed;
    } const cases[] = {
        {"on foot, following camera", [](auto&) {}, true},
        {"health 0", [](auto& g) { game::setHealth(g.player(), 0.0f); }, false},
        {"menu", [](auto&) { game::setMenuActive(true); }, false},
        {"first blocking flag", [](auto&) { game::setBlockingFlag(0, true); }, false},
        {"second blocking flag", [](auto&) { game::setBlockingFlag(1, true); }, false},
        {"third blocking flag", [](auto&) { game::setBlockingFlag(2, true); }, false},
        {"in a vehicle", [](auto& g) { game::enterVehicle(g.player()); }, false},
        {"fade at 1", [](auto&) { game::setCameraFadeValue(1.0f); }, true},
        {"fade above 1", [](auto&) { game::setCameraFadeValue(1.01f); }, false},
        {"camera index 3", [](auto&) { game::setActiveCamera(3); }, false},
        {"aiming camera", [](auto&) { game::setCameraMode(8); }, true},
        {"mode 40", [](auto&) { game::setCameraMode(40); }, true},
        {"rocket camera", [](auto&) { game::setCameraMode(51); }, true},
        {"mode 52", [](auto&) { game::setCameraMode(52); }, true},
        {"mode 53", [](auto&) { game::setCameraMode(53); }, true},
        {"sniper camera with the M4", [](auto&) { game::setCameraMode(7); }, false},
        {"mode 39 with the M4", [](auto&) { game::setCameraMode(39); }, false},
        {"sniper camera with the PSG1",
         [](auto& g) {
             // Camera modes 7 and 39 are refused with the M4 in the rows above, so the rifle has
             // to be in hand for the same mode to be accepted.
             g.equip(gameWeaponTypes[psg1Index], 10);
             game::setCameraMode(7);
         },
         true},
        {"mode 39 with the AW50",
         [](auto& g) {
             g.equip(gameWeaponTypes[aw50Index], 10);
             game::setCameraMode(39);
         },
         true},
        {"an unlisted mode", [](auto&) { game::setCameraMode(18); }, false},
    };
    for (const Case& c : cases) {
        // A new scenario for each row keeps a menu, flag or camera set by one row out of the next,
        // so a refusal can be put down to that row's change.
        test::GameScenario fresh;
        c.change(fresh);
        EXPECT_EQ(firstPersonAllowed(fresh.player()), c.allowed) << c.what;
    }
    // Two bad addresses are tried: 0, and one that was valid until another player was created. The
    // second is not null, so a null check alone would let it through.
    EXPECT_FALSE(firstPersonAllowed(0));
    test::GameScenario stale;
    const HostAddress old = stale.player();
    game::createPlayer();  // the old record is freed
    EXPECT_FALSE(firstPersonAllowed(old));
}

TEST_F(InputHooks, ArmedWeaponSamplesFireBlanksOnceAndTheWriteBackRestoresTheGamesValues) {
    activate(m4a1Index);
    game_.holdFire(true);
    game_.mouse(true, true);
    // The steps of frame() are written out here because the words must be read after the pad
    // update but before the sampling blanks them.
    restoreGameInput();
    clearFrameInput();
    game_.step(2);  // previous and current state both held
    const PadWords before = padWords();
    // Should the simulated pad not deliver these values, the blanking checks below would prove
    // nothing, so the test stops.
    ASSERT_EQ(before, (PadWords{255, 255, 0, 0x101, 0x101}));

    suppressGameInput();
    EXPECT_TRUE(fireHeld);
    EXPECT_TRUE(inputSampled);
    // The previous state is blanked with the current one, since a previous word left at 255 beside
    // a current 0 would look to the game like a button just released. The flag goes to 1 as well.
    EXPECT_EQ(padWords(), (PadWords{0, 0, 1, 0, 0}));
    EXPECT_EQ(padFireHeld(firstPad, game_.player()), 0);  // the game sees no attack

    // A second sampling in the frame changes nothing; one after the flags were cleared without a
    // write-back never saves the blanked values over the game's own.
    suppressGameInput();
    clearFrameInput();
    suppressGameInput();
    // Had the third sampling saved again, it would have read the blanked words, and both values
    // here would be 0.
    EXPECT_EQ(savedInput.button, 255);
    EXPECT_EQ(savedInput.mouse, 0x101);
    restoreGameInput();
    EXPECT_EQ(padWords(), before);
    // A pad address of 0 marks that nothing is saved, which is what lets the next write-back do
    // nothing.
    EXPECT_EQ(savedInput.pad, 0u);
    restoreGameInput();  // harmless with nothing saved
    EXPECT_EQ(padWords(), before);
}

TEST_F(InputHooks, HowMuchIsBlankedByWeaponAndControls) {
    struct Case {
        const char* what;
        WeaponIndex weapon;
        std::function<void(test::GameScenario&)> setup;  // before the frame
        bool fire;
        bool leftMouse;
        bool rightMouse;
        bool jumpPressed;  // the plug-in asks CPad::JumpJustDown whether to blank the LAW in full
        PadWords expected;  // after the sampling, before the write-back
        bool fireHeldAfter;
        bool gameSeesFire;  // CPad::GetWeapon after the sampling
    } const cases[] = {
        {"M4, nothing held", m4a1Index, nullptr, false, false, false, false, {0, 0, 1, 0, 0}, false, false},
        {"LAW, no jump press: the target button is kept", lawIndex, nullptr, true, true, true, false,
         {255, 255, 1, 0x100, 0x100}, true, false},
        {"LAW in the frame of a jump press: blanked in full", lawIndex, nullptr, true, true, true, true,
         {0, 0, 1, 0, 0}, true, false},
        {"knife, secondary button: blanked in part", knifeIndex, nullptr, true, true, true, false,
         {0, 0, 0, 0x001, 0x001}, true, true},
        {"knife, primary only: the game's attack is left alone", knifeIndex, nullptr, true, true, false, false,
         {0, 0, 0, 0x001, 0x001}, true, true},
        {"knife once the game's attack is under way: blanked in full", knifeIndex,
         [](test::GameScenario&) { knifeState.swingStarted = knifeState.gameAttackSeen = true; }, true, true, false,
         false, {0, 0, 1, 0, 0}, true, false},
        {"knife swing started, no game attack seen yet", knifeIndex,
         [](test::GameScenario&) { knifeState.swingStarted = true; }, true, true, false, false,
         {0, 0, 0, 0x001, 0x001}, true, true},
        {"knife during its draw: blanked in full", knifeIndex,
         [](test::GameScenario&) { weaponState.clip = &knifeDrawClip; }, true, true, false, false, {0, 0, 1, 0, 0},
         true, false},
        {"holster playing: not armed, no fire, blanked", m4a1Index,
         [](test::GameScenario&) { weaponState.clip = &holsterClip; }, true, false, false, false, {0, 0, 1, 0, 0},
         false, false},
        {"another weapon in hand: not armed", m4a1Index,
         [](test::GameScenario& g) { g.equip(gameWeaponTypes[ak47Index], 30); }, true, false, false, false,
         {0, 0, 1, 0, 0}, false, false},
        // The game's pad has no fire or target button in modes above 3, so nothing is held either.
        {"control mode 4: sampled, nothing blanked", m4a1Index, [](test::GameScenario&) { game::setPadMode(4); },
         true, true, true, false, {0, 0, 0, 0x101, 0x101}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game_ = test::GameScenario{};
        weaponState.clip = nullptr;
        resetKnifeState();
        resetInputState();
        activate(c.weapon);
        if (c.setup) c.setup(game_);
        game_.holdFire(c.fire);
        game_.mouse(c.leftMouse, c.rightMouse);
        game_.step();
        game_.holdJump(c.jumpPressed);  // pressed in the frame that samples it
        frame();
        EXPECT_EQ(padWords(), c.expected);
        EXPECT_EQ(fireHeld, c.fireHeldAfter);
        EXPECT_EQ(padFireHeld(firstPad, game_.player()) != 0, c.gameSeesFire);
    }
}

TEST_F(InputHooks, ControlModeThreeBlanksTheOtherButtonAndNoPadBlanksNothing) {
    activate(m4a1Index);
    game::setPadMode(3);
    game_.holdFire(true);
    game_.holdTarget(true);
    game_.step();
    frame();
    EXPECT_TRUE(fireHeld);
    EXPECT_EQ(savedInput.buttonOffset, padFireButtonMode3);
    EXPECT_EQ(padWords(padFireButtonMode3).target, 0);
    EXPECT_FALSE(padTargetHeld(firstPad));
    // Mode 3's fire is RightShoulder1, the word the other modes target with: left as it is, the
    // fire-disabled byte alone keeps the game from firing.
    EXPECT_EQ(readHost<std::uint16_t>(firstPad + padFireButton), 255);
    EXPECT_EQ(padFireHeld(firstPad, game_.player()), 0);
    restoreGameInput();
    EXPECT_EQ(padWords(padFireButtonMode3).target, 255);
    EXPECT_TRUE(padTargetHeld(firstPad));

    for (const bool disabled : {false, true}) {
        game::setPadPresent(disabled);
        game::setPlayerControlDisabled(disabled);
        frame();
        EXPECT_FALSE(fireHeld);
        EXPECT_EQ(savedInput.pad, 0u);
        EXPECT_TRUE(inputSampled);
    }
}

TEST_F(InputHooks, KnifeButtonsFollowTheFocus) {
    activate(knifeIndex);
    // With focus, the right button wins: fire and right together give the secondary attack and no
    // primary. Without focus the mouse buttons are ignored but the pad's fire still counts, so the
    // last row, with everything held, gives the primary attack alone.
    struct Case {
        bool focus;
        bool fire;
        bool left;
        bool right;
        bool primary;
        bool secondary;
    } const cases[] = {
        {true, false, true, false, true, false},  {true, false, false, true, false, true},
        {true, true, false, false, true, false},  {true, true, false, true, false, true},
        {false, false, true, true, false, false}, {false, true, true, true, true, false},
    };
    for (const Case& c : cases) {
        game_.focus(c.focus);
        game_.holdFire(c.fire);
        game_.key(VK_LBUTTON, c.left);  // the buttons as the plug-in reads them
        game_.key(VK_RBUTTON, c.right);
        frame();
        EXPECT_EQ(knifePrimaryHeld, c.primary) << c.focus << c.fire << c.left << c.right;
        EXPECT_EQ(knifeSecondaryHeld, c.secondary) << c.focus << c.fire << c.left << c.right;
    }
    // The clock is moved first so that a time stamp left by an earlier frame cannot pass for a new
    // one.
    sim::advanceClockMs(5);
    frame();
    EXPECT_EQ(knifeInputMs, nowMs());
}

TEST_F(InputHooks, TheSniperZoomTogglesOncePerPressAndClearsWhenNotArmed) {
    activate(psg1Index, 10);
    const bool held[] = {true, true, true, false, false, true, false, true, true};
    const bool toggled[] = {true, true, true, true, true, false, false, true, true};
    for (std::size_t i = 0; i < std::size(held); ++i) {
        game_.holdTarget(held[i]);
        frame();
        EXPECT_EQ(zoomToggled, toggled[i]) << "frame " << i;
    }
    weaponState.clip = &psg1HolsterClip;
    frame();
    EXPECT_FALSE(zoomToggled);
    EXPECT_TRUE(zoomWasDown);  // a press held through the holster does not toggle afterwards
    weaponState.clip = nullptr;
    frame();
    EXPECT_FALSE(zoomToggled);

    // Other weapons never toggle.
    activate(m4a1Index);
    game_.holdTarget(false);
    frame();
    game_.holdTarget(true);
    frame();
    EXPECT_FALSE(zoomToggled);
}

TEST_F(InputHooks, OnceRunsOnlyForTheActivePlayerWhileFirstPersonIsAllowed) {
    activate(m4a1Index);
    game_.holdFire(true);
    // The pad record is filled once for all rows. No row steps the game again, so the write-back
    // in the loop is what gives the next row its held button.
    game_.step();
    struct Case {
        const char* what;
        std::function<void()> change;
        bool runs;
    } const cases[] = {
        {"active", [] {}, true},
        {"no activation", [] { firstPersonActive = false; }, false},
        {"another character", [this] { activePed = game::createCharacter({5.0f, 5.0f, 1.0f}); }, false},
        {"menu", [] { game::setMenuActive(true); }, false},
    };
    for (const Case& c : cases) {
        // These four calls undo the row before: activate() restores the active flag and character,
        // the menu is closed, the blanked words go back, and the flags are cleared. A row that
        // must not run therefore reads false and not the previous row's true.
        activate(m4a1Index);
        game::setMenuActive(false);
        restoreGameInput();
        clearFrameInput();
        c.change();
        suppressGameInputOnce();
        EXPECT_EQ(inputSampled, c.runs) << c.what;
        EXPECT_EQ(fireHeld, c.runs) << c.what;
    }
}

}  // namespace
}  // namespace trevik
