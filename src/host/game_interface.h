#pragma once
// The fixed addresses of GTA San Andreas 1.0 US (image base 0x400000) that the plug-in shares
// between its parts: the records it reads and writes, with their field offsets, and the routines it
// calls. This is the one place those numbers live; the executable is verified to be 1.0 US before
// any of them is used.

#include <cstdint>

#include "lithtech/math.h"
#include "platform/host_process.h"

namespace trevik {

// ---------------------------------------------------------------------------------------------
// Player character record (the pointer comes from findPlayerPed).

inline constexpr HostAddress pedFlags = 0x43;         // u8; first person stays off while (value & pedBlockingFlags) != 0
inline constexpr std::uint8_t pedBlockingFlags = 0xA;
inline constexpr HostAddress pedHealth = 0x540;       // f32; first person needs a value above 0
inline constexpr HostAddress pedWeaponSlots = 0x5A0;  // the first of pedWeaponSlotCount weapon-slot records
inline constexpr std::uint32_t pedWeaponSlotCount = 13;
inline constexpr HostAddress pedCurrentSlot = 0x718;  // u8; above 12 means no slot is current

// ---------------------------------------------------------------------------------------------
// Weapon-slot record, weaponSlotSize bytes, inside the character record.

inline constexpr std::uint32_t weaponSlotSize = 0x1C;
inline constexpr HostAddress slotWeaponType = 0x0;   // i32, the game's weapon type id
inline constexpr HostAddress slotState = 0x4;        // i32, one of the WeaponSlotState values
inline constexpr HostAddress slotClipAmmo = 0x8;     // i32, cartridges in the clip
inline constexpr HostAddress slotTotalAmmo = 0xC;    // i32, total cartridges
inline constexpr HostAddress slotStateTimer = 0x10;  // u32, game milliseconds

enum WeaponSlotState : std::int32_t {
    weaponReady = 0,
    weaponReloading = 2,
    weaponOutOfAmmo = 3,
};

// ---------------------------------------------------------------------------------------------
// Player-info records: one per player; the plug-in matches them to a character by its pointer.

inline constexpr HostAddress firstPlayerInfo = 0xB7CD98;
inline constexpr HostAddress secondPlayerInfo = 0xB7CF28;
inline constexpr HostAddress playerInfoPed = 0x0;     // pointer to the player's character record
inline constexpr HostAddress playerInfoMoney = 0xB8;  // i32

// ---------------------------------------------------------------------------------------------
// Globals.

inline constexpr HostAddress gameClockMs = 0xB7CB84;  // u32, the game's own millisecond clock
inline constexpr HostAddress menuActive = 0xBA67A4;   // u8, set while the pause menu is shown
inline constexpr HostAddress sfxVolume = 0xBA6797;    // u8, the game's sound-effects volume, 64 = full
// u8 flags that block first person while any is set.
inline constexpr HostAddress firstPersonBlockingFlags[] = {0xB5F851, 0xB7CB48, 0xB7CB49};

inline constexpr HostAddress cameraObject = 0xB6F028;       // the game's camera object
inline constexpr HostAddress activeCameraIndex = 0xB6F081;  // u8, 0..2
inline constexpr HostAddress cameraModes = 0xB6F1A8;        // u16 mode of camera i at + i * cameraModeStride
inline constexpr std::uint32_t cameraModeStride = 0x238;
inline constexpr HostAddress renderingCamera = 0xB6F97C;  // pointer to the camera being rendered
inline constexpr HostAddress cameraFront = 0xB6F9AC;      // f32 x, y, z of the camera's front vector

// ---------------------------------------------------------------------------------------------
// Pad record (from findPlayerPad).

inline constexpr HostAddress padControlDisabled = 0x10E;  // u16, non-zero while player control is disabled

// ---------------------------------------------------------------------------------------------
// Routines.

// The local player's character record, or 0 (argument: player index, -1 = the local player).
inline constexpr HostRoutine<HostAddress(std::int32_t)> findPlayerPed{0x56E210};
// A record pointer that is non-zero while the player is in a vehicle; first person needs 0
// (arguments: player index -1, then 0).
inline constexpr HostRoutine<HostAddress(std::int32_t, std::int32_t)> findPlayerVehicle{0x56E0D0};
// The game's IDirect3DDevice9.
inline constexpr HostRoutine<HostAddress()> gameDevice{0x7F9D50};
// Copies the device's current transform of a type (2 view, 3 projection) into a 4x4 float matrix.
inline constexpr HostRoutine<void(std::int32_t, float*)> getDeviceTransform{0x7FA4F0};
inline constexpr std::int32_t viewTransform = 2;
inline constexpr std::int32_t projectionTransform = 3;
// The first player's pad record, or 0 (argument: pad number 0).
inline constexpr HostRoutine<HostAddress(std::int32_t)> findPlayerPad{0x53FB70};
// The weapon-info record of a weapon type at a skill level, or 0.
inline constexpr HostRoutine<HostAddress(std::int32_t, std::int8_t)> weaponInfo{0x743C60};

// ---------------------------------------------------------------------------------------------
// Firing, grenades in flight and impacts: the shot along the camera's line of sight, the game's
// hit test, bullet and explosion routines, the thrown grenade and the knife attack animations.
// (The names and signatures are those the simulated game's input, movement and camera pieces use
// too.)

inline constexpr HostAddress cameraRight = 0xB6F99C;       // f32 x, y, z
inline constexpr HostAddress cameraUp = 0xB6F9BC;          // f32 x, y, z
inline constexpr HostAddress cameraPosition = 0xB6F9CC;    // f32 x, y, z
inline constexpr HostAddress cameraAimVectors = 0xB6F32C;  // f32 x, y, z of camera i at + i * cameraModeStride
inline constexpr HostAddress cameraShotWord = 0xB6F084;    // u32 the game's shot code changes; kept across a shot
inline constexpr HostAddress cameraShotFloat = 0xB6F154;   // f32 likewise
inline constexpr std::uint16_t cameraModeRocketLauncherRunabout = 51;  // the game aims its rocket in this mode
// The rendering camera (the record renderingCamera points to).
inline constexpr HostAddress rwCameraViewWindow = 0x68;  // f32 pair: horizontal and vertical view slopes

inline constexpr HostAddress pedClump = 0x18;         // pointer to the character's model clump
inline constexpr std::uint8_t clumpObjectType = 2;    // the first byte of a clump record
inline constexpr HostAddress pedRecordByte2F = 0x2F;  // u8 the HK69 grenades in flight watch for a change

inline constexpr HostAddress weaponInfoRange = 0x8;    // f32 the weapon's range
inline constexpr HostAddress weaponInfoDamage = 0x22;  // i16 damage per hit
inline constexpr HostAddress infiniteAmmo = 0x969178;  // u8 cheat flag: set, firing costs nothing

// On a character: its skill level with a weapon type (0..3).
inline constexpr HostMethod<std::int8_t(HostAddress ped, std::int32_t weaponType)> pedWeaponSkill{0x5E3B60};
// The running animation of a name on a model clump, or 0.
inline constexpr HostRoutine<HostAddress(HostAddress clump, const char* name)> clumpAnimation{0x4D6870};
// A running animation (what clumpAnimation returns): blend weight, its change per step and the
// current time (f32 each), and the pointer to the animation itself, whose length is the f32 at
// animationLength.
inline constexpr HostAddress animationBlendWeight = 0x18;
inline constexpr HostAddress animationBlendDelta = 0x1C;
inline constexpr HostAddress animationTime = 0x20;
inline constexpr HostAddress animationHierarchy = 0x14;
inline constexpr HostAddress animationLength = 0x10;

// What the game's collision tests write: the hit point, the surface normal and the surfaces.
struct GameCollisionPoint {
    Vec3 point;
    float unused0;
    Vec3 normal;
    float unused1;
    std::uint8_t surfaceA, pieceA, lightingA, surfaceB, pieceB, lightingB, unused2, unused3;
    float depth;
};
static_assert(sizeof(GameCollisionPoint) == 0x2C);

// On a weapon-slot record: the game's weapon fire (the shooter, the origin, the muzzle, a target
// entity, a target point, an origin for drive-by shots); true when a shot was fired.
inline constexpr HostMethod<bool(HostAddress slot, HostAddress shooter, const Vec3* origin, const Vec3* muzzle,
                                 HostAddress targetEntity, const Vec3* target, const Vec3* driveByOrigin)>
    weaponFire{0x742300};
// On a weapon-slot record: the bullet hit test from origin to target; fills the collision point
// and the entity hit (0 for none). True on a hit.
inline constexpr HostMethod<bool(HostAddress slot, const Vec3* origin, const Vec3* target, GameCollisionPoint* hit,
                                 HostAddress* entity)>
    bulletHitTest{0x73B300};
// After a hit test that hit an entity: lets a shot at a vehicle hit its occupant instead
// (the entity, the collision point, the weapon type, origin and target).
inline constexpr HostRoutine<void(HostAddress* entity, GameCollisionPoint* hit, std::int32_t weaponType,
                                  const Vec3* origin, const Vec3* target)>
    bulletHitOccupant{0x73F480};
// On a weapon-slot record: the game's bullet impact (the shooter, the entity hit, origin, target,
// the collision point, an incremental-hit flag): damage, effects and the bullet trace.
inline constexpr HostMethod<void(HostAddress slot, HostAddress shooter, HostAddress victim, const Vec3* origin,
                                 const Vec3* target, GameCollisionPoint* hit, std::int32_t incremental)>
    bulletImpact{0x73B550};
// Adds to a game statistic.
inline constexpr HostRoutine<void(std::uint16_t stat, float amount)> incrementStat{0x55C180};
inline constexpr std::uint16_t statBulletsFired = 126;
inline constexpr std::uint16_t statGrenadesFired = 127;
// The player's completion percentage; at 100 firing costs no cartridges.
inline constexpr HostRoutine<float()> completionPercentage{0x5591E0};

// Line-of-sight options the world tests honour: an entity to ignore and three include flags.
inline constexpr HostAddress lineOfSightIgnored = 0xB7CD68;  // pointer
inline constexpr HostAddress lineOfSightOptions[] = {0xB7CD6F, 0xB7CD70, 0xB7CD71};  // u8 each
// The world's line of sight from origin to target: the nearest hit of buildings, vehicles,
// characters, objects and dummies (five flags), then see-through, camera-ignore and
// shoot-through flags. True on a hit.
inline constexpr HostRoutine<bool(const Vec3* origin, const Vec3* target, GameCollisionPoint* hit, HostAddress* entity,
                                  bool buildings, bool vehicles, bool peds, bool objects, bool dummies,
                                  bool seeThrough, bool ignoreCamera, bool shootThrough)>
    worldLineOfSight{0x56BA00};
// Creates an explosion (victim, creator, type, position, delay, sound, camera shake, invisible).
inline constexpr HostRoutine<bool(HostAddress victim, HostAddress creator, std::int32_t type, float x, float y,
                                  float z, std::uint32_t delay, bool sound, float cameraShake, bool invisible)>
    createExplosion{0x736A50};
// Lists the world's objects around a point (a search code, centre, radius, 2D only, the count out,
// the most to list, the list out, then buildings, vehicles, characters, objects, dummies).
inline constexpr HostRoutine<void(std::int32_t, const Vec3* centre, float radius, bool flat, std::int16_t* count,
                                  std::int16_t maximum, HostAddress* objects, bool buildings, bool vehicles,
                                  bool peds, bool objectsToo, bool dummies)>
    findObjectsAround{0x564C70};
inline constexpr std::int32_t thrownGrenadeSearch = 342;  // the search code of the game's thrown grenades
inline constexpr HostAddress physicalVelocity = 0x44;  // f32 x, y, z of a moving object
inline constexpr HostAddress entityType = 0x36;        // u8; low three bits: 1 building, 2 vehicle, 3 ped,
                                                       // 4 object, 5 dummy
inline constexpr HostAddress entityFlags = 0x1C;       // u32; bit 2 set on objects that take impacts

}  // namespace trevik
