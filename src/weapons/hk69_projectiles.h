#pragma once
// World effects the weapon logic simulates itself. HK69 grenades: every shot of the first-person
// HK69 launches a grenade of the plug-in's own that flies under its own gravity, is tested against
// the world in steps of at most 16 ms, and makes the game create an explosion where it hits; up to
// twelve fly at once, and they go on flying after first person ends. Surface impacts: every bullet
// of the plug-in that hits a building or a suitable object leaves a record the renderer draws as a
// mark for four seconds; the last 32 remain.

#include <array>
#include <cstdint>

#include "lithtech/math.h"
#include "platform/host_process.h"
#include "common/draw_inputs.h"

namespace trevik {

inline constexpr std::size_t hk69ProjectileCount = 12;
inline constexpr std::size_t surfaceImpactCount = 32;

// Read directly by the render-pass hooks and the renderer.
extern std::array<Hk69Projectile, hk69ProjectileCount> projectiles;
extern std::array<SurfaceImpactFx, surfaceImpactCount> impacts;
extern std::uint32_t impactCount;  // impacts appended since the last clear

// What the projectile step saw at its previous run: the game clock, the player character and that
// character's identity byte.
extern std::uint32_t projectileClockMs;
extern HostAddress projectileOwner;
extern std::uint8_t projectileOwnerByte;

// The per-frame step, whether or not first person is active: advances the grenades in flight by
// the game clock's step, or clears grenades and impacts for a new or dead player character, a
// blocking game state or a gap of more than two seconds.
void updateProjectiles();

// Launches one grenade of `shooter` from the camera position `origin` towards the straight target
// `straightTarget`. False, with nothing fired, when all twelve records fly. A muzzle inside a
// wall explodes at once; that too counts as a shot.
bool launchHk69Grenade(HostAddress shooter, Vec3 origin, Vec3 straightTarget);

// Records a bullet's surface hit; the 33rd replaces the first.
void appendImpact(const BulletHit& hit);

// Zeroes the impacts and impactCount (leaving first person).
void clearSurfaceImpacts();
// Zeroes every projectile record; nothing explodes (a stop after an error, a device reset).
void clearHk69Projectiles();

}  // namespace trevik
