#pragma once
// The plug-in's shots through the game's own routines: the weapon's range from the game's weapon
// info, the game's line-of-sight test, the per-shot damage override, the aim point of a spread
// offset on screen, and one bullet through the game's hit test and bullet routine. Every game
// option or record these change for a shot is put back before they return, also on an exception.

#include <array>
#include <cstdint>

#include "lithtech/math.h"
#include "platform/host_process.h"
#include "common/draw_inputs.h"
#include "common/weapon_index.h"

namespace trevik {

// How far the weapon of game type `gameWeaponType` shoots for the character `ped`: the range of
// the game's weapon info at the character's skill (at most 3), or 90 when that record cannot be
// read or holds no finite positive range.
float weaponRange(HostAddress ped, std::int32_t gameWeaponType);

struct LineOfSight {
    bool hit = false;
    Vec3 point{};  // the hit point moved 0.05 back towards `from`; (0, 0, 0) without a hit
};

// The game's line-of-sight test of from..to against buildings, vehicles, characters, objects and
// dummies, ignoring `ignored` (a character record or 0).
LineOfSight lineOfSight(Vec3 from, Vec3 to, HostAddress ignored);

// The game damage values a shot replaced, to be put back after it: at most one entry per skill level.
struct StockDamageSaveList {
    struct Entry {
        HostAddress field = 0;      // the damage field of one weapon-info record
        std::uint16_t previous = 0;  // its value before the override (the game's field is unsigned)
        std::uint16_t written = 0;   // the value the override wrote
    };
    std::array<Entry, 4> entries{};
    std::uint32_t count = 0;
};

// The damage each weapon deals per hit by the game's skill level 0..3, and the skill levels to
// which it applies (bit n for level n). The knife keeps the game's own damage.
struct StockDamage {
    std::array<std::uint16_t, 4> bySkill;
    std::uint8_t skillMask;
};
extern const std::array<StockDamage, weaponCount> stockDamageTable;

// Writes the weapon's table damage into the game's weapon info of every skill level of its mask,
// remembering each old value once per field. Records that cannot be read for their whole size,
// or damage fields that cannot be written, are skipped. Does nothing when the setting
// `StockDamage` is off.
void applyStockDamage(StockDamageSaveList& saveList, WeaponIndex weapon, std::int32_t gameWeaponType);
// Puts back every remembered field that still holds the value written (the game may have changed
// it since, and then keeps its own), and empties the list.
void restoreStockDamage(StockDamageSaveList& saveList);

// The stock damage of one shot or throw, put back when the scope ends however it ends.
class ScopedStockDamage {
public:
    ScopedStockDamage(WeaponIndex weapon, std::int32_t gameWeaponType) { applyStockDamage(list_, weapon, gameWeaponType); }
    ~ScopedStockDamage() { restoreStockDamage(list_); }
    ScopedStockDamage(const ScopedStockDamage&) = delete;
    ScopedStockDamage& operator=(const ScopedStockDamage&) = delete;

private:
    StockDamageSaveList list_;
};

// The point a shot aims at when it lands `offsetX`, `offsetY` HUD pixels (at 1080 lines, times
// `hudScale`) right of and below the screen centre: the straight target `straightTarget` turned
// through the game camera's view slopes, at the same distance from `origin`. The straight target
// itself when both offsets are 0, the rendering camera or the device's viewport cannot be had, or
// any value on the way is not finite.
Vec3 aimOffsetToTarget(Vec3 origin, Vec3 straightTarget, float offsetX, float offsetY, float hudScale, bool orsaHud);

// The same with a known viewport of `width` x `height` pixels (the device query left out).
Vec3 aimOffsetInViewport(Vec3 origin, Vec3 straightTarget, float offsetX, float offsetY, float hudScale, bool orsaHud,
                         float width, float height);

// One bullet of the weapon in `slot`, shot by `ped` from `origin` towards `target`: the game's hit
// test with the plug-in's line-of-sight options, then the game's bullet routine (damage, effects)
// with firstPersonShooter naming `ped` so that no bullet trace is drawn. `shotgun` marks a pellet
// of a shotgun's spread. The result describes the hit when the bullet hit an entity that can be
// read; otherwise it is all zero.
BulletHit fireBullet(HostAddress slot, HostAddress ped, Vec3 origin, Vec3 target, bool shotgun, std::uint64_t nowMs,
                     std::uint32_t seed);

}  // namespace trevik
