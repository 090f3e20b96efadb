/*
 * Maps the memory that the shot code uses, fills it with a plain starting state and registers
 * routines at the game's addresses, so that a call from the plug-in ends up here. A test sets the
 * walls, the player and the skill, fires, and then reads the recorded calls. Both collision
 * routines first check that the plug-in has set the line-of-sight options, then share one search
 * through the walls. The routines hold a pointer to the ShotWorld, which must therefore stay in
 * place for as long as they can be called.
 */
#pragma once
// A small stand-in of the game for the firing tests: the globals the shots read and write, one
// player character, a world of flat walls for the line-of-sight and bullet tests, weapon-info
// records, and a record of every routine the plug-in calls.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "game/game_interface.h"
#include "session/frame_movement.h"
#include "lithtech/math.h"
#include "platform/host_process.h"
#include "sim/platform/sim_memory.h"
#include "platform/linux/sim_routines.h"

namespace trevik::test {

// An infinite plane the segments can hit: the points p with dot(p, normal) = offset, owned by `entity`.
struct Wall {
    // Handed out unchanged as the normal of a hit, so it should have unit length. {0, 1, 0} with
    // offset 10 is the plane y = 10.
    Vec3 normal;
    float offset;
    HostAddress entity;
};

struct Explosion {
    HostAddress creator;
    Vec3 at;
    std::int32_t type;
};

// The two points are copied during the call, so a test can read them after the caller's own
// vectors are gone.
struct BulletImpactCall {
    HostAddress slot, shooter, victim;
    Vec3 origin, target;
    std::int32_t incremental;
    HostAddress shooterSeenByTraceFilter;  // firstPersonShooter during the call
};

class ShotWorld {
public:
    static constexpr HostAddress ped = 0x02000000;
    static constexpr HostAddress building = 0x02100000;  // an entity record of type 1
    static constexpr HostAddress weaponInfoBase = 0x02200000;
    static constexpr HostAddress renderCamera = 0x02300000;

