// The firing step on the simulated game: trigger rules, intervals, dry fire, the cartridges in the
// game's record, the launchers, the bolt and pump clips and the shotgun's shell loop; and the
// deterministic spread, pellets and recoil.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/game_interface.h"
#include "sim/game_camera.h"
#include "sim/game_weapons.h"
#include "sim/game_world.h"
#include "weapons/firing.h"
#include "weapons/firing_scenario.h"

namespace trevik {
namespace {

using test::FiringScenario;
using Times = std::vector<std::uint64_t>;

// A script: runs of frames (16 ms unless given) with the fire control held or released.
struct FireRun {
    int frames;
    bool fire;
    std::uint32_t frameMs = 16;
};

TEST(FiringScenarios, ShotTimesFollowTheIntervalTheModeAndTheTrigger) {
    std::vector<FireRun> pulses;  // press one frame, release the next
    for (int i = 0; i < 30; ++i) pulses.insert(pulses.end(), {{1, true}, {1, false}});
    struct Case {
        const char* what;
        WeaponIndex weapon;
        std::int32_t fireMode;
        std::int32_t ammo;
        std::vector<FireRun> script;
        Times shots;
    };
    const Case cases[] = {
        // 75 ms at 60 Hz: each shot late by a few ms brings the next one forward by as much, so the
        // average spacing stays 75 ms (a shot 10 ms late, at 160, schedules the next at 225).
        {"M4A1 automatic held", m4a1Index, 1, 90, {{34, true}}, {0, 80, 160, 240, 304, 384, 464, 528}},
        {"M4A1 single shot needs a release", m4a1Index, 0, 90, {{32, true}, {6, false}, {6, true}}, {0, 608}},
        {"USAS12 automatic every 133 ms", usas12Index, 1, 40, {{36, true}}, {0, 144, 272, 400, 544}},
        {"USAS12 single every 433 ms", usas12Index, 0, 40, pulses, {0, 448, 896}},
        {"AK47 automatic every 100 ms", ak47Index, 1, 90, {{20, true}}, {0, 112, 208, 304}},
        // At 10 frames a second a shot is 25 or 49 ms late: the first carries 24 ms at most, the
        // second, more than 36 ms late, carries nothing.
        {"M4A1 automatic at 10 frames a second", m4a1Index, 1, 90, {{5, true, 100}}, {0, 100, 200, 300, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FiringScenario session(c.weapon, c.ammo, c.fireMode);
        for (const FireRun& run : c.script) session.hold(run.fire, run.frames, run.frameMs);
        EXPECT_EQ(session.shotTimes(), c.shots);
        const std::int32_t fired = static_cast<std::int32_t>(c.shots.size());
        EXPECT_EQ(weaponState.loaded, std::min(c.ammo, magazineCapacity[c.weapon]) - fired);
        EXPECT_EQ(session.game.total(), c.ammo - fired);
        EXPECT_EQ(weaponState.reserve, session.game.total() - weaponState.loaded);
        EXPECT_EQ(firingState.shotCounter, static_cast<std::uint32_t>(fired));
        if (c.script[0].frameMs == 100) {
            EXPECT_EQ(firingState.nextShotMs - firingState.lastShotMs, 75u);  // the last shot was 49 ms late
        }
    }
}

TEST(FiringScenarios, DryFireAfterTheLastCartridge) {
    {
        SCOPED_TRACE("M9: no click until the trigger is released and pressed again, then one");
        FiringScenario session(m9Index, 1, 0);
        session.hold(true, 20);
        session.hold(false, 2);
        session.hold(true, 20);
        EXPECT_EQ(session.soundNamesPlayed(), (std::vector<std::string>{"B92FFire_Shot.wav", "B92Fire_Dry.wav"}));
        EXPECT_EQ(session.timesOf("B92Fire_Dry.wav"), Times{22 * 16});
        EXPECT_EQ(weaponState.loaded, 0);
        EXPECT_EQ(session.game.clip(), 0);
        EXPECT_EQ(session.game.total(), 0);
        EXPECT_NE(firingState.lastDryFireMs, 0u);
    }
    {
        SCOPED_TRACE("M4A1: clicks once its interval has passed, while still held");
        FiringScenario session(m4a1Index, 1, 1);
        session.hold(true, 20);
        EXPECT_EQ(session.shotTimes(), Times{0});
        EXPECT_EQ(session.timesOf("CarbineFire_Dry.wav"), Times{80});
        // With no reserve the game's record shows an empty weapon, never a negative count.
        EXPECT_EQ(session.game.clip(), 0);
        EXPECT_EQ(session.game.total(), 0);
    }
    {
        SCOPED_TRACE("the click is as loud as the game's effects setting allows");
        FiringScenario session(p90Index, 0, 1);
        game::setSoundVolume(32);
        session.hold(true, 1);
        ASSERT_EQ(session.sounds.size(), 1u);
        EXPECT_EQ(session.sounds[0].volume, static_cast<std::int32_t>(0.5f * 0.30f * 256.0f + 0.5f));
    }
}

TEST(FiringScenarios, TheEmptyingShotHandsTheGameAReloadableRecord) {
    FiringScenario session(desertEagleIndex, 10, 0);  // 7 in the magazine, 3 in reserve
    for (int i = 0; i < 7; ++i) {
        session.hold(true, 14);
        session.hold(false, 1);
    }
    EXPECT_EQ(session.shotTimes().size(), 7u);
    EXPECT_EQ(weaponState.loaded, 0);
    EXPECT_EQ(weaponState.reserve, 3);
    EXPECT_TRUE(ammoDirty);
    EXPECT_EQ(session.game.total(), 3);
    EXPECT_GE(session.game.clip(), 0);
}

TEST(FiringScenarios, InfiniteAmmunitionCostsNothing) {
    FiringScenario session(m4a1Index, 90, 1);
    game::setInfiniteAmmo(true);
    session.hold(true, 20);
    EXPECT_EQ(session.shotTimes().size(), 5u);
    EXPECT_EQ(weaponState.loaded, 30);
    EXPECT_EQ(session.game.clip(), 30);
    EXPECT_EQ(session.game.total(), 90);
}

TEST(FiringScenarios, StockDamageHoldsForTheShotOnly) {
    const std::int32_t m4Type = gameWeaponTypes[m4a1Index];
    for (const bool stock : {true, false}) {
        SCOPED_TRACE(stock);
        FiringScenario session(m4a1Index, 90, 0);
        settings.stockDamage = stock;
        const HostAddress target = game::createCharacter({0.0f, 6.0f, 1.0f});
        (void)target;
        game::setCameraFollowsPlayer(false);
        game::setCameraMatrix({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.6f});
        std::int16_t before[4];
        for (int skill = 0; skill < 4; ++skill)
            before[skill] = readHost<std::int16_t>(game::weaponInfoRecord(m4Type, skill) + weaponInfoDamage);
        session.hold(true, 1);
        ASSERT_EQ(session.shotTimes().size(), 1u);
        ASSERT_EQ(game::bulletImpacts().size(), 1u);
        const std::int16_t skillOneDamage = before[1];
        EXPECT_EQ(game::bulletImpacts()[0].damage, stock ? 30 : skillOneDamage);
        for (int skill = 0; skill < 4; ++skill)
            EXPECT_EQ(readHost<std::int16_t>(game::weaponInfoRecord(m4Type, skill) + weaponInfoDamage), before[skill]);
    }
}

TEST(FiringScenarios, TheLawArmsOnOnePressAndFiresOnTheNext) {
    FiringScenario session(lawIndex, 1, 0);
    const std::uint16_t mode = game::cameraMode();
    session.hold(true, 50);  // arming takes 709 ms; holding on fires nothing
    EXPECT_EQ(session.clipsStarted, std::vector<const ActionClip*>{&lawArmClip});
    EXPECT_TRUE(weaponState.lawArmed);
    EXPECT_EQ(game::gameShotsFired(), 0u);
    session.hold(false, 1);
    session.hold(true, 1);
    EXPECT_EQ(game::gameShotsFired(), 1u);
    EXPECT_EQ(session.shotTimes().size(), 1u);
    EXPECT_EQ(weaponState.loaded, 0);
    EXPECT_FALSE(weaponState.lawArmed);
    EXPECT_EQ(session.game.clip(), 0);
    EXPECT_EQ(session.game.total(), 0);
    EXPECT_EQ(game::cameraMode(), mode);  // the rocket's camera mode was for the call only
}

TEST(FiringScenarios, AnHk69WithAllTwelveGrenadesInFlightFiresNothing) {
    FiringScenario session(hk69Index, 5, 0);
    session.hold(false, 1);  // the grenades' step has met the player
    for (Hk69Projectile& grenade : projectiles) grenade = {{0, 0, 100}, {0, 0, 0}, 4000};
    session.hold(true, 1);
    EXPECT_TRUE(session.shotTimes().empty());
    EXPECT_EQ(weaponState.loaded, 1);
    EXPECT_EQ(session.game.total(), 5);
    clearHk69Projectiles();
    session.hold(false, 1);
    session.hold(true, 1);
    EXPECT_EQ(session.shotTimes().size(), 1u);
    EXPECT_EQ(weaponState.loaded, 0);
    EXPECT_EQ(session.game.total(), 4);
    EXPECT_EQ(game::statistic(statGrenadesFired), 1.0f);
}

TEST(FiringScenarios, BoltAndPumpCycleAfterTheShot) {
    struct Case {
        WeaponIndex weapon;
        std::int32_t ammo;
        const ActionClip* cycle;
        double speed;
    };
    const Case cases[] = {
        {aw50Index, 10, &aw50FireClip, defaultSettings.aw50BoltAnimationSpeed},
        {aw50Index, 1, &aw50LastFireClip, 1.0},
        {m870Index, 10, &r870FireClip, 1.0},
        {m870Index, 1, &r870LastFireClip, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cycle->animation);
        FiringScenario session(c.weapon, c.ammo, 0);
        session.hold(true, 1);
        EXPECT_EQ(session.shotTimes().size(), 1u);
        ASSERT_EQ(weaponState.clip, c.cycle);
        EXPECT_DOUBLE_EQ(weaponState.speed, static_cast<double>(static_cast<float>(c.speed)));
    }
}

TEST(FiringScenarios, FireDuringTheShellLoopFinishesAfterTheCurrentShell) {
    FiringScenario session(m870Index, 12, 0);  // 6 in the magazine
    for (int i = 0; i < 3; ++i) {
        session.hold(true, 1);
        session.hold(false, 80);  // the pump cycle ends
    }
    ASSERT_EQ(weaponState.loaded, 3);
    startReload(nowMs());
    ASSERT_EQ(weaponState.clip, &r870ReloadStartClip);
    session.hold(false, 100);  // 1.6 s at speed 1.45: the start clip (2042 ms) has ended
    ASSERT_EQ(weaponState.clip, &r870ReloadLoopClip);
    session.hold(true, 1);
    EXPECT_TRUE(weaponState.stopReloadLoop);
    session.hold(false, 150);
    EXPECT_EQ(session.clipsStarted,
              (std::vector<const ActionClip*>{&r870FireClip, &r870FireClip, &r870FireClip, &r870ReloadStartClip,
                                              &r870ReloadLoopClip, &r870ReloadFinishClip}));
    EXPECT_TRUE(weaponState.idle());
    EXPECT_EQ(weaponState.loaded, 5);  // one shell at the start clip, one in the loop
    EXPECT_EQ(session.game.clip(), 5);
    EXPECT_EQ(session.game.total(), 9);
    EXPECT_EQ(session.shotTimes().size(), 3u);  // the press during the loop fired nothing
}

TEST(FiringScenarios, StaleOrRefusingGameRecordsNeverFault) {
    {
        SCOPED_TRACE("unreadable weapon info: the default range, the game's own damage, the shot");
        FiringScenario session(m4a1Index, 90, 0);
        for (int skill = 0; skill < 4; ++skill) game::makeWeaponInfoUnreadable(gameWeaponTypes[m4a1Index], skill);
        session.hold(true, 1);
        EXPECT_EQ(session.shotTimes().size(), 1u);
        EXPECT_EQ(session.game.total(), 89);
    }
    {
        SCOPED_TRACE("the slot changed type between frames: no shot, no cartridge");
        FiringScenario session(p90Index, 50, 1);
        writeHost<std::int32_t>(session.slot + slotWeaponType, gameWeaponTypes[mp5kIndex]);
        fireHeld = true;
        updateFiring(nowMs());
        EXPECT_TRUE(session.sounds.empty());
        EXPECT_EQ(session.game.total(), 50);
        EXPECT_EQ(firingState.shotCounter, 0u);
    }
    {
        SCOPED_TRACE("a LAW with the active camera above 2 fires nothing and costs nothing");
        FiringScenario session(lawIndex, 2, 0);
        weaponState.lawArmed = true;
        game::setActiveCamera(3);
        fireHeld = true;
        updateFiring(nowMs());
        EXPECT_EQ(game::gameShotsFired(), 0u);
        EXPECT_EQ(weaponState.loaded, 1);
        EXPECT_EQ(session.game.total(), 2);
        EXPECT_EQ(firingState.shotCounter, 0u);
    }
}

TEST(FiringScenarios, SpreadAndPelletsLandAroundTheCrosshair) {
    struct Case {
        const char* what;
        WeaponIndex weapon;
        std::int32_t fireMode;
        int heldFrames;       // fire held this long once
        int shots;
        std::size_t bullets;  // bullets the game processed
        bool firstStraight;   // the first bullet lands on the crosshair
        bool laterOffCentre;  // a later main bullet does not
    };
    const Case cases[] = {
        {"M4A1 automatic: the kick widens the spread", m4a1Index, 1, 11, 3, 3, true, true},
        {"AW50: no spread", aw50Index, 0, 1, 1, 1, true, false},
        {"SPAS15: a straight main shot and five pellets", spas15Index, 0, 1, 1, 6, true, false},
        {"USAS12 automatic: spread main shots, pellets around them", usas12Index, 1, 10, 2, 12, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FiringScenario session(c.weapon, 40, c.fireMode);
        session.useDevice(1920, 1080);
        game::setCameraFollowsPlayer(false);
        game::setCameraMatrix({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.6f});
        game::addWall({-50.0f, 20.0f, -50.0f}, {50.0f, 21.0f, 50.0f});
        session.hold(true, c.heldFrames);
        session.hold(false, 1);
        ASSERT_EQ(session.shotTimes().size(), static_cast<std::size_t>(c.shots));
        const auto& bullets = game::bulletImpacts();
        ASSERT_EQ(bullets.size(), c.bullets);
        EXPECT_EQ(impactCount, c.bullets);  // every bullet marked the wall
        const auto onCrosshair = [](Vec3 p) { return std::fabs(p.x) < 1e-3f && std::fabs(p.z - 1.6f) < 1e-3f; };
        EXPECT_EQ(onCrosshair(bullets.front().point), c.firstStraight);
        const std::size_t perShot = c.bullets / static_cast<std::size_t>(c.shots);
        EXPECT_EQ(onCrosshair(bullets[c.bullets - perShot].point), !c.laterOffCentre);
        for (const auto& bullet : bullets) {
            EXPECT_NEAR(bullet.point.y, 20.0f, 1e-3f);
            EXPECT_LT(std::hypot(bullet.point.x, bullet.point.z - 1.6f), 2.0f);  // a few degrees at most
        }
        // The pellets are seeded one after another from the shot counter before the shot.
        if (perShot == 6) {
            EXPECT_EQ(impacts[5].seed, 5u);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Spread, pellets and recoil.

TEST(Recoil, HeatKickAndDirectionFollowTheShots) {
    FiringState state;
    updateRecoil(state, 1000);
    EXPECT_TRUE(state.recoilActive);
    EXPECT_EQ(state.recoilKick, 0.0f);
    state.recoilHeat = 0.28f;
    state.recoilShotMs = 1000;
    state.recoilTargetX = 1.0f;
    updateRecoil(state, 1100);  // within 115 ms of the shot the heat holds
    EXPECT_FLOAT_EQ(state.recoilHeat, 0.28f);
    EXPECT_NEAR(state.recoilKick, 0.28f * (1.0f - std::exp(-0.1f / 0.09f)), 1e-6f);
    EXPECT_NEAR(state.recoilX, 1.0f - std::exp(-0.1f / 0.075f), 1e-6f);
    updateRecoil(state, 1200);  // 85 ms of decay at 1.45 per second
    EXPECT_NEAR(state.recoilHeat, 0.28f - 0.085f * 1.45f, 1e-6f);
    updateRecoil(state, 3000);  // cold: everything settles to exactly 0
    EXPECT_EQ(state.recoilHeat, 0.0f);
    EXPECT_EQ(state.recoilKick, 0.0f);
    EXPECT_EQ(state.recoilX, 0.0f);
    EXPECT_EQ(state.recoilTargetX, 0.0f);
}

TEST(Recoil, SpreadAndPelletsAreFunctionsOfTheShotCounter) {
    FiringState state;
    state.recoilKick = 0.001f;  // below 0.002: no spread at all
    EXPECT_EQ(spreadOffset(state, 5).x, 0.0f);
    state.recoilKick = 0.5f;
    state.recoilX = 0.4f;
    const AimOffset a = spreadOffset(state, 5);
    const AimOffset b = spreadOffset(state, 5);
    EXPECT_EQ(a.x, b.x);
    EXPECT_NE(a.x, spreadOffset(state, 6).x);
    // Inside the ellipse of radii (14 + 30k - |k x| 2.2k) r and (12 + 25k) r, r <= 0.96 k.
    const float rx = (14.0f + 15.0f) - 0.2f * 1.1f;
    const float ry = 12.0f + 12.5f;
    for (std::uint32_t shot = 0; shot < 200; ++shot) {
        const AimOffset o = spreadOffset(state, shot);
        EXPECT_LE((o.x / rx) * (o.x / rx) + (o.y / ry) * (o.y / ry), 0.48f * 0.48f + 1e-4f);
    }
    // Pellet j of shot 0 at kick 0: angle j * 2 pi / 5 + (h >> 24) / 1000, h = -j * 0x7A143589.
    FiringState cold;
    for (std::uint32_t j = 1; j <= shotgunPellets; ++j) {
        const std::uint32_t h = 0u - j * 0x7A143589u;
        const float angle = static_cast<float>(j) * 1.2566370614f + static_cast<float>(h >> 24) * 0.001f;
        const float rho = 0.48f + static_cast<float>((h ^ (h >> 13)) & 0xFFu) * 0.0018f;
        const AimOffset pellet = pelletOffset(cold, 0, j, {1.0f, 2.0f});
        EXPECT_FLOAT_EQ(pellet.x, rho * 14.0f * std::cos(angle) + 1.0f);
        EXPECT_FLOAT_EQ(pellet.y, rho * 12.0f * std::sin(angle) + 2.0f);
    }
}

TEST(Recoil, WhichWeaponsSpreadAndTheirIntervals) {
    for (WeaponIndex w = 0; w < grenadeIndex; ++w) {
        const bool sniper = w == aw50Index || w == psg1Index;
        const bool pumpOrSemi = w == spas15Index || w == m870Index;
        EXPECT_EQ(weaponSpreads(w, 1), !sniper && !pumpOrSemi) << w;
    }
    EXPECT_FALSE(weaponSpreads(usas12Index, 0));
    EXPECT_EQ(shotInterval(usas12Index, 1), 133u);
    EXPECT_EQ(shotInterval(usas12Index, 0), 433u);
    EXPECT_EQ(shotInterval(m4a1Index, 1), 75u);
}

}  // namespace
}  // namespace trevik
