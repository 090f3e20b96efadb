// The plug-in's own HK69 grenades in flight and the surface impacts of its bullets.

#include <gtest/gtest.h>

#include "game/game_interface.h"
#include "sim/platform/sim_memory.h"
#include "weapons/hk69_projectiles.h"
#include "weapons/shot_world.h"

namespace trevik {
namespace {

using test::expectNear;
using test::ShotWorld;
using test::Wall;

// The grenades, the impacts and the projectile clock are globals, so each test has to begin by
// wiping what the one before it left. `world` is constructed before SetUp runs, which gives the
// first update its memory and routines.
class Hk69Flight : public testing::Test {
protected:
    // Also called in the middle of a test to start a table case afresh, so it must work on a world
    // that is already in use.
    void SetUp() override {
        clearHk69Projectiles();
        clearSurfaceImpacts();
        projectileOwner = 0;
        projectileOwnerByte = 0;
        projectileClockMs = 0;
        sim::poke<std::uint32_t>(gameClockMs, 50000);
        updateProjectiles();  // the first step meets the character and starts from an empty world
    }
    // One frame of `ms` milliseconds of the game clock.
    void frame(std::uint32_t ms) {
        // Only the game's clock is moved; updateProjectiles works out the elapsed time from the
        // clock value it remembers.
        sim::poke<std::uint32_t>(gameClockMs, sim::peek<std::uint32_t>(gameClockMs) + ms);
        updateProjectiles();
    }
    static int flying() {
        int count = 0;
        // A slot is free when its remaining life is 0, so counting the others gives the grenades
        // in flight.
        for (const Hk69Projectile& p : projectiles) count += p.lifeMs != 0;
        return count;
    }

