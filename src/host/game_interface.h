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

inline constexpr HostAddress cameraRight = 0xB6F99C;     // f32 x, y, z of the camera's right vector
inline constexpr HostAddress cameraUp = 0xB6F9BC;        // f32 x, y, z of the camera's up vector
inline constexpr HostAddress cameraPosition = 0xB6F9CC;  // f32 x, y, z: where the camera is
// f32 x, y, z: the aim vector of camera i at + i * cameraModeStride, which the game's rocket
// launcher reads to aim its rocket.
inline constexpr HostAddress cameraAimVectors = 0xB6F32C;
inline constexpr std::uint16_t rocketCameraMode = 51;  // the mode under which the game aims a rocket
// Two camera values the game's fire routine changes for a player's shot: saved before every shot
// of the plug-in and written back after it, so the camera keeps nothing of a shot it did not aim.
inline constexpr HostAddress cameraShotWord = 0xB6F084;   // u32
inline constexpr HostAddress cameraShotFloat = 0xB6F154;  // f32
// The rendering camera object (pointer at renderingCamera): its horizontal and vertical view slopes.
inline constexpr HostAddress renderCameraSlopeX = 0x68;  // f32
inline constexpr HostAddress renderCameraSlopeY = 0x6C;  // f32

inline constexpr HostAddress infiniteAmmoFlag = 0x969178;  // u8, the infinite-ammunition cheat

// The options the game's line-of-sight tests read: the entity to ignore and three include flags
// that the plug-in's shots and grenades set to 1 for the duration of one test.
inline constexpr HostAddress lineOfSightIgnoredEntity = 0xB7CD68;  // pointer
inline constexpr HostAddress lineOfSightOptionBytes[] = {0xB7CD6F, 0xB7CD70, 0xB7CD71};  // u8 each

// More of the character record.
inline constexpr HostAddress pedIdentityByte = 0x2F;     // u8; differs when the record holds another character
inline constexpr HostAddress pedAnimationClump = 0x18;   // pointer to the character's animation data
inline constexpr std::uint8_t characterClumpKind = 2;    // first byte of a character's animation data

// Any entity the game's tests return: its type in the low three bits of the byte at entityTypeByte
// (1 building, 4 object, 5 dummy), and a status byte whose bit 2 marks objects that keep bullet marks.
inline constexpr HostAddress entityTypeByte = 0x36;
inline constexpr HostAddress entityStatusByte = 0x1C;
inline constexpr std::uint32_t entityRecordSize = 55;  // bytes read from a hit entity
inline constexpr HostAddress entityVelocity = 0x44;    // f32 x, y, z of a moving object

// Weapon-info record (from weaponInfo).
inline constexpr HostAddress weaponInfoRange = 0x8;    // f32, how far the weapon's shots reach
inline constexpr HostAddress weaponInfoDamage = 0x22;  // i16, damage per hit
inline constexpr std::uint32_t weaponInfoSize = 0x24;  // bytes the plug-in reads

// A collision point as the game's line-of-sight and hit tests fill it.
struct GameColPoint {
    Vec3 position;
    float padding0;
    Vec3 normal;  // not necessarily of unit length
    float padding1;
    std::uint8_t surface[8];
    float depth;
};
static_assert(sizeof(GameColPoint) == 0x2C);

// The character's skill with a weapon type (0 poor .. 3 pro), called on the character.
inline constexpr HostMethod<std::int8_t(HostAddress ped, std::int32_t weaponType)> pedWeaponSkill{0x5E3B60};
// The game's weapon-fire routine, called on a weapon-slot record: (shooter, origin, muzzle or aim
// direction, target entity, target point, drive-by origin); false when nothing was fired.
inline constexpr HostMethod<bool(HostAddress slot, HostAddress shooter, Vec3* origin, Vec3* muzzle,
                                 HostAddress targetEntity, Vec3* target, Vec3* driveByOrigin)>
    weaponFire{0x742300};
// The game's bullet hit test on a weapon-slot record: what the segment origin..target hits first,
// as a collision point and the entity hit (0 for none); true on a hit.
inline constexpr HostMethod<bool(HostAddress slot, const Vec3* origin, const Vec3* target, GameColPoint* hit,
                                 HostAddress* entity)>
    bulletHitTest{0x73B300};
// After a hit on an entity: lets a vehicle's occupant take the hit (may replace the entity).
inline constexpr HostRoutine<void(HostAddress* entity, GameColPoint* hit, std::int32_t weaponType, const Vec3* origin,
                                  const Vec3* target)>
    bulletHitOccupant{0x73F480};
// The game's bullet routine on a weapon-slot record: damage, impact effects and the bullet trace.
inline constexpr HostMethod<void(HostAddress slot, HostAddress shooter, HostAddress victim, Vec3* origin, Vec3* target,
                                 GameColPoint* hit, std::int32_t incrementalHit)>
    bulletImpact{0x73B550};
// Adds to one of the game's statistics (statistic id, amount).
inline constexpr HostRoutine<void(std::uint16_t, float)> incrementStat{0x55C180};
inline constexpr std::uint16_t bulletsFiredStat = 126;
inline constexpr std::uint16_t grenadesFiredStat = 127;
// The game's completion percentage; from 100 on the player's weapons use up no total cartridges.
inline constexpr HostRoutine<float()> completionPercentage{0x5591E0};
// The game's line-of-sight test of the segment origin..target: true on a hit, with the collision
// point and the entity; the flags select buildings, vehicles, characters, objects and dummies,
// then the see-through, camera-ignore and shoot-through checks.
inline constexpr HostRoutine<bool(const Vec3* origin, const Vec3* target, GameColPoint* hit, HostAddress* entity,
                                  bool buildings, bool vehicles, bool peds, bool objects, bool dummies, bool seeThrough,
                                  bool ignoreCamera, bool shootThrough)>
    worldLineOfSight{0x56BA00};
// Creates an explosion: (victim, creator, type, x, y, z, lifetime, sound, camera shake, invisible).
inline constexpr HostRoutine<void(HostAddress victim, HostAddress creator, std::int32_t type, float x, float y, float z,
                                  std::uint32_t lifetimeMs, bool makeSound, float cameraShake, bool invisible)>
    addExplosion{0x736A50};
// The objects of one model within a radius of a point: (model id, centre, radius, 2D only, count
// out, capacity, entities out, buildings, vehicles, characters, objects, dummies).
inline constexpr HostRoutine<void(std::int32_t model, const Vec3* centre, float radius, bool flat, std::int16_t* count,
                                  std::int16_t capacity, HostAddress* entities, bool buildings, bool vehicles,
                                  bool peds, bool objects, bool dummies)>
    findObjectsOfModel{0x564C70};
inline constexpr std::int32_t thrownGrenadeModel = 342;
// The running animation of a name on a character's animation data, or 0.
inline constexpr HostRoutine<HostAddress(HostAddress clump, const char* name)> runningAnimation{0x4D6870};
// Running animation record: blend weight, its change per step and the current time (f32 each), and
// the pointer to the animation itself, whose length is the f32 at animationLength.
inline constexpr HostAddress animationBlendWeight = 0x18;
inline constexpr HostAddress animationBlendDelta = 0x1C;
inline constexpr HostAddress animationTime = 0x20;
inline constexpr HostAddress animationHierarchy = 0x14;
inline constexpr HostAddress animationLength = 0x10;

}  // namespace trevik
