#pragma once
// The plug-in's heartbeat. The game's main loop calls frameTick() once per frame, on its main
// thread, in place of the call it made to the game's own frame routine: it reads the settings once,
// watches the toggle, reload and fire-mode keys, decides whether a first-person activation starts,
// continues, holsters or ends, steps the clip machine and the sound mixer, then runs the game's
// routine and the per-frame weapon update. Everything here runs on that thread; there are no locks.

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

// ---------------------------------------------------------------------------------------------
// Operations.

// Installed in place of the game's main-loop call; no exception leaves it.
void frameTick();

// Ends any first-person presentation and gives the game back its input, camera and weapon record;
// harmless when nothing is active.
void leaveFirstPerson();

// Writes back the camera values the first-person camera changed for this frame and forgets them;
// harmless when nothing was recorded.
void restoreHostCamera();

// The emergency stop: switches the mode off, ends first person, clears the plug-in's grenades in
// flight, stops the plug-in for the rest of the game run and logs `text`. The game continues in its
// own view. Nothing of the standard exception family leaves it.
void stopAfterError(const char* text);

// Back to the state at load, for tests that run many sessions in one process.
void resetFrameDriver();

}  // namespace trevik
