#pragma once
// What the movement hooks share with the rest of the plug-in: the ground movement they gave the
// player's character this frame, and which character the plug-in's own bullet is being fired for.

#include <cstdint>

#include "lithtech/math.h"
#include "platform/host_process.h"

namespace trevik {

// The ground movement (x, y, 0; world units per frame step) that the ground-movement hook gave
// activePed in the current frame. The frame driver sets it to (0, 0, 0) at the start of every
// frame, before the game's world update, and when first person ends; the first-person camera reads
// its length after the world update for the walk bob. Standing still, or moving through a task
// rather than on foot, leaves it at (0, 0, 0).
extern Vec3 frameMovement;

// The character for which the plug-in's own bullet routine is calling the game's bullet code right
// now, or 0. The firing code sets it around that call and puts the previous value back afterwards;
// the bullet-trace filter recognises the plug-in's shots by it.
extern thread_local HostAddress firstPersonShooter;

// Sets firstPersonShooter for one scope and puts the previous value back on every way out.
class FirstPersonShooterScope {
public:
    explicit FirstPersonShooterScope(HostAddress shooter) : previous_(firstPersonShooter) {
        firstPersonShooter = shooter;
    }
    ~FirstPersonShooterScope() { firstPersonShooter = previous_; }
    FirstPersonShooterScope(const FirstPersonShooterScope&) = delete;
    FirstPersonShooterScope& operator=(const FirstPersonShooterScope&) = delete;

private:
    HostAddress previous_;
};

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
