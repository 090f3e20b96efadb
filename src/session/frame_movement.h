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

}  // namespace trevik
