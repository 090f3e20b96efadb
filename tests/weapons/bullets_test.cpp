// Shots through the game's routines: range, line of sight, stock damage, the aim point of a spread
// offset and one bullet.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "common/settings.h"
#include "game/game_interface.h"
#include "session/frame_movement.h"
#include "sim/platform/sim_memory.h"
#include "weapons/bullets.h"
#include "weapons/shot_world.h"

namespace trevik {
namespace {

using test::expectNear;
using test::ShotWorld;

// The game's own type number, which picks the weapon info record. It is not the weapon index:
// applyStockDamage takes both, 0 and 31 for this weapon.
constexpr std::int32_t m4Type = 31;
// Address of the weapon slot at position 5 in the character's slot array, which the bullet tests
// hand to fireBullet.
constexpr HostAddress slot = ShotWorld::ped + pedWeaponSlots + 5 * weaponSlotSize;

// weaponRange reads the record for the type and skill and accepts the stored range only if it is
// above zero; NaN, 0 and -3 fall back to 90.
TEST(Bullets, RangeComesFromTheGameWeaponInfoAtTheCharactersSkill) {
    ShotWorld world;
    struct Case {
        std::int8_t skill;
        float stored;
        float expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case c : {Case{1, 70.0f, 70.0f}, Case{5, 55.0f, 55.0f}, Case{-2, 40.0f, 40.0f}, Case{2, nan, 90.0f},
                         Case{2, 0.0f, 90.0f}, Case{2, -3.0f, 90.0f}}) {
        SCOPED_TRACE(c.skill);
        world.skill = c.skill;
        // Skills outside 0 to 3 use the nearest level, so 5 reads record 3 and -2 reads record 0.
        // The value has to be planted in that same record.
        const std::int8_t level = std::clamp<std::int8_t>(c.skill, 0, 3);
        sim::poke<float>(ShotWorld::weaponInfoRecord(m4Type, level) + weaponInfoRange, c.stored);
        EXPECT_EQ(weaponRange(ShotWorld::ped, m4Type), c.expected);
    }
    // No record, or one the game has not mapped: the default, and nothing is read.
    EXPECT_EQ(weaponRange(ShotWorld::ped, 99), 90.0f);
    // From here a plain read of the record would fault, so weaponRange has to find out whether the
    // memory is readable before it touches it.
    sim::setProtection(ShotWorld::weaponInfoBase, 0x10000, PAGE_NOACCESS);
    EXPECT_EQ(weaponRange(ShotWorld::ped, m4Type), 90.0f);
}

TEST(Bullets, LineOfSightStopsShortOfTheHitAndPutsTheGameOptionsBack) {
    ShotWorld world;
    // A plane across the line at y = 10. The first line runs to y = 20 and crosses it; the second
    // ends at y = 5 and does not.
    world.walls.push_back({{0.0f, 1.0f, 0.0f}, 10.0f, ShotWorld::building});
    const LineOfSight hit = lineOfSight({0, 0, 1}, {0, 20, 1}, ShotWorld::ped);
    EXPECT_TRUE(hit.hit);
    // The point is drawn back 0.05 from the wall towards the start, which keeps it in front of the
    // surface.
    expectNear(hit.point, {0.0f, 9.95f, 1.0f});
    ShotWorld::expectGameOptions();
    const LineOfSight miss = lineOfSight({0, 0, 1}, {0, 5, 1}, ShotWorld::ped);
    EXPECT_FALSE(miss.hit);
    EXPECT_EQ(world.lineOfSightTests, 2);
}

TEST(Bullets, StockDamageIsWrittenForTheMaskedSkillsAndPutBack) {
    ShotWorld world;
    for (std::int8_t level = 0; level < 4; ++level)
        sim::poke<std::int16_t>(ShotWorld::weaponInfoRecord(m4Type, level) + weaponInfoDamage, 17);
    const auto damageAt = [](std::int8_t level) {
        return sim::peek<std::int16_t>(ShotWorld::weaponInfoRecord(m4Type, level) + weaponInfoDamage);
    };

    // This setting is global, so the last line of the test puts the defaults back for the tests
    // that follow. Use no assertion that returns early in between.
    settings.stockDamage = true;
    StockDamageSaveList list;
    applyStockDamage(list, 0, m4Type);
    // One saved entry per level in the weapon's mask: 0, 1 and 2 go from 17 to 30.
    EXPECT_EQ(list.count, 3u);
    EXPECT_EQ(damageAt(0), 30);
    EXPECT_EQ(damageAt(2), 30);
    EXPECT_EQ(damageAt(3), 17);  // not in the M4A1's mask
    // The game changed one value during the shot: that one is the game's and stays.
    sim::poke<std::int16_t>(ShotWorld::weaponInfoRecord(m4Type, 1) + weaponInfoDamage, 44);
    // Restoring compares each record with the value that was written. Levels 0 and 2 still hold 30
    // and go back to 17; level 1 holds 44 and is left. The list ends up empty, ready for the next
    // shot.
    restoreStockDamage(list);
    EXPECT_EQ(list.count, 0u);
    EXPECT_EQ(damageAt(0), 17);
    EXPECT_EQ(damageAt(1), 44);
    EXPECT_EQ(damageAt(2), 17);

    // A record that cannot be written is skipped without a fault; the others still get the value.
    sim::setProtection(ShotWorld::weaponInfoBase, 0x1000, PAGE_READONLY);  // types 0..15
    const std::int32_t deagleType = 24;
    {
        // Type 24 lies outside the protected page, so its damage is written here and put back when
        // the inner scope closes.
        const ScopedStockDamage scoped(6, deagleType);
        EXPECT_EQ(sim::peek<std::int16_t>(ShotWorld::weaponInfoRecord(deagleType, 1) + weaponInfoDamage), 140);
    }
    EXPECT_EQ(sim::peek<std::int16_t>(ShotWorld::weaponInfoRecord(deagleType, 1) + weaponInfoDamage), 0);
    {
        // Weapon index 0 would write 30 to this record. The page refuses it, so both the
        // constructor and the destructor must pass it by.
        const ScopedStockDamage readOnly(0, 2);
        EXPECT_EQ(sim::peek<std::int16_t>(ShotWorld::weaponInfoRecord(2, 0) + weaponInfoDamage), 0);
    }

    settings.stockDamage = false;
    // With the setting off nothing is written or saved, so a later restore would have nothing to
    // do.
    applyStockDamage(list, 0, m4Type);
    EXPECT_EQ(list.count, 0u);
    EXPECT_EQ(damageAt(0), 17);
    settings = defaultSettings;
}

TEST(Bullets, AnOffsetTurnsTheShotThroughTheViewSlopes) {
    ShotWorld world;  // camera at (0, 0, 1) looking along +y; right +x, up +z; slopes 0.5 and 0.375
    const Vec3 eye{0, 0, 1};
    const Vec3 straight{0, 90, 1};
    // 1920 x 1080 with the atlas HUD: scale 1. Ten pixels right is 2 * 10 / 1920 * 0.5 of the front.
    const Vec3 right = aimOffsetInViewport(eye, straight, 10.0f, 0.0f, 1.0f, true, 1920.0f, 1080.0f);
    // Sideways slope: 20 / 1920 * 0.5, about 0.0052 per unit forward. Normalizing and then
    // multiplying by 90 keeps the shot's length, so the aim point moves about 0.47 to the right.
    const Vec3 direction = normalized({2.0f * 10.0f / 1920.0f * 0.5f, 1.0f, 0.0f});
    expectNear(right, eye + direction * 90.0f, 1e-3f);
    // Down is against the camera's up; the plain HUD scale is at least 0.62 (here 480 / 1080 < 0.62).
    const Vec3 down = aimOffsetInViewport(eye, straight, 0.0f, 10.0f, 2.0f, false, 640.0f, 480.0f);
    // Scale 2 times the HUD's 0.62 turns 10 pixels into 12.4, and 24.8 / 480 * 0.375 gives a
    // downward slope of about 0.0194.
    const Vec3 downDirection = normalized({0.0f, 1.0f, -2.0f * 10.0f * 2.0f * 0.62f / 480.0f * 0.375f});
    expectNear(down, eye + downDirection * 90.0f, 1e-3f);
    // The atlas HUD on a narrow screen is limited by the width: 1000 / 1250 = 0.8 < 1080 / 1080.
    const Vec3 narrow = aimOffsetInViewport(eye, straight, 10.0f, 0.0f, 1.0f, true, 1000.0f, 1080.0f);
    expectNear(narrow, eye + normalized({2.0f * 10.0f * 0.8f / 1000.0f * 0.5f, 1.0f, 0.0f}) * 90.0f, 1e-3f);

    // Everything that cannot give a sensible direction leaves the shot straight.
    expectNear(aimOffsetInViewport(eye, straight, 0.0f, 0.0f, 1.0f, true, 1920.0f, 1080.0f), straight);
    // Start and end coincide, so there is no direction to turn and the end point comes back as
    // given.
    expectNear(aimOffsetInViewport(eye, eye, 10.0f, 0.0f, 1.0f, true, 1920.0f, 1080.0f), eye);
    expectNear(aimOffsetInViewport(eye, straight, 10.0f, 0.0f, 1.0f, true, 0.0f, 0.0f), straight);
    sim::poke<float>(ShotWorld::renderCamera + rwCameraViewWindow, std::numeric_limits<float>::infinity());
    expectNear(aimOffsetInViewport(eye, straight, 10.0f, 0.0f, 1.0f, true, 1920.0f, 1080.0f), straight);
    // Comes after the infinite view window on purpose: once the pointer is replaced, values in the
    // old camera no longer count. The address has to be checked before anything is read through
    // it.
    sim::poke<HostAddress>(renderingCamera, 0x05000000);  // a camera pointer to nothing
    expectNear(aimOffsetInViewport(eye, straight, 10.0f, 0.0f, 1.0f, true, 1920.0f, 1080.0f), straight);
}

TEST(Bullets, ABulletHitsThroughTheGameAndReportsSurfacesThatKeepMarks) {
    constexpr HostAddress object = ShotWorld::building + 0x100;
    constexpr HostAddress stale = 0x06000000;  // an entity the game has freed
    struct Case {
        const char* what;
        Vec3 wallNormal;
        HostAddress entity;
        std::uint8_t type;
        std::uint8_t flags;
        bool hit;
        bool surface;
    };
    const Case cases[] = {
        {"a building facing the shooter", {0, -1, 0}, ShotWorld::building, 1, 0, true, true},
        {"a building whose normal faces away", {0, 1, 0}, ShotWorld::building, 1, 0, true, true},
        {"a marked object", {0, -1, 0}, object, 4, 0x4, true, true},
        {"a marked dummy", {0, -1, 0}, object, 5, 0x4, true, true},
        {"an unmarked object", {0, -1, 0}, object, 4, 0, true, false},
        {"a vehicle", {0, -1, 0}, object, 2, 0x4, true, false},
        {"a short game normal", {0, -0.4f, 0}, ShotWorld::building, 1, 0, true, false},
        {"a long game normal", {0, -1.6f, 0}, ShotWorld::building, 1, 0, true, false},
        {"an entity that is gone", {0, -1, 0}, stale, 1, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShotWorld world;
        sim::poke<std::int32_t>(slot + slotWeaponType, m4Type);
        if (c.entity != stale) {
            sim::poke<std::uint8_t>(c.entity + entityType, static_cast<std::uint8_t>(0xF0 | c.type));
            sim::poke<std::uint8_t>(c.entity + entityFlags, c.flags);
        }
        const float offset = c.wallNormal.y < 0 ? -10.0f * std::fabs(c.wallNormal.y) : 10.0f * c.wallNormal.y;
        world.walls.push_back({c.wallNormal, offset, c.entity});
        const BulletHit hit = fireBullet(slot, ShotWorld::ped, {0, 0, 1}, {0, 90, 1}, true, 5000, 7);
        ASSERT_EQ(world.bullets.size(), 1u);
        EXPECT_EQ(world.bullets[0].victim, c.entity);
        EXPECT_EQ(world.bullets[0].shooterSeenByTraceFilter, ShotWorld::ped);
        EXPECT_EQ(world.bullets[0].incremental, 1);
        EXPECT_EQ(firstPersonShooter, 0u);
        EXPECT_EQ(world.occupantChecks, std::vector<HostAddress>{c.entity});
        // The game's own first-person shot's arguments: weapon type, shooter, everything solid,
        // neither see-through nor camera-ignore.
        ASSERT_EQ(world.hitTests.size(), 1u);
        EXPECT_EQ(world.hitTests[0].weaponType, m4Type);
        EXPECT_EQ(world.hitTests[0].shooter, ShotWorld::ped);
        EXPECT_EQ(world.hitTests[0].flags, (std::array<bool, 7>{true, true, true, true, true, false, false}));
        ShotWorld::expectGameOptions();
        EXPECT_EQ(hit.hit, c.hit);
        EXPECT_EQ(hit.surface, c.surface);
        if (c.hit) {
            expectNear(hit.position, {0, 10, 1});
            expectNear(hit.normal, {0, -1, 0});  // unit length, towards the shooter
            EXPECT_EQ(hit.timeMs, 5000u);
            EXPECT_EQ(hit.seed, 7u);
        } else {
            EXPECT_EQ(hit.timeMs, 0u);
        }
    }
}

TEST(Bullets, AMissStillRunsTheGamesBulletRoutine) {
    ShotWorld world;
    // No walls are set up, so the line meets nothing. The game's routine still has to be called
    // once, with no victim, and without a victim no occupant check is made.
    const BulletHit hit = fireBullet(slot, ShotWorld::ped, {0, 0, 1}, {0, 90, 1}, false, 5000, 7);
    EXPECT_FALSE(hit.hit);
    ASSERT_EQ(world.bullets.size(), 1u);
    EXPECT_EQ(world.bullets[0].victim, 0u);
    EXPECT_EQ(world.bullets[0].incremental, 0);
    EXPECT_TRUE(world.occupantChecks.empty());
}

}  // namespace
}  // namespace trevik