    ShotWorld() {
        // The regions have to exist before the values below are written into them.
        sim::mapRegion(0x00960000, 0x10000, MEM_COMMIT, PAGE_READWRITE);
        sim::mapRegion(0x008D0000, 0x10000, MEM_COMMIT, PAGE_READWRITE);
        sim::mapRegion(0x00B50000, 0x60000, MEM_COMMIT, PAGE_READWRITE);
        sim::mapRegion(ped, 0x1000, MEM_COMMIT, PAGE_READWRITE);
        sim::mapRegion(building, 0x1000, MEM_COMMIT, PAGE_READWRITE);
        sim::mapRegion(weaponInfoBase, 0x10000, MEM_COMMIT, PAGE_READWRITE);
        sim::mapRegion(renderCamera, 0x1000, MEM_COMMIT, PAGE_READWRITE);
        sim::poke<std::uint8_t>(building + entityType, 1);
        sim::poke<float>(ped + pedHealth, 100.0f);
        sim::poke<std::uint8_t>(sfxVolume, 64);
        // The view window is reached in two steps: this global holds the address of the camera
        // record, and the two sizes lie inside that record.
        sim::poke<HostAddress>(renderingCamera, renderCamera);
        sim::poke<float>(renderCamera + rwCameraViewWindow, 0.5f);
        sim::poke<float>(renderCamera + rwCameraViewWindow + 4, 0.375f);
        // At (0, 0, 1), looking along +y with +x to the right and +z up.
        setCamera({0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1});
        // Options the game had before a shot: the plug-in must put them back.
        sim::poke<HostAddress>(lineOfSightIgnored, 0x1234);
        for (const HostAddress option : lineOfSightOptions) sim::poke<std::uint8_t>(option, 0);

        // Reads `player` at each call, so a test can take the character away or bring it back at
        // any time. The skill below works the same way.
        sim::registerRoutine<HostAddress(std::int32_t)>(findPlayerPed.address, [this](std::int32_t) { return player; });
        sim::registerRoutine<std::int8_t(HostAddress, std::int32_t)>(pedWeaponSkill.address,
                                                                     [this](HostAddress, std::int32_t) { return skill; });
        sim::registerRoutine<HostAddress(std::int32_t, std::int8_t)>(
            weaponInfo.address, [](std::int32_t type, std::int8_t level) { return weaponInfoRecord(type, level); });
        sim::registerRoutine<bool(const Vec3*, const Vec3*, GameCollisionPoint*, HostAddress*, bool, bool, bool, bool,
                                  bool, bool, bool, bool)>(
            worldLineOfSight.address,
            [this](const Vec3* from, const Vec3* to, GameCollisionPoint* hit, HostAddress* entity, bool, bool, bool,
                   bool, bool, bool, bool, bool) {
                // Checked inside the routine, the only moment at which the plug-in's temporary
                // options can be seen. The check expects `ped` as the shooter, whatever `player`
                // holds.
                expectShotOptions(ped);
                // Counted before the search, so tests that hit nothing are included.
                ++lineOfSightTests;
                return trace(*from, *to, hit, entity);
            });
        sim::registerRoutine<bool(HostAddress, HostAddress, std::int32_t, float, float, float, std::uint32_t, bool, float,
                                  bool)>(createExplosion.address,
                                         [this](HostAddress, HostAddress creator, std::int32_t type, float x, float y,
                                                float z, std::uint32_t, bool, float, bool) {
                                             // Recorded and reported as a success; nothing in this
                                             // world is damaged or moved by it.
                                             explosions.push_back({creator, {x, y, z}, type});
                                             return true;
                                         });
        sim::registerRoutine<bool(const Vec3*, const Vec3*, GameCollisionPoint*, HostAddress*, std::int32_t, HostAddress,
                                  bool, bool, bool, bool, bool, bool, bool)>(
            bulletHitTest.address,
            [this](const Vec3* from, const Vec3* to, GameCollisionPoint* hit, HostAddress* entity, std::int32_t type,
                   HostAddress shooter, bool buildings, bool vehicles, bool peds, bool objects, bool dummies,
                   bool seeThrough, bool ignoreCamera) {
                expectShotOptions(ped);
                // The arguments are only recorded. The walls are searched in the same way whatever
                // the flags say, so a test checks the flags themselves and not their effect.
                hitTests.push_back({type, shooter, {buildings, vehicles, peds, objects, dummies, seeThrough, ignoreCamera}});
                return trace(*from, *to, hit, entity);
            });
        sim::registerRoutine<bool(HostAddress*, GameCollisionPoint*, std::int32_t, const Vec3*, const Vec3*)>(
            bulletHitOccupant.address, [this](HostAddress* entity, GameCollisionPoint*, std::int32_t, const Vec3*,
                                              const Vec3*) {
                // The answer is always no, so the entity from the hit test stays the victim; the
                // list shows which entities were asked about.
                occupantChecks.push_back(*entity);
                return false;
            });
        sim::registerRoutine<void(HostAddress, HostAddress, HostAddress, const Vec3*, const Vec3*, GameCollisionPoint*,
                                  std::int32_t)>(
            bulletImpact.address, [this](HostAddress slot, HostAddress shooter, HostAddress victim, const Vec3* from,
                                         const Vec3* to, GameCollisionPoint*, std::int32_t incremental) {
                bullets.push_back({slot, shooter, victim, *from, *to, incremental, firstPersonShooter});
            });
        sim::registerRoutine<void(std::uint16_t, float)>(incrementStat.address,
                                                         [this](std::uint16_t stat, float) { stats.push_back(stat); });
    }

    // The weapon-info record of a type and skill level: (type * 4 + level) * 0x40 from the base.
    static HostAddress weaponInfoRecord(std::int32_t type, std::int8_t level) {
        // A level outside 0 to 3 would land in another type's records: type 2 with level 4 has the
        // same index, 12, as type 3 with level 0. Valid input such as type 2, level 1 gives 9 *
        // 0x40 = 0x240 from the base, and the last record ends well inside the mapped region.
        if (type < 0 || type > 60 || level < 0 || level > 3) return 0;
        return weaponInfoBase + static_cast<HostAddress>((type * 4 + level) * 0x40);
    }

