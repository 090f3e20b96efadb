#pragma once
// Firing: in first person the game never fires the player's weapon by itself; this step decides
// when a shot happens, where it goes and what it costs, and uses the game's own hit test, bullet,
// rocket and explosion routines to make it count. It covers every weapon but the grenade and the
// knife: the trigger rules, the dry click, the shot (bullet, shotgun pellets, LAW rocket, HK69
// grenade), spread and recoil, the ammunition, the shot sound and the bolt and pump clips. There is
// no random source: spread, recoil direction and pellets follow from the shot counter.

#include <cstdint>

#include "weapons/bullets.h"
#include "common/weapon_index.h"

namespace trevik {

struct FiringState {
    bool requireRelease = false;     // the fire control must be released before the next shot
    bool dryFired = false;           // the dry click has played since the fire control was last released
    std::uint64_t nextShotMs = 0;    // earliest nowMs of the next shot; 0 = none
    std::uint64_t lastShotMs = 0;    // nowMs of the last shot; 0 = none (the auto reload waits 110 ms after it)
    std::uint64_t lastDryFireMs = 0; // nowMs of the last dry click; 0 = none (the "dryfire" animation follows it)
    std::uint32_t shotCounter = 0;   // shots fired in this activation; seeds spread, recoil, pellets, flash, casings
    bool recoilActive = false;       // the recoil smoothing below has been started
    std::uint64_t recoilUpdateMs = 0;  // nowMs of the last recoil update
    std::uint64_t recoilShotMs = 0;    // nowMs of the last shot, for the heat's decay
    float recoilHeat = 0.0f;         // 0..1: +0.28 per shot, decays from 115 ms after a shot
    float recoilKick = 0.0f;         // follows recoilHeat smoothly; widens the spread and kicks the view
    float recoilX = 0.0f;            // smoothed recoil direction, -1..1
    float recoilY = 0.0f;
    float recoilTargetX = 0.0f;      // the direction of the last shot, -1..1, from the shot counter
    float recoilTargetY = 0.0f;
    std::uint64_t flashShotMs = 0;   // nowMs of the previous shot, for flashStrength
    float flashStrength = 0.0f;      // 0.83..1 once a shot was fired: rises with rapid fire
};

// The one firing state; releaseWeapon clears it at the end of every activation.
extern FiringState firingState;

// The whole firing state back to zero (the end of an activation).
void resetFiringState();
// The three shot timers back to 0 (next shot, last shot, last dry click): a reload or a fire-mode
// selection makes a scheduled shot void.
void clearShotTimers();

// The firing step of the per-frame weapon update, after the ammunition sync: reads the fire control
// and fires, clicks, arms the LAW or interrupts the M870's shell loop.
void updateFiring(std::uint64_t nowMs);

// The recoil smoothing at `nowMs`: the heat decays and the kick and direction follow it. Done before
// the spread of every bullet shot and once per composed frame.
void updateRecoil(FiringState& state, std::uint64_t nowMs);

// The milliseconds between two shots of `weapon` in `fireMode`: the weapon's setting, 133 for the
// USAS12 in automatic mode.
std::uint32_t shotInterval(WeaponIndex weapon, std::int32_t fireMode);

// The integer hash behind every "random" value of a shot.
constexpr std::uint32_t hash32(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// A spread offset in HUD pixels (right, down) before aimOffsetToTarget.
struct AimOffset {
    float x = 0.0f;
    float y = 0.0f;
};

// Whether a bullet of `weapon` in `fireMode` spreads at all (not the sniper rifles, not the SPAS15
// and M870, the USAS12 only in automatic mode).
bool weaponSpreads(WeaponIndex weapon, std::int32_t fireMode);
// The main bullet's offset for the shot after `shotCounter` with the recoil state `state`: (0, 0)
// while the kick is below 0.002.
AimOffset spreadOffset(const FiringState& state, std::uint32_t shotCounter);
// Pellet j (1..5) of a shotgun shot: a ring around the main shot's offset `centre`.
AimOffset pelletOffset(const FiringState& state, std::uint32_t shotCounter, std::uint32_t pellet, AimOffset centre);

inline constexpr std::uint32_t shotgunPellets = 5;

}  // namespace trevik
