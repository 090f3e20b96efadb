#pragma once
// The weapon in hand during an activation: one record that holds its cartridges, its fire mode
// and the action clip that plays, and the clip machine that drives it. The weapon is idle while no
// clip plays; every action is a clip, and the game logic moves on with the clip's time (a reload is
// counted in when its clip ends). An activation begins with enterFirstPerson and ends with
// releaseWeapon (weapon_housekeeping.h); the frame driver (driver/frame_driver.h) calls both and
// runs advanceClip and updateWeapon (driver/weapon_activation.h) every frame.

#include <array>
#include <cstdint>

#include "platform/host_process.h"
#include "weapons/action_clip.h"
#include "common/weapon_index.h"

namespace trevik {

struct FirstPersonState {
    std::int32_t loaded = 0;        // cartridges in the weapon, magazine plus chamber; never negative
    std::int32_t reserve = 0;       // cartridges outside the weapon: the game slot's total minus `loaded`
    std::int32_t fireMode = 0;      // 1 automatic, 0 single shot; always 0 for weapons without a selector
    WeaponIndex weaponIndex = 0;    // the weapon in hand; equals activeWeaponIndex during an activation
    bool lawArmed = false;          // the LAW is extended (lawArmClip ended with a cartridge) and may fire
    bool reloadFromEmpty = false;   // the M870's reload began with no cartridge: it ends with a pump
    bool stopReloadLoop = false;    // fire was pressed during the M870 shell loop: finish after this shell
    const ActionClip* clip = nullptr;  // the clip that plays; null while the weapon is idle
    std::uint64_t clipStartMs = 0;  // nowMs at which `clip` started; 0 while idle
    std::uint32_t nextEvent = 0;    // index of the next event of `clip` to fire
    std::int32_t clipPositionMs = 0;  // position in `clip`, milliseconds; never decreases while it plays
    std::int32_t reloadTarget = 0;  // `loaded` when a reload clip ends; 0 when the clip is no reload
    std::int32_t selectorFrom = 0;  // fire mode before the clip (the selector lever's start position)
    std::int32_t selectorTo = 0;    // fire mode the clip's SelectFire event applies
    double speed = 1.0;             // playback speed of `clip`

    bool idle() const { return clip == nullptr; }

    // Starts `next` at `nowMs`: position and next event 0, the given speed and reload target, and
    // the selector's before and after both at the current fire mode (a fire-mode selection sets
    // them itself afterwards).
    void startClip(const ActionClip& next, std::uint64_t nowMs, double playbackSpeed, std::int32_t target = 0);

    // Restarts the current weapon's draw: the full draw when `fullDraw`, else the redraw; the empty
    // draws of the pistols and the LAW while nothing is loaded; a few weapons always play their one
    // draw. Clears `lawArmed`.
    void startDraw(std::uint64_t nowMs, bool fullDraw);

    // The angle, in degrees, by which the viewmodel's fire-selector bone is turned this frame, with
    // `selectorAngle` the weapon's automatic-position setting. Pure: follows from the clip position
    // and the fields above (fire_mode_selector.cpp).
    float selectorOffsetDegrees(float selectorAngle) const;
};

// The one weapon in hand.
extern FirstPersonState weaponState;

// Set by the Cycle event of a weapon's draw clip: the weapon has been charged, so its later draws
// play the shorter redraw. Cleared for a new or dead player character.
extern std::array<bool, weaponCount> madeReady;

// The cartridges a weapon held when it was put away, so that taking it out again from the same game
// slot restores them instead of starting from the game's clip count.
struct SavedSlot {
    HostAddress weaponSlot = 0;   // the game weapon-slot record the weapon was held from
    std::int32_t cartridges = 0;  // `loaded` at that moment
    bool saved = false;           // the record is valid; consumed by the next enterFirstPerson
};
extern std::array<SavedSlot, weaponCount> savedSlots;

// What enterFirstPerson took from the game's clip count to fit it to the magazine (given back when
// the weapon is put away), and for weapons that start with a full magazine the game clip they came
// with (the count is bounded back to it when put away).
extern std::int32_t clipSurplus;
extern bool clipBoundSet;
extern std::int32_t clipBound;

// Whether the magazine's top cartridge is drawn (the renderer shows or hides that piece).
extern bool showTopBullet;
// An AW50 or M870 EjectCasing event asked for one casing; the frame composition emits it and clears it.
extern bool casingRequest;
// The grenade throw clip's Cycle event let the grenade go; the grenade step makes the game throw it.
extern bool grenadeReleased;

// Clears madeReady and every saved flag: the frame driver sees another character, or its death.
void forgetCharacterWeapons();
// Clears the saved flags only: first person ended with the mode switched off.
void forgetSavedSlots();

// Everything above back to its state at load (the frame driver's reset, for tests).
void resetWeaponState();

}  // namespace trevik
