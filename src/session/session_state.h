#pragma once
// What one game run's first-person session shares between the weapon logic, the composition, the
// frame driver and the hooks: whether the mode is on, the activation in progress, the plug-in's
// stop, the money the HUD shows and this frame's right-HUD capture. The frame driver
// (driver/frame_driver.h) and the hooks set it; everything here runs on the game's main thread.

#include <cstdint>

#include "platform/host_process.h"
#include "common/weapon_index.h"

namespace trevik {

// ---------------------------------------------------------------------------------------------
// Activation state. An activation is the span during which one weapon is held in first person:
// it begins when enterFirstPerson succeeds and ends with releaseWeapon.

extern bool firstPersonEnabled;         // the user's mode switch, flipped by the toggle key
extern bool firstPersonActive;          // an activation is in progress
extern HostAddress activePed;           // the character of the activation; 0 when none
extern HostAddress activeWeaponSlot;    // the game weapon-slot record in hand; 0 when none
extern WeaponIndex activeWeaponIndex;   // the weapon of the activation

// Set once by stopAfterError and never cleared: the plug-in then stays passive for the game run.
extern bool stopped;
// The one attempt to open the sound device has been made; the RenderWare-shutdown hook clears it after
// closing the device, so the next activation opens it again.
extern bool soundOpened;

// The game routine that the patched main-loop call reached before; frameTick calls it in the
// middle of its work. Set by the hook installation from the call instruction; 0 = none.
extern HostAddress replacedFrameRoutine;

// The right-HUD background was captured in this frame; the frame tick clears it.
extern bool hudBackgroundCaptured;

// ---------------------------------------------------------------------------------------------
// The money tracker: what the HUD shows as the recent change of the player's money. Changes of
// one sign within 3 s add up; a change of the other sign starts again; 3 s without one clears it.

struct MoneyTracker {
    std::int32_t lastMoney = 0;         // money at the last sample
    bool valid = false;                 // lastMoney holds a sample
    std::int64_t accumulatedDelta = 0;  // the change shown
    std::uint64_t lastChangeMs = 0;     // nowMs of the last change
    std::uint64_t lastSampleMs = 0;     // nowMs of the last sample
};
extern MoneyTracker moneyTracker;

// One sample of the player's money at `nowMs` (a clock that went back starts over).
void sampleMoney(MoneyTracker& tracker, std::int32_t money, std::uint64_t nowMs);

}  // namespace trevik
