#pragma once
// The plug-in's share of the game's input while a weapon is held in first person. The plug-in,
// not the game, decides when the weapon in hand fires: once per frame it samples the fire
// control, the sniper zoom toggle and (for the knife) the mouse buttons, and it blanks the
// attack button and the mouse-button words in the game's pad record, saving what it overwrote so
// that the next frame (or the end of first person) gives the game its input back. Mouse movement
// is never touched, so the game's own mouse look keeps working.

#include <cstdint>

#include "lithtech/math.h"
#include "platform/host_process.h"

namespace trevik {

// ---------------------------------------------------------------------------------------------
// Per-frame input flags: clearFrameInput() clears them at the start of every frame, before the
// game's world update; suppressGameInput() fills them at most once per frame.

extern bool inputSampled;        // the sampling already ran this frame
extern bool fireHeld;            // the game's fire control for the weapon in hand reports held
extern bool knifePrimaryHeld;    // the knife's primary swing button (left mouse button, or fire)
extern bool knifeSecondaryHeld;  // the knife's secondary swing button (right mouse button)

// Persistent input state, cleared when the weapon is not armed (and zoomToggled by releaseWeapon).
extern bool zoomToggled;          // the AW50 or PSG1 scope is toggled on
extern bool zoomWasDown;          // the zoom control was down at the previous sample
extern std::uint64_t knifeInputMs;  // nowMs of the last knife input sample; requested swings start there

// What the blanking overwrote, for the write-back. Lives at most one frame.
struct SavedInput {
    HostAddress pad = 0;                // the pad record; 0 = nothing saved
    HostAddress buttonOffset = 0;       // padFireButtonMode3 in control mode 3, else padFireButton
    std::uint16_t button = 0;           // the word at pad + buttonOffset
    std::uint16_t previousButton = 0;   // the word at pad + buttonOffset + padPreviousState
    std::uint8_t fireDisabled = 0;      // the byte at pad + padFireDisabled
    std::uint16_t mouse = 0;            // the word at mouseButtons
    std::uint16_t previousMouse = 0;    // the word at previousMouseButtons
};
extern SavedInput savedInput;

// Clears inputSampled, fireHeld, knifePrimaryHeld and knifeSecondaryHeld.
void clearFrameInput();

// All of the input state back to the state at load (nothing saved, nothing toggled).
void resetInputState();

// Writes the five saved values back and forgets them; harmless when nothing is saved. The frame
// driver does this first thing in every frame and when first person ends.
void restoreGameInput();

// Whether the foreground window belongs to the game's process: keys typed and buttons pressed in
// another program are not the player's.
bool gameHasFocus();

// Whether the game state permits first person for `ped` at all: a living character on foot, no
// menu or blocking state, no fade, and a camera mode that looks over the character's shoulder (or
// through the scope while an AW50 or PSG1 is in hand). A stale or null record gives false.
bool firstPersonAllowed(HostAddress ped);

// The per-frame sampling and blanking; runs at most once per frame (sets inputSampled first).
void suppressGameInput();

// suppressGameInput() if it has not run this frame, an activation is active, the player character
// is activePed and firstPersonAllowed holds for it.
void suppressGameInputOnce();

}  // namespace trevik
