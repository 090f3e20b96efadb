#pragma once
// The movement hooks: the player's ground movement, jump and climb in first person, and the bullet
// trace filter. What they share with the rest of the plug-in is in session/frame_movement.h.

#include <cstdint>

#include "lithtech/math.h"
#include "platform/host_process.h"
#include "session/frame_movement.h"

namespace trevik {

// ---------------------------------------------------------------------------------------------
// The hooks. Each changes the game's behaviour only for activePed while an activation is active
// and first person is allowed; for every other character and state it runs the game's routine
// unchanged. Declared with the signatures of the routines they stand in for.

// Replaces the player character's control method (table entry 0x60EA90): lets heavy weapons move
// at walking pace, then drives the ground movement from the stick along the camera's heading.
void VELMAR_THISCALL groundMovementHook(HostAddress ped);
// Replaces the jump task's processing (table entry 0x680C60): the jump starts without wind-up.
bool VELMAR_THISCALL jumpHook(HostAddress task, HostAddress ped);
// Replaces the climb task's processing (table entry 0x680DC0): the climb is aborted at once.
bool VELMAR_THISCALL climbAbortHook(HostAddress task, HostAddress ped);
// Replaces the calls of the climb probe: nothing to climb onto in first person.
HostAddress climbProbeFilter(HostAddress ped, HostAddress point, HostAddress height, HostAddress surface,
                             std::uint8_t flag);
// Replaces the bullet routine's call that adds a bullet trace: none for the plug-in's own shots.
void bulletTraceFilter(const Vec3* start, const Vec3* end, std::int32_t weaponType, HostAddress shooter);

// The horizontal velocity the stick gives the character: `stickX`, `stickY` as the pad reports
// them, `heading` the camera's front vector, `scale` the speed factor, with the crouch and sprint
// rules. (0, 0) inside the dead zone.
Vec3 stickVelocity(std::int16_t stickX, std::int16_t stickY, Vec3 heading, float scale, bool crouched, bool sprint);

}  // namespace trevik
