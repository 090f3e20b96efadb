#include "weapons/hk69_projectiles.h"

#include <algorithm>

#include "game/game_interface.h"
#include "weapons/bullets.h"

namespace trevik {

std::array<Hk69Projectile, hk69ProjectileCount> projectiles{};
std::array<SurfaceImpactFx, surfaceImpactCount> impacts{};
std::uint32_t impactCount = 0;
std::uint32_t projectileClockMs = 0;
HostAddress projectileOwner = 0;
std::uint8_t projectileOwnerByte = 0;

namespace {

constexpr std::uint32_t maxFrameGapMs = 2000;      // a longer gap (a load, a pause) ends every flight
constexpr std::int32_t simulationStepMs = 16;      // the world is tested once per step
constexpr std::int32_t flightLifeMs = 4500;
constexpr float launchSpeed = 52.0f;               // world units per second along the line of sight
constexpr float grenadeCameraShake = 0.15f;
constexpr std::int32_t grenadeExplosion = 0;       // the game's grenade explosion type

// The game's grenade explosion at `point`, caused by `creator`.
void explodeAt(HostAddress creator, Vec3 point) {
    createExplosion(0, creator, grenadeExplosion, point.x, point.y, point.z, 0, true, grenadeCameraShake, false);
}

void clearWorldEffects() {
    clearSurfaceImpacts();
    clearHk69Projectiles();
}

// Whether the grenades and impacts of the previous frame still belong to this world: the same
// living player character, no blocking game state, no long gap. Remembers the character seen.
bool worldCarriesOn(HostAddress ped, std::uint32_t dt) {
    if (ped == 0) {
        projectileOwner = 0;
        projectileOwnerByte = 0;
        return false;
    }
    const std::uint8_t identity = readHost<std::uint8_t>(ped + pedRecordByte2F);
    const bool sameCharacter = ped == projectileOwner && identity == projectileOwnerByte;
    projectileOwner = ped;
    projectileOwnerByte = identity;
    if (!sameCharacter) return false;
    if (!(readHost<float>(ped + pedHealth) > 0.0f) || readHost<std::uint8_t>(firstPersonBlockingFlags[0]) != 0)
        return false;
    return dt <= maxFrameGapMs;
}

// Moves one grenade through `dt` milliseconds of flight, in steps of at most 16 ms, each tested
// against the world; a hit explodes it there.
void fly(Hk69Projectile& grenade, HostAddress ped, std::uint32_t dt) {
    std::int32_t remaining = static_cast<std::int32_t>(std::min<std::uint32_t>(static_cast<std::uint32_t>(grenade.lifeMs), dt));
    while (remaining > 0) {
        const std::int32_t step = std::min(simulationStepMs, remaining);
        const float s = static_cast<float>(step) * 0.001f;
        const Vec3 next = grenade.position + grenade.velocity * s + Hk69Projectile::gravity * (s * 0.5f * s);
        const LineOfSight sight = lineOfSight(grenade.position, next, ped);
        if (sight.hit) {
            grenade.lifeMs = 0;
            explodeAt(ped, sight.point);
            return;
        }
        grenade.position = next;
        grenade.velocity = grenade.velocity + Hk69Projectile::gravity * s;
        grenade.lifeMs -= step;
        remaining -= step;
    }
}

}  // namespace

void updateProjectiles() {
    const std::uint32_t clock = readHost<std::uint32_t>(gameClockMs);
    const std::uint32_t dt = clock - projectileClockMs;  // wraps like the game's clock
    projectileClockMs = clock;
    const HostAddress ped = findPlayerPed(-1);
    if (!worldCarriesOn(ped, dt)) {
        clearWorldEffects();
        return;
    }
    // While the game is paused or in a cut-scene the grenades hang where they are.
    if (readHost<std::uint8_t>(firstPersonBlockingFlags[1]) != 0 || readHost<std::uint8_t>(firstPersonBlockingFlags[2]) != 0)
        return;
    for (Hk69Projectile& grenade : projectiles)
        if (grenade.lifeMs > 0) fly(grenade, ped, dt);
}

bool launchHk69Grenade(HostAddress shooter, Vec3 origin, Vec3 straightTarget) {
    const auto free = std::find_if(projectiles.begin(), projectiles.end(), [](const Hk69Projectile& p) { return p.lifeMs == 0; });
    if (free == projectiles.end()) return false;
    const Vec3 aim = normalized(straightTarget - origin);
    // The muzzle: along the line of sight, a little right of the aim (horizontally) and below the eye.
    const Vec3 side = normalized(Vec3{aim.y, -aim.x, 0.0f});
    const Vec3 start = origin + aim * 0.65f + side * 0.15f + Vec3{0.0f, 0.0f, -0.12f};
    const LineOfSight sight = lineOfSight(origin, start, shooter);
    if (sight.hit) {
        explodeAt(shooter, sight.point);  // the muzzle is inside a wall: it goes off at once
    } else {
        free->position = start;
        free->velocity = aim * launchSpeed;
        free->lifeMs = flightLifeMs;
    }
    incrementStat(statGrenadesFired, 1.0f);
    return true;
}

void appendImpact(const BulletHit& hit) {
    SurfaceImpactFx& slot = impacts[impactCount % surfaceImpactCount];
    ++impactCount;
    slot = {hit.position, hit.normal, hit.timeMs, hit.seed, hit.hit};
}

void clearSurfaceImpacts() {
    impacts.fill({});
    impactCount = 0;
}

void clearHk69Projectiles() { projectiles.fill({}); }

}  // namespace trevik
