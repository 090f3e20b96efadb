#pragma once
// The simulated game's weapons: the weapon-info records per type and skill level, the
// weapon-fire routine, the bullet hit test, the bullet impact and its trace, the vehicle-occupant
// hit, the statistics and the completion percentage.
//
// Where the game's own weapon behaviour is left open, the simulated game stays passive, so that
// every change of a weapon record in a test is the plug-in's doing: the weapon-fire routine fires
// and counts only when called (one cartridge from the slot's clip and total per call, the rocket
// and a thrown grenade included); the game starts no reload of its own and completes no reload
// timer; after a grenade is thrown it readies the next one while grenades remain.

#include <cstdint>
#include <vector>

#include "lithtech/math.h"
#include "platform/host_process.h"

namespace trevik::game {

// What the weapon-info lookup returns for a type and skill level, or 0. Types 22 to 32 have a
// record per skill level; every other type has one record for all of them.
HostAddress weaponInfoRecord(std::int32_t weaponType, std::int32_t skill);
// Makes the lookup return 0 for a type and skill (a type the game has no record of).
void removeWeaponInfo(std::int32_t weaponType, std::int32_t skill);
// Moves a type's record for a skill to pages that cannot be read or written.
void makeWeaponInfoUnreadable(std::int32_t weaponType, std::int32_t skill);

void setInfiniteAmmo(bool infinite);
// What the completion percentage reports (default 0; at 100 firing costs no total).
void setCompletion(float percent);
// The sum of what was added to a statistic.
float statistic(std::uint16_t stat);

// A bullet impact the game processed. Impacts and traces are listed, as the game log is, only
// while the game log is kept (setGameLogging).
struct BulletImpactRecord {
    HostAddress shooter = 0;
    HostAddress victim = 0;
    Vec3 origin{};
    Vec3 target{};
    Vec3 point{};     // the collision point's
    Vec3 normal{};
    std::int16_t damage = 0;  // what the victim lost (characters only)
};
const std::vector<BulletImpactRecord>& bulletImpacts();

// A bullet trace the game drew.
struct BulletTrace {
    Vec3 start{};
    Vec3 end{};
    std::int32_t weaponType = 0;
    HostAddress shooter = 0;
};
const std::vector<BulletTrace>& bulletTraces();

// Told each time the weapon-fire routine runs, before it decides anything; `byGame` when the call
// came from the game's own firing code (through a firing site), not from the plug-in's firing.
void observeWeaponFire(void (*observer)(HostAddress slot, HostAddress shooter, bool byGame));
// The game's firing code marks its calls with this while it fires.
void setGameFiring(bool firing);

// Shots the weapon-fire routine fired (calls that returned true).
std::uint32_t gameShotsFired();

void installWeapons();
void resetWeapons();

}  // namespace trevik::game
