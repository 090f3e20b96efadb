#pragma once
// The activation of the weapon in hand and its clip machine: what the frame driver runs every frame
// on the weapon state (weapons/weapon_state.h). It loads the assets and asks the renderer, which
// is why it lives above them.

#include <cstdint>

#include "platform/host_process.h"
#include "weapons/weapon_state.h"

namespace trevik {

// Begins an activation for the weapon in `slot` of the player character `ped`: loads every asset
// on its first call (its exceptions propagate), checks that the weapon has a model and a texture
// and that the renderer can draw, ends any activation before (releaseWeapon), fits the game's clip
// to the magazine, and starts the draw clip. False, with nothing changed, when the weapon cannot be
// shown in first person.
bool enterFirstPerson(HostAddress ped, HostAddress slot, std::uint64_t nowMs);

// One step of the clip machine: moves the clip position, fires the due events (sounds, fire-mode
// change, casings, grenade release, made ready) and applies the end-of-clip rules (cartridges
// counted in, the M870 shell loop, the next grenade, and at the end of a holster the next weapon's
// activation or the end of first person). Nothing while idle.
void advanceClip(std::uint64_t nowMs);

// The per-frame weapon work after the game's own frame: input, grenades in flight, zoom and
// camera, then the grenade, knife or firing step. Ends first person when the character or the
// game state no longer allows it.
void updateWeapon();

}  // namespace trevik