    ShotWorld world;
    const Vec3 eye{0.0f, 0.0f, 2.0f};
};

TEST_F(Hk69Flight, LaunchesFromTheMuzzleAndFliesInStepsOfAtMost16Ms) {
    ASSERT_TRUE(launchHk69Grenade(ShotWorld::ped, eye, eye + Vec3{0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(world.stats, std::vector<std::uint16_t>{statGrenadesFired});
    // A reference, so the checks after the frame see the moved grenade. The array was just
    // cleared, which puts the first launch in slot 0.
    const Hk69Projectile& grenade = projectiles[0];
    // Along the aim, 0.15 to its right (+x when looking along +y) and 0.12 below the eye.
    const Vec3 start{0.15f, 0.65f, 1.88f};
    expectNear(grenade.position, start);
    expectNear(grenade.velocity, {0.0f, 52.0f, 0.0f});
    EXPECT_EQ(grenade.lifeMs, 4500);

    // The launch makes a line-of-sight test of its own, so only the difference belongs to the
    // flight.
    const int testsBefore = world.lineOfSightTests;
    frame(33);
    EXPECT_EQ(world.lineOfSightTests - testsBefore, 3);  // 16, 16 and 1 ms
    EXPECT_EQ(grenade.lifeMs, 4500 - 33);
    const float t = 0.033f;
    // With a fall of 17 per second squared the drop is 17 / 2 * t * t, about 0.009 after 33 ms.
    // Each step must include that half term: moving by the speed at the step's end alone would be
    // off by about 0.004, far beyond the tolerance of 0.0001.
    expectNear(grenade.position, start + Vec3{0.0f, 52.0f * t, -8.5f * t * t});
    expectNear(grenade.velocity, {0.0f, 52.0f, -17.0f * t});
}

TEST_F(Hk69Flight, StraightUpHasNoSideAndRisesForAbout3Seconds) {
    ASSERT_TRUE(launchHk69Grenade(ShotWorld::ped, eye, eye + Vec3{0.0f, 0.0f, 1.0f}));
    // Looking straight up, the 0.65 forward and the 0.12 down lie on one line and leave 0.53; the
    // sideways part drops out.
    expectNear(projectiles[0].position, eye + Vec3{0.0f, 0.0f, 0.53f});
    for (int i = 0; i < 30; ++i) frame(100);
    EXPECT_GT(projectiles[0].velocity.z, 0.0f);  // 3.0 s: still rising
    frame(100);
    EXPECT_LT(projectiles[0].velocity.z, 0.0f);  // 3.1 s: falling (52 / 17 = 3.06 s)
}

TEST_F(Hk69Flight, AHitExplodesThereAndAFlightWithoutOneVanishes) {
    world.walls.push_back({{0.0f, 1.0f, 0.0f}, 10.0f, ShotWorld::building});  // a wall across y = 10
    ASSERT_TRUE(launchHk69Grenade(ShotWorld::ped, eye, eye + Vec3{0.0f, 1.0f, 0.0f}));
    ASSERT_TRUE(launchHk69Grenade(ShotWorld::ped, eye, eye + Vec3{0.0f, -1.0f, 0.0f}));  // away from it
    // One second is ample: at 52 per second the wall is reached in about 0.18 s.
    for (int i = 0; i < 20; ++i) frame(50);
    ASSERT_EQ(world.explosions.size(), 1u);
    EXPECT_EQ(projectiles[0].lifeMs, 0);
    EXPECT_EQ(world.explosions[0].creator, ShotWorld::ped);
    EXPECT_NEAR(world.explosions[0].at.y, 10.0f - 0.05f, 1e-3f);  // moved back along the path
    // The total of 5000 ms exceeds the 4500 ms of life, so the second grenade runs out of time.
    for (int i = 0; i < 80; ++i) frame(50);  // 5 s in all
    EXPECT_EQ(projectiles[1].lifeMs, 0);
    EXPECT_EQ(world.explosions.size(), 1u);  // the second vanished without an explosion
}

// The wall at y = 0.3 lies between the eye at 0 and the muzzle at 0.65. The launch therefore has
// to test the line from the eye to the muzzle, or the grenade would start behind the wall.
TEST_F(Hk69Flight, AMuzzleInsideAWallExplodesAtOnceAndStillCountsAsAShot) {
    world.walls.push_back({{0.0f, 1.0f, 0.0f}, 0.3f, ShotWorld::building});
    EXPECT_TRUE(launchHk69Grenade(ShotWorld::ped, eye, eye + Vec3{0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(world.explosions.size(), 1u);
    EXPECT_EQ(flying(), 0);
    EXPECT_EQ(world.stats, std::vector<std::uint16_t>{statGrenadesFired});
    // Even when the launch ends in an explosion, the game's line-of-sight options must be put
    // back.
    ShotWorld::expectGameOptions();
}

TEST_F(Hk69Flight, TwelveInFlightRefuseTheThirteenth) {
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(launchHk69Grenade(ShotWorld::ped, eye, eye + Vec3{0.0f, 1.0f, 0.0f}));
    // Forgets the twelve counted shots, so an empty list proves that the refused one was not
    // counted.
    world.stats.clear();
    EXPECT_FALSE(launchHk69Grenade(ShotWorld::ped, eye, eye + Vec3{0.0f, 1.0f, 0.0f}));
    EXPECT_TRUE(world.stats.empty());
    EXPECT_EQ(flying(), 12);
}

TEST_F(Hk69Flight, TheWorldStateDecidesWhetherGrenadesAndImpactsCarryOn) {
    struct Case {
        const char* what;
        void (*change)(ShotWorld&);
        std::uint32_t gapMs;
        bool kept;
        bool moved;
    };
    // `kept` tells whether the grenade and the impact survive the frame, `moved` whether the
    // grenade flew on, which is checked only if it was kept. The gap of 2001 ms lies just above
    // the two-second limit.
    const Case cases[] = {
        {"a normal frame", [](ShotWorld&) {}, 20, true, true},
        {"a pause holds them", [](ShotWorld&) { sim::poke<std::uint8_t>(firstPersonBlockingFlags[1], 1); }, 20, true,
         false},
        {"a cut-scene holds them", [](ShotWorld&) { sim::poke<std::uint8_t>(firstPersonBlockingFlags[2], 1); }, 20,
         true, false},
        {"a gap of over two seconds", [](ShotWorld&) {}, 2001, false, false},
        {"the character died", [](ShotWorld&) { sim::poke<float>(ShotWorld::ped + pedHealth, 0.0f); }, 20, false, false},
        {"the record holds another character",
         [](ShotWorld&) { sim::poke<std::uint8_t>(ShotWorld::ped + pedRecordByte2F, 7); }, 20, false, false},
        {"no player character", [](ShotWorld& w) { w.player = 0; }, 20, false, false},
        {"the game's blocking state", [](ShotWorld&) { sim::poke<std::uint8_t>(firstPersonBlockingFlags[0], 1); }, 20,
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        sim::poke<float>(ShotWorld::ped + pedHealth, 100.0f);
        sim::poke<std::uint8_t>(ShotWorld::ped + pedRecordByte2F, 0);
        for (const HostAddress flag : firstPersonBlockingFlags) sim::poke<std::uint8_t>(flag, 0);
        world.player = ShotWorld::ped;
        // SetUp's own update still saw the changes of the previous case, such as a missing player.
        // This second one meets the restored character, so the launch starts from a normal state.
        updateProjectiles();
        ASSERT_TRUE(launchHk69Grenade(ShotWorld::ped, eye, eye + Vec3{0.0f, 1.0f, 0.0f}));
        appendImpact({{1, 2, 3}, {0, 0, 1}, 100, 5, true, true});
        const Vec3 before = projectiles[0].position;
        c.change(world);
        frame(c.gapMs);
        EXPECT_EQ(flying(), c.kept ? 1 : 0);
        EXPECT_EQ(impactCount, c.kept ? 1u : 0u);
        EXPECT_EQ(impacts[0].active, c.kept);
        if (c.kept) {
            EXPECT_EQ(projectiles[0].position.y != before.y, c.moved);
        }
        // Grenades dropped with the world state vanish without going off.
        EXPECT_TRUE(world.explosions.empty());
    }
}

TEST(SurfaceImpacts, TheLast32RemainAndTheFortiethGoesToSlot7) {
    clearSurfaceImpacts();
    for (std::uint32_t i = 1; i <= 40; ++i)
        appendImpact({{static_cast<float>(i), 0, 0}, {0, 0, 1}, 1000 + i, i, true, true});
    // The count is not capped at 32; it runs on and gives the slot as (n - 1) % 32. The fortieth
    // goes to 39 % 32 = 7, over the eighth, so slot 8 still holds the ninth.
    EXPECT_EQ(impactCount, 40u);
    EXPECT_EQ(impacts[7].seed, 40u);
    EXPECT_EQ(impacts[7].startMs, 1040u);
    EXPECT_EQ(impacts[7].position.x, 40.0f);
    EXPECT_TRUE(impacts[7].active);
    EXPECT_EQ(impacts[8].seed, 9u);  // the oldest still kept
    clearSurfaceImpacts();
    EXPECT_EQ(impactCount, 0u);
    EXPECT_FALSE(impacts[7].active);
}

}  // namespace
}  // namespace trevik
