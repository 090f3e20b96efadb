#pragma once
// The input hooks: where the game reads its controls and where it fires the player's weapon. The
// sampling and blanking they run live in weapons/input_sampling.h.

#include <cstdint>

#include "lithtech/math.h"
#include "platform/host_process.h"
#include "weapons/input_sampling.h"

namespace trevik {

// ---------------------------------------------------------------------------------------------
// The hooks. Declared with the signatures of the routines they stand in for.

// Replaces the one call of the game's pad update in its frame routine: the game reads its controls
// first, then the plug-in samples and blanks them at once (what suppressGameInputOnce does).
void padUpdateHook();

// Replaces the calls of the game's weapon fire at the player's firing sites: the game never fires
// the weapon in hand in first person, nor any weapon while it is being put away; other characters
// and the knife fire as ever. False (no shot) when skipped.
bool VELMAR_THISCALL firingFilter(HostAddress slot, HostAddress shooter, const Vec3* origin, const Vec3* muzzle,
                                  HostAddress targetEntity, const Vec3* target, const Vec3* driveByOrigin);

}  // namespace trevik
