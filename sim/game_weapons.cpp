#include "sim/game_weapons.h"

#include <algorithm>
#include <map>
#include <utility>

#include "game/game_interface.h"
#include "sim/game_character.h"
#include "sim/game_code.h"
#include "sim/game_image.h"
#include "sim/game_log.h"
#include "sim/game_platform.h"
#include "sim/game_world.h"

namespace trevik::game {
namespace {

// Also the upper bound of the melee range in fire, which takes types 1 to 15 as melee.
constexpr std::int32_t grenadeType = 16;
constexpr std::int32_t rocketLauncherType = 35;
constexpr std::int32_t heatSeekerType = 36;
constexpr std::int32_t firstSkillType = 22;  // types 22..32 have a record per skill level
constexpr std::int32_t lastSkillType = 32;
// At 50 steps a second this is 15 units a second; the rocket's 0.8 makes 40.
constexpr float grenadeThrowSpeed = 0.3f;   // units per 20 ms step
constexpr float rocketSpeed = 0.8f;

// The game's standard weapon data: range, damage per hit, clip size, flags.
struct WeaponData {
    std::int32_t type;
    float range;
    std::uint16_t damage;    // CWeaponInfo's m_nDamage and m_nAmmoClip are unsigned shorts
    std::uint16_t clipSize;
    std::uint32_t flags;
};

// A type without a row here gets no record, so its lookup returns 0 and its hits cost no health.
// Types 22 to 32 get the same values at each skill level.
constexpr WeaponData weaponData[] = {
    {4, 1.6f, 8, 1, 0},         // knife
    {16, 35.0f, 75, 1, 0x100},  // grenade (thrown)
    {22, 35.0f, 25, 17, weaponInfoAimWithArm},
    {23, 35.0f, 40, 17, weaponInfoAimWithArm},
    {24, 35.0f, 70, 7, weaponInfoAimWithArm},
    {25, 40.0f, 10, 1, 0},
    {26, 40.0f, 10, 2, weaponInfoAimWithArm},
    {27, 40.0f, 15, 7, 0},
    {28, 35.0f, 20, 50, weaponInfoAimWithArm},
    {29, 45.0f, 25, 30, 0},
    {30, 70.0f, 30, 30, 0},
    {31, 90.0f, 30, 50, 0},
    {32, 35.0f, 20, 50, weaponInfoAimWithArm},
    {33, 100.0f, 75, 1, 0},
    {34, 100.0f, 125, 1, 0},
    {35, 55.0f, 75, 1, weaponInfoHeavy},
    {36, 55.0f, 75, 1, weaponInfoHeavy},
    {37, 5.1f, 25, 500, weaponInfoHeavy},
    {38, 75.0f, 140, 500, weaponInfoHeavy},
};

// State kept outside host memory. resetWeapons puts all of it back to these defaults, the observer
// included, but leaves the host's infinite-ammunition flag as it is.
struct Weapons {
    std::map<std::pair<std::int32_t, std::int32_t>, HostAddress> infos;  // (type, skill) -> record; 0 = none
    float completion = 0.0f;
    std::map<std::uint16_t, float> statistics;
    std::vector<BulletImpactRecord> impacts;
    std::vector<BulletTrace> traces;
    std::uint32_t shotsFired = 0;
    void (*fireObserver)(HostAddress slot, HostAddress shooter, bool byGame) = nullptr;
    // Handed to the observer as byGame. It stays as last set, so the firing code has to clear it
    // after its calls.
    bool gameFiring = false;
};

Weapons& weapons() {
    static Weapons instance;
    return instance;
}

// Folds the skill levels of single-record types onto key 1, so that any level finds the record:
// type 16 at skill 3 becomes (16, 1), while type 30 at skill 3 stays (30, 3).
std::int32_t skillKey(std::int32_t weaponType, std::int32_t skill) {
    return weaponType >= firstSkillType && weaponType <= lastSkillType ? skill : 1;
}

HostAddress makeInfo(const WeaponData& data) {
    const HostAddress info = allocateRecord(weaponInfoSize);
    writeHost<float>(info + weaponInfoRange, data.range);
    writeHost<std::int32_t>(info + weaponInfoSlot, static_cast<std::int32_t>(slotNumberOfType(data.type)));
    writeHost<std::uint32_t>(info + weaponInfoFlags, data.flags);
    writeHost<std::uint16_t>(info + weaponInfoClipSize, data.clipSize);
    writeHost<std::uint16_t>(info + weaponInfoDamage, data.damage);
    return info;
}

// The game's thrown grenade leaves along the character's own facing, a little upwards: not along
// the first-person view, which is what the plug-in corrects.
void throwGrenade(HostAddress shooter, Vec3 origin) {
    const HostAddress matrix = readHost<HostAddress>(shooter + pedMatrix);
    // Without a matrix the character is taken to face along +y. Adding 0.4 upwards and normalizing
    // keeps the speed at 0.3: a facing of (0, 1, 0) gives a velocity of about (0, 0.279, 0.111).
    const Vec3 facing = matrix != 0 ? readVec3(matrix + 0x10) : Vec3{0.0f, 1.0f, 0.0f};
    addMovingObject(origin, normalized(facing + Vec3{0.0f, 0.0f, 0.4f}) * grenadeThrowSpeed);
}

// The rocket leaves along the active camera's aim vector, as the game aims it while the camera is
// in its rocket-launcher mode.
void launchRocket(Vec3 origin) {
    const std::uint8_t index = readHost<std::uint8_t>(activeCameraIndex);
    // The aim vectors are indexed by camera, cameraModeStride apart, for indices 0 to 2. A larger
    // index would read past them, so the camera's front vector is used instead.
    const Vec3 aim = index <= 2 ? readVec3(cameraAimVectors + index * cameraModeStride) : readVec3(cameraFront);
    addMovingObject(origin, normalized(aim) * rocketSpeed);
}

// One cartridge from the clip and the total, unless the cheat or full completion says otherwise.
void countShot(HostAddress slot) {
    if (readHost<std::uint8_t>(infiniteAmmo) != 0) return;
    writeHost<std::int32_t>(slot + slotClipAmmo, readHost<std::int32_t>(slot + slotClipAmmo) - 1);
    // At 100 percent completion only the clip shrinks: clip 5 and total 50 become 4 and 50,
    // otherwise 4 and 49.
    if (weapons().completion < 100.0f)
        writeHost<std::int32_t>(slot + slotTotalAmmo, readHost<std::int32_t>(slot + slotTotalAmmo) - 1);
}

bool fire(HostAddress slot, HostAddress shooter, const Vec3* origin, const Vec3*, HostAddress, const Vec3*,
          const Vec3*) {
    if (weapons().fireObserver != nullptr) weapons().fireObserver(slot, shooter, weapons().gameFiring);
    const std::int32_t type = readHost<std::int32_t>(slot + slotWeaponType);
    // Melee weapons strike without cartridges.
    if (type > 0 && type < grenadeType) {
        ++weapons().shotsFired;
        return true;
    }
    const std::int32_t state = readHost<std::int32_t>(slot + slotState);
    // A weapon being reloaded, out of ammunition or without a cartridge in its clip does not fire.
    if (state == weaponReloading || state == weaponOutOfAmmo || readHost<std::int32_t>(slot + slotClipAmmo) <= 0)
        return false;
    const Vec3 from = origin != nullptr ? *origin : position(shooter);
    if (type == grenadeType) throwGrenade(shooter, from);
    if (type == rocketLauncherType || type == heatSeekerType) launchRocket(from);
    countShot(slot);
    ++weapons().shotsFired;
    // The game's own shot shows its gun flash; the plug-in's shots are its own to draw.
    if (weapons().gameFiring) flashGun(shooter);

    // The next grenade comes into the hand while grenades remain; the last one leaves the slot
    // empty and the character's hands free.
    if (type == grenadeType) {
        const std::int32_t total = readHost<std::int32_t>(slot + slotTotalAmmo);
        if (total > 0 && readHost<std::int32_t>(slot + slotClipAmmo) <= 0) writeHost<std::int32_t>(slot + slotClipAmmo, 1);
        if (total <= 0) {
            writeHost<std::int32_t>(slot + slotWeaponType, 0);
            writeHost<std::int32_t>(slot + slotClipAmmo, 0);
            writeHost<std::int32_t>(slot + slotTotalAmmo, 0);
            if (heldSlot(shooter) == slot) writeHost<std::uint8_t>(shooter + pedCurrentSlot, noWeaponSlot);
        }
    }
    return true;
}

// CWeapon::ProcessLineOfSight: the world's line of sight of the shot, with the kinds of entity the
// caller includes (by entity type 1..5); the weapon type and the shooter only feed the game's
// effects of a shot (birds, burning oil), which this world has none of.
bool hitTest(const Vec3* origin, const Vec3* target, GameCollisionPoint* hit, HostAddress* entity, std::int32_t,
             HostAddress, bool buildings, bool vehicles, bool peds, bool objects, bool dummies, bool, bool) {
    const bool included[6] = {false, buildings, vehicles, peds, objects, dummies};
    SceneHit found;
    const bool any = traceScene(*origin, *target, included, readHost<HostAddress>(lineOfSightIgnored), found);
    *hit = GameCollisionPoint{};
    *entity = 0;
    if (!any) return false;
    hit->point = found.point;
    hit->normal = found.normal;
    *entity = found.entity;
    return true;
}

// Applies the damage first, then logs the impact, then calls the trace. A null hit leaves the
// recorded point and normal at zero.
void impact(HostAddress slot, HostAddress shooter, HostAddress victim, const Vec3* origin, const Vec3* target,
            GameCollisionPoint* hit, std::int32_t) {
    BulletImpactRecord record{shooter, victim, *origin, *target, {}, {}, 0};
    if (hit != nullptr) {
        record.point = hit->point;
        record.normal = hit->normal;
    }
    const std::int32_t type = readHost<std::int32_t>(slot + slotWeaponType);
    // A character hit loses the weapon's damage at the shooter's skill level.
    if (victim != 0 && readHost<std::uint8_t>(victim + entityType) == pedEntity) {
        const std::int8_t skill = pedWeaponSkill(shooter, type);
        // Records exist for skills 0 to 3 only. A higher level would find none and the hit would
        // cost nothing, so it is capped at 3.
        const HostAddress info = weaponInfoRecord(type, std::min<std::int32_t>(skill, 3));
        record.damage = info != 0 ? readHost<std::int16_t>(info + weaponInfoDamage) : std::int16_t{0};
        // Health stops at zero: 20 left minus a damage of 25 gives 0, not -5.
        const float left = std::max(0.0f, readHost<float>(victim + pedHealth) - record.damage);
        writeHost<float>(victim + pedHealth, left);
    }
    if (gameLogging()) weapons().impacts.push_back(record);
    // The trace ends at the collision point only when an entity was hit; otherwise it runs on to
    // the full target.
    const Vec3 end = hit != nullptr && victim != 0 ? hit->point : *target;
    // The trace goes through the routine's call instruction, which the plug-in may take over.
    const Vec3* start = origin;
    callAt<void>(traceCallSites[0], addBulletTrace.address, start, static_cast<const Vec3*>(&end), type, shooter);
}

}  // namespace

HostAddress weaponInfoRecord(std::int32_t weaponType, std::int32_t skill) {
    // Uses find rather than the index operator, so that asking for an unknown type does not add an
    // entry to the table.
    const auto found = weapons().infos.find({weaponType, skillKey(weaponType, skill)});
    return found == weapons().infos.end() ? 0 : found->second;
}

void removeWeaponInfo(std::int32_t weaponType, std::int32_t skill) {
    // A stored 0 reads the same as a missing entry. For a single-record type this removes the
    // record for every skill level.
    weapons().infos[{weaponType, skillKey(weaponType, skill)}] = 0;
}

void makeWeaponInfoUnreadable(std::int32_t weaponType, std::int32_t skill) {
    GameScope game;
    HostAddress& info = weapons().infos[{weaponType, skillKey(weaponType, skill)}];
    const HostAddress moved = allocateRecord(weaponInfoSize);
    // The new record carries no weapon data, since nothing can read it once the pages are
    // protected. The previous record is not freed here, so an address fetched earlier does not
    // change its meaning.
    protectRecord(moved, weaponInfoSize, false);
    info = moved;
}

void setInfiniteAmmo(bool infinite) {
    GameScope game;
    writeHost<std::uint8_t>(infiniteAmmo, infinite ? 1 : 0);
}

void setCompletion(float percent) { weapons().completion = percent; }

float statistic(std::uint16_t stat) {
    const auto found = weapons().statistics.find(stat);
    return found == weapons().statistics.end() ? 0.0f : found->second;
}

const std::vector<BulletImpactRecord>& bulletImpacts() { return weapons().impacts; }
const std::vector<BulletTrace>& bulletTraces() { return weapons().traces; }
void observeWeaponFire(void (*observer)(HostAddress, HostAddress, bool)) { weapons().fireObserver = observer; }
void setGameFiring(bool firing) { weapons().gameFiring = firing; }

std::uint32_t gameShotsFired() { return weapons().shotsFired; }

void installWeapons() {
    GameScope game;
    for (const WeaponData& data : weaponData) {
        if (data.type >= firstSkillType && data.type <= lastSkillType) {
            for (std::int32_t skill = 0; skill <= 3; ++skill) weapons().infos[{data.type, skill}] = makeInfo(data);
        } else {
            weapons().infos[{data.type, 1}] = makeInfo(data);
        }
    }
    provide(gameroutines::getWeaponInfo, "weapon-info", [](std::int32_t type, std::int8_t skill) -> HostAddress {
        return weaponInfoRecord(type, skill);
    });
    provide(gameroutines::weaponFire, "weapon-fire", fire);
    provide(gameroutines::weaponProcessLineOfSight, "bullet-hit-test", hitTest);
    // Which occupant a shot at a vehicle hits is the game's business; the entity stays as it is.
    provide(gameroutines::checkForShootingVehicleOccupant, "bullet-hit-occupant",
            [](HostAddress*, GameCollisionPoint*, std::int32_t, const Vec3*, const Vec3*) { return false; });
    provide(gameroutines::doBulletImpact, "bullet-impact", impact);
    provide(gameroutines::addBulletTrace, "bullet-trace", [](const Vec3* start, const Vec3* end, std::int32_t type, HostAddress shooter) {
        if (gameLogging()) weapons().traces.push_back(BulletTrace{*start, *end, type, shooter});
    });
    provide(gameroutines::incrementStat, "increment-stat",
            [](std::uint16_t stat, float amount) { weapons().statistics[stat] += amount; });
    provide(gameroutines::getPercentageProgress, "completion", []() { return weapons().completion; });
}

void resetWeapons() { weapons() = Weapons{}; }

}  // namespace trevik::game
