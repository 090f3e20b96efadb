/*
 * Keeps one scene of axis-aligned boxes and answers segment and range queries against it. A query
 * walks the entity list and works out the box of a candidate at that moment, so a thing that moves
 * needs no update of the list. Positions and velocities live in the entity records in host memory;
 * the list holds the record's address and, for fixed boxes, the corners. installWorld provides the
 * game routines that share this state with the functions called directly, and resetWorld replaces
 * it whole.
 */
#include "sim/game_world.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "sim/game_character.h"
#include "sim/game_platform.h"

namespace trevik::game {
namespace {

constexpr std::uint32_t entitySize = 0x100;
constexpr float characterHalfWidth = 0.35f;
constexpr float characterBelow = 1.0f;  // feet below the character's centre
constexpr float characterAbove = 0.9f;
constexpr float objectHalfSize = 0.1f;
constexpr float gravityPerStep = 0.008f;  // units per 20 ms step, per step

// The low and high corners count for queries only while both flags are false; otherwise boundsOf
// builds the box around the position in the record.
struct Entity {
    HostAddress record = 0;
    std::uint8_t type = buildingEntity;
    Vec3 low{};
    Vec3 high{};
    bool character = false;
    bool moving = false;
};

struct World {
    std::vector<Entity> entities;
    std::vector<HostAddress> created;
    std::vector<ExplosionRecord> explosions;
};

World& world() {
    static World instance;
    return instance;
}

// The box an entity occupies now: characters and moving objects go where they are.
void boundsOf(const Entity& entity, Vec3& low, Vec3& high) {
    // The character box is not centred on the position: a position at z 10 gives a box from z 9 to
    // 10.9.
    if (entity.character) {
        const Vec3 at = position(entity.record);
        low = at - Vec3{characterHalfWidth, characterHalfWidth, characterBelow};
        high = at + Vec3{characterHalfWidth, characterHalfWidth, characterAbove};
    } else if (entity.moving) {
        const Vec3 at = objectPosition(entity.record);
        low = at - Vec3{objectHalfSize, objectHalfSize, objectHalfSize};
        high = at + Vec3{objectHalfSize, objectHalfSize, objectHalfSize};
    } else {
        low = entity.low;
        high = entity.high;
    }
}

// Where the segment enters the box (0..1 along it) and the normal of the face it enters by.
bool segmentEntersBox(Vec3 from, Vec3 to, Vec3 low, Vec3 high, float& entry, Vec3& normal) {
    const float start[3] = {from.x, from.y, from.z};
    const float delta[3] = {to.x - from.x, to.y - from.y, to.z - from.z};
    const float lows[3] = {low.x, low.y, low.z};
    const float highs[3] = {high.x, high.y, high.z};
    float enter = 0.0f;
    float leave = 1.0f;
    int axis = -1;
    float sign = 0.0f;
    // Clips the segment against one pair of faces per axis, keeping the latest entry and the
    // earliest exit. Going from x 0 to x 10 against a box spanning x 4 to 6, nearT is 0.4 and farT
    // 0.6, and the normal is -1 in x, back towards the start.
    for (int i = 0; i < 3; ++i) {
        // A segment parallel to these faces never crosses them, and dividing by a zero delta would
        // give infinities or NaN. It misses if it lies outside the pair; otherwise this axis sets
        // no limit.
        if (std::fabs(delta[i]) < 1e-12f) {
            if (start[i] < lows[i] || start[i] > highs[i]) return false;
            continue;
        }
        float nearT = (lows[i] - start[i]) / delta[i];
        float farT = (highs[i] - start[i]) / delta[i];
        float faceSign = -1.0f;
        // Travelling in the negative direction meets the high face first, so the fractions swap
        // and the normal points the positive way.
        if (nearT > farT) {
            std::swap(nearT, farT);
            faceSign = 1.0f;
        }
        if (nearT > enter) {
            enter = nearT;
            axis = i;
            sign = faceSign;
        }
        // leave starts at 1, which cuts off boxes past the segment's end: an entry of 1.2 is
        // greater than leave and misses.
        leave = std::min(leave, farT);
        if (enter > leave) return false;
    }
    entry = enter;
    normal = Vec3{0.0f, 0.0f, 0.0f};
    if (axis == 0) normal.x = sign;
    if (axis == 1) normal.y = sign;
    if (axis == 2) normal.z = sign;
    // No entry fraction exceeded 0, which also happens when the start lies exactly on a face; the
    // normal then points back along the segment.
    if (axis < 0) normal = normalized(Vec3{-delta[0], -delta[1], -delta[2]});  // starts inside
    return true;
}

HostAddress newEntity(std::uint8_t type, std::uint32_t flags) {
    const HostAddress record = allocateRecord(entitySize);
    writeHost<std::uint8_t>(record + entityType, type);
    writeHost<std::uint32_t>(record + entityFlags, flags);
    return record;
}

bool lineOfSight(const Vec3* origin, const Vec3* target, GameCollisionPoint* hit, HostAddress* entity,
                 bool buildings, bool vehicles, bool peds, bool objects, bool dummies, bool, bool, bool) {
    // Indexed by entity type, so the order must match the type constants 1 to 5; no constant uses
    // 0.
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

void objectsAround(std::int32_t, const Vec3* centre, float radius, bool flat, std::int16_t* count,
                   std::int16_t maximum, HostAddress* list, bool buildings, bool vehicles, bool peds, bool objects,
                   bool dummies) {
    const bool included[6] = {false, buildings, vehicles, peds, objects, dummies};
    std::int16_t found = 0;
    for (const Entity& entity : world().entities) {
        // Once the list is full, later entities are skipped and not counted, so the count stays
        // within maximum.
        if (!included[entity.type] || found >= maximum) continue;
        Vec3 low{}, high{};
        boundsOf(entity, low, high);
        // Distance is measured to the middle of the box, not its nearest side, so a large box that
        // reaches into the radius can still be left out.
        Vec3 offset = (low + high) * 0.5f - *centre;
        if (flat) offset.z = 0.0f;
        if (dot(offset, offset) <= radius * radius) list[found++] = entity.record;
    }
    *count = found;
}

}  // namespace

HostAddress addBox(Vec3 low, Vec3 high, std::uint8_t type, std::uint32_t flags) {
    GameScope game;
    const HostAddress record = newEntity(type, flags);
    writeVec3(record + pedPosition, (low + high) * 0.5f);
    // The corners are copied into the list, so writing a new position into the record does not
    // move this box for the queries.
    world().entities.push_back(Entity{record, type, low, high, false, false});
    return record;
}

HostAddress addMovingObject(Vec3 at, Vec3 velocity) {
    GameScope game;
    const HostAddress record = newEntity(objectEntity, 0);
    writeVec3(record + pedPosition, at);
    writeVec3(record + physicalVelocity, velocity);
    world().entities.push_back(Entity{record, objectEntity, {}, {}, false, true});
    world().created.push_back(record);
    return record;
}

Vec3 objectPosition(HostAddress object) { return readVec3(object + pedPosition); }
Vec3 objectVelocity(HostAddress object) { return readVec3(object + physicalVelocity); }
const std::vector<HostAddress>& createdObjects() { return world().created; }

void removeEntity(HostAddress entity) {
    GameScope game;
    // The list entry goes first, so no query can reach a record that has been freed. The size
    // freed is the one newEntity allocates, so this suits only entities created by addBox or
    // addMovingObject.
    removeFromScene(entity);
    freeRecord(entity, entitySize);
}

void addCharacterToScene(HostAddress ped) {
    world().entities.push_back(Entity{ped, pedEntity, {}, {}, true, false});
}

void removeFromScene(HostAddress entity) {
    auto& list = world().entities;
    list.erase(std::remove_if(list.begin(), list.end(), [entity](const Entity& e) { return e.record == entity; }),
               list.end());
}

// Leaves hit untouched when nothing is struck. Of two boxes entered at the same fraction, the one
// added first wins, since an equal entry is skipped.
bool traceScene(Vec3 from, Vec3 to, const bool (&included)[6], HostAddress ignored, SceneHit& hit) {
    float nearest = std::numeric_limits<float>::infinity();
    for (const Entity& entity : world().entities) {
        if (entity.record == ignored || !included[entity.type]) continue;
        Vec3 low{}, high{};
        boundsOf(entity, low, high);
        float entry = 0.0f;
        Vec3 normal{};
        if (!segmentEntersBox(from, to, low, high, entry, normal) || entry >= nearest) continue;
        nearest = entry;
        hit = SceneHit{from + (to - from) * entry, normal, entity.record};
    }
    return nearest != std::numeric_limits<float>::infinity();
}

std::vector<SceneBox> sceneBoxes() {
    std::vector<SceneBox> boxes;
    for (const Entity& entity : world().entities)
        if (!entity.character) boxes.push_back({entity.low, entity.high, entity.type});
    return boxes;
}

const std::vector<ExplosionRecord>& explosions() { return world().explosions; }

void setGameClock(std::uint32_t ms) {
    GameScope game;
    writeHost<std::uint32_t>(gameClockMs, ms);
}

std::uint32_t gameClock() { return readHost<std::uint32_t>(gameClockMs); }

void setMenuActive(bool active) {
    GameScope game;
    writeHost<std::uint8_t>(menuActive, active ? 1 : 0);
}

void setBlockingFlag(int which, bool set) {
    GameScope game;
    writeHost<std::uint8_t>(firstPersonBlockingFlags[which], set ? 1 : 0);
}

void setMoney(std::int32_t money, int player) {
    GameScope game;
    writeHost<std::int32_t>((player == 0 ? firstPlayerInfo : secondPlayerInfo) + playerInfoMoney, money);
}

void setSoundVolume(std::uint8_t volume) {
    GameScope game;
    writeHost<std::uint8_t>(sfxVolume, volume);
}

void setCameraFadeValue(float value) {
    GameScope game;
    writeHost<float>(cameraFade, value);
}

void moveObjects(std::uint32_t ms) {
    GameScope game;
    // Moves with the old velocity and then applies gravity, so step size matters. One call of 40
    // ms moves an object by twice its velocity, while two calls of 20 ms end 0.008 lower in z;
    // both leave the z velocity 0.016 less.
    const float steps = static_cast<float>(ms) / 20.0f;
    for (const Entity& entity : world().entities) {
        if (!entity.moving) continue;
        Vec3 velocity = objectVelocity(entity.record);
        writeVec3(entity.record + pedPosition, objectPosition(entity.record) + velocity * steps);
        velocity.z -= gravityPerStep * steps;
        writeVec3(entity.record + physicalVelocity, velocity);
    }
}

void installWorld() {
    GameScope game;
    setSoundVolume(64);
    provide(gameroutines::worldProcessLineOfSight, "line-of-sight", lineOfSight);
    provide(gameroutines::addExplosion, "explosion",
            [](HostAddress victim, HostAddress creator, std::int32_t type, float x, float y, float z, std::uint32_t,
               bool, float, bool) {
                world().explosions.push_back(ExplosionRecord{victim, creator, type, {x, y, z}});
                return true;
            });
    provide(gameroutines::findObjectsOfTypeInRange, "find-objects", objectsAround);
}

// Clears the entities, the created objects and the explosions; it frees no records and leaves the
// globals in host memory as they are.
void resetWorld() { world() = World{}; }

}  // namespace trevik::game
