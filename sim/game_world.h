#pragma once
// The simulated game's world: a small scene of boxes (buildings, vehicles, objects) and the
// characters, the line of sight and collision tests against it, moving objects (the thrown
// grenade, the rocket), explosions, the object search, and the globals for the game's clock,
// menu and blocking flags, money and sound volume.

#include <cstdint>
#include <vector>

#include "game/game_interface.h"
#include "lithtech/math.h"
#include "platform/host_process.h"

namespace trevik::game {

inline constexpr std::uint8_t buildingEntity = 1;
inline constexpr std::uint8_t vehicleEntity = 2;
inline constexpr std::uint8_t pedEntity = 3;
inline constexpr std::uint8_t objectEntity = 4;
inline constexpr std::uint8_t dummyEntity = 5;
inline constexpr std::uint32_t entityTakesImpacts = 0x4;  // bit 2 of the entity flags

// A box of the scene, an entity of the given type; returns its entity record.
HostAddress addBox(Vec3 low, Vec3 high, std::uint8_t type = buildingEntity, std::uint32_t flags = 0);
// A wall: a building box.
inline HostAddress addWall(Vec3 low, Vec3 high) { return addBox(low, high, buildingEntity); }
// A small moving object at `position` (a grenade or another thrown thing) with a velocity in
// units per 20 ms step; the game frame moves it and lets it fall. Returns its record.
HostAddress addMovingObject(Vec3 position, Vec3 velocity);
Vec3 objectPosition(HostAddress object);
Vec3 objectVelocity(HostAddress object);
// The moving objects the game created itself (grenades and rockets), in order.
const std::vector<HostAddress>& createdObjects();
void removeEntity(HostAddress entity);

// The characters take part in the collision tests through these (game_character's).
void addCharacterToScene(HostAddress ped);
void removeFromScene(HostAddress entity);

// The nearest hit of the segment from `from` to `to` among the scene's entities whose type is
// included, ignoring `ignored`; false when nothing is hit.
struct SceneHit {
    Vec3 point{};
    Vec3 normal{};
    HostAddress entity = 0;
};
bool traceScene(Vec3 from, Vec3 to, const bool (&included)[6], HostAddress ignored, SceneHit& hit);

// The boxes of the scene besides the characters, as the render routine draws them.
struct SceneBox {
    Vec3 low{};
    Vec3 high{};
    std::uint8_t type = buildingEntity;
};
std::vector<SceneBox> sceneBoxes();

struct ExplosionRecord {
    HostAddress victim = 0;
    HostAddress creator = 0;
    std::int32_t type = 0;
    Vec3 position{};
};
const std::vector<ExplosionRecord>& explosions();

// Globals.
void setGameClock(std::uint32_t ms);
std::uint32_t gameClock();
void setMenuActive(bool active);
// One of the three flags that block first person (0..2 for 0xB5F851, 0xB7CB48, 0xB7CB49).
void setBlockingFlag(int which, bool set);
void setMoney(std::int32_t money, int player = 0);
void setSoundVolume(std::uint8_t volume);
void setCameraFadeValue(float value);

// The game's own step of moving objects.
void moveObjects(std::uint32_t ms);

void installWorld();
void resetWorld();

}  // namespace trevik::game