    // Writes the vectors as given; the caller has to pass unit axes at right angles to each other.
    void setCamera(Vec3 position, Vec3 front, Vec3 right, Vec3 up) {
        pokeVec3(cameraPosition, position);
        pokeVec3(cameraFront, front);
        pokeVec3(cameraRight, right);
        pokeVec3(cameraUp, up);
    }
    static void pokeVec3(HostAddress at, Vec3 v) {
        sim::poke<float>(at, v.x);
        sim::poke<float>(at + 4, v.y);
        sim::poke<float>(at + 8, v.z);
    }
    static Vec3 peekVec3(HostAddress at) {
        return {sim::peek<float>(at), sim::peek<float>(at + 4), sim::peek<float>(at + 8)};
    }

    // During a test of the plug-in the game's options name the shooter and include everything.
    static void expectShotOptions(HostAddress shooter) {
        EXPECT_EQ(sim::peek<HostAddress>(lineOfSightIgnored), shooter);
        for (const HostAddress option : lineOfSightOptions) EXPECT_EQ(sim::peek<std::uint8_t>(option), 1);
    }
    // Outside the tests the game's own options are back.
    static void expectGameOptions() {
        // 0x1234 and the zeros are the values written by the constructor, so this holds only if a
        // test has not changed them itself.
        EXPECT_EQ(sim::peek<HostAddress>(lineOfSightIgnored), 0x1234u);
        for (const HostAddress option : lineOfSightOptions) EXPECT_EQ(sim::peek<std::uint8_t>(option), 0);
    }

    // The nearest wall the segment from..to crosses.
    bool trace(Vec3 from, Vec3 to, GameCollisionPoint* hit, HostAddress* entity) const {
        std::optional<float> nearest;
        const Wall* struck = nullptr;
        for (const Wall& wall : walls) {
            // `a` and `b` tell on which side of the plane the ends lie and how far off. From y = 0
            // to y = 40 with a wall at 10 they are -10 and 30, so t = -10 / -40 = 0.25 and the hit
            // is at y = 10.
            const float a = dot(from, wall.normal) - wall.offset;
            const float b = dot(to, wall.normal) - wall.offset;
            // Ends on the same side do not cross. A point exactly on the plane counts with the
            // negative side, so a segment that leaves it towards the normal is a hit at t = 0, and
            // one that leaves the other way is a miss.
            if ((a > 0) == (b > 0) || a == b) continue;
            const float t = a / (a - b);
            // Of two walls at the same distance the one added first is kept.
            if (!nearest || t < *nearest) {
                nearest = t;
                struck = &wall;
            }
        }
        // On a miss neither `hit` nor `entity` is written; the caller keeps what it had there.
        if (!nearest) return false;
        hit->point = from + (to - from) * *nearest;
        hit->normal = struck->normal;
        *entity = struck->entity;
        return true;
    }

    HostAddress player = ped;
    std::int8_t skill = 1;
    std::vector<Wall> walls;
    std::vector<Explosion> explosions;
    std::vector<std::uint16_t> stats;
    std::vector<HostAddress> occupantChecks;
    // What each bullet hit test was given beyond its line: the weapon type, the shooter and the
    // seven flags (buildings, vehicles, characters, objects, dummies, see-through, camera-ignore).
    struct HitTestCall {
        std::int32_t weaponType;
        HostAddress shooter;
        // Filled by position from the routine's arguments, so the order must stay the same in both
        // places.
        std::array<bool, 7> flags;
    };
    std::vector<HitTestCall> hitTests;
    std::vector<BulletImpactCall> bullets;
    int lineOfSightTests = 0;
};

// Compares each axis on its own. The default tolerance absorbs float rounding at the small
// coordinates of these tests; larger ones need a wider value.
inline void expectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace trevik::test
