#pragma once
// The fixed addresses of GTA San Andreas 1.0 US (image base 0x400000) that the plug-in shares
// between its parts: the records it reads and writes, with their field offsets, and the routines it
// calls. This is the one place those numbers live; the executable is verified to be 1.0 US before
// any of them is used.

#include <cstdint>

#include "game/game_routines.h"
#include "lithtech/math.h"
#include "platform/host_process.h"

namespace trevik {

// A vector of three floats in a game record (x, y, z at consecutive offsets).
inline Vec3 readVec3(HostAddress at) { return {readHost<float>(at), readHost<float>(at + 4), readHost<float>(at + 8)}; }
inline void writeVec3(HostAddress at, Vec3 v) {
    writeHost<float>(at, v.x);
    writeHost<float>(at + 4, v.y);
    writeHost<float>(at + 8, v.z);
}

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
inline constexpr HostAddress weaponInfoDamage = 0x22;  // u16 damage per hit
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

// What the game's collision tests write (GameCollisionPoint) lives with the game's routines.

// On a weapon-slot record: the game's weapon fire (the shooter, the origin, the muzzle, a target
// entity, a target point, an origin for drive-by shots); true when a shot was fired.
inline constexpr HostMethod<bool(HostAddress slot, HostAddress shooter, const Vec3* origin, const Vec3* muzzle,
                                 HostAddress targetEntity, const Vec3* target, const Vec3* driveByOrigin)>
    weaponFire{0x742300};
// The weapon's bullet hit test from origin to target (the game's static line of sight of a shot,
// not a member of the slot): fills the collision point and the entity hit (0 for none), given the
// weapon type, the shooter, then buildings, vehicles, characters, objects, dummies, see-through and
// camera-ignore flags. True on a hit.
inline constexpr HostRoutine<bool(const Vec3* origin, const Vec3* target, GameCollisionPoint* hit, HostAddress* entity,
                                  std::int32_t weaponType, HostAddress shooter, bool buildings, bool vehicles,
                                  bool peds, bool objects, bool dummies, bool seeThrough, bool ignoreCamera)>
    bulletHitTest{0x73B300};
// After a hit test that hit an entity: lets a shot at a vehicle hit its occupant instead
// (the entity, the collision point, the weapon type, origin and target); true when it did.
inline constexpr HostRoutine<bool(HostAddress* entity, GameCollisionPoint* hit, std::int32_t weaponType,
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
// Creates an explosion (victim, creator, type, position, delay, sound, camera shake, then the flag
// the game's code tests as "invisible": false gives the explosion its fire and visible distance).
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

// =============================================================================================
// Input, movement and camera: the further records and routines the input and movement pieces,
// the first-person camera and the simulated game use. Member routines (HostMethod) take
// their record first. Where the game's code reaches a member routine through a fastcall-style
// stub with a dummy second register argument, the dummy is no argument of the routine and is not
// passed here.

// ---------------------------------------------------------------------------------------------
// Player character record, further fields.

inline constexpr HostAddress pedPosition = 0x4;        // f32 x, y, z; used when the record has no matrix
inline constexpr HostAddress pedMatrix = 0x14;         // pointer to the character's matrix, or 0
inline constexpr HostAddress matrixPosition = 0x30;    // f32 x, y, z: the translation of a matrix
inline constexpr HostAddress pedRenderFlags = 0x1C;    // u32; bit pedVisibleBit set while the model is drawn
inline constexpr std::uint32_t pedVisibleBit = 0x80;
inline constexpr HostAddress pedVelocityX = 0x44;      // f32 horizontal velocity, x then y at pedVelocityY
inline constexpr HostAddress pedVelocityY = 0x48;
inline constexpr HostAddress pedGroundFlags = 0x46C;   // u8; (value & 3) != 0 while standing on the ground
inline constexpr HostAddress pedMoveFlags = 0x46D;     // u8; (value & 6) != 0 while not walking on foot
inline constexpr HostAddress pedStanceFlags = 0x46F;   // u8; bit 2 set while crouching
inline constexpr std::uint8_t pedCrouchingBit = 0x4;
inline constexpr HostAddress pedTaskFlags = 0x470;     // u8; bit 0x10 blocks the task-driven movement
inline constexpr HostAddress pedTask = 0x47C;          // pointer to the character's primary task, or 0
// Four i16 gun-flash timers: the alpha of the right-hand flash at + 0 and its step at + 2, the
// left-hand flash's at + 4 and + 6. The game sets an alpha when its own weapon fires, counts it
// down each frame and leaves it at -1 at rest; a flash shows while an alpha is above 0.
inline constexpr HostAddress pedFiringWords = 0x504;
inline constexpr HostAddress pedGunFlashAlphaRight = 0x504;
inline constexpr HostAddress pedGunFlashAlphaLeft = 0x508;
inline constexpr HostAddress pedMoveState = 0x534;     // i32; pedSprinting while the character sprints
inline constexpr std::int32_t pedSprinting = 7;
inline constexpr std::int32_t pedHeadBone = 8;         // the bone whose height is the eye height

// ---------------------------------------------------------------------------------------------
// Pad record (CPad and its CControllerState, CPad.h), further fields. Whatever their names say,
// the two words the blanking clears are the target (aim) button as CPad::GetTarget (0x540670) reads
// it: NewState.RightShoulder1 (0xC) in control modes 0..2, NewState.LeftShoulder1 (0x8) in mode 3,
// and the same word of OldState (+ padPreviousState) so that no press is seen either. Cleared, the
// game neither aims nor locks on nor raises its own scope over the plug-in's weapon; the plug-in reads
// the button itself (its sniper zoom) before it clears it, right after the game's pad update. The
// game's own fire is another word (CPad::GetWeapon, 0x540180: ButtonCircle 0x22 in modes 0 and 1,
// where the pad update also puts the PC's mouse fire, ButtonCross 0x20 in mode 2, RightShoulder1 in
// mode 3); padFireDisabled alone keeps it at 0, as GetWeapon tests that byte first.

inline constexpr HostAddress padFireButtonMode3 = 0x8;  // u16 NewState.LeftShoulder1: the target button in mode 3
inline constexpr HostAddress padFireButton = 0xC;       // u16 NewState.RightShoulder1: the target button, modes 0..2
inline constexpr HostAddress padPreviousState = 0x30;   // CPad::OldState, the previous frame's copy of NewState
inline constexpr HostAddress padMode = 0x10A;           // u16 CPad::Mode, 0..3 for the keyboard and pads
inline constexpr HostAddress padFireDisabled = 0x11B;   // u8 CPad::bDisablePlayerFireWeapon; set, GetWeapon is 0
// u16 mouse buttons of the current and the previous frame (CPad::NewMouseControllerState and
// OldMouseControllerState, CPad.cpp): low byte left, high byte right button.
inline constexpr HostAddress mouseButtons = 0xB73418;
inline constexpr HostAddress previousMouseButtons = 0xB7342C;

// Pad queries, all on the pad record.
// Non-zero while the fire control of the given character's weapon is held.
inline constexpr HostMethod<std::int32_t(HostAddress pad, HostAddress ped)> padFireHeld{0x540180};
// True while the aim (target) button is held; the plug-in's sniper zoom follows it.
inline constexpr HostMethod<bool(HostAddress pad)> padTargetHeld{0x540670};
// True on the frame the jump button goes down.
inline constexpr HostMethod<bool(HostAddress pad)> padJumpJustDown{0x540770};
// True while the sprint control is held.
inline constexpr HostMethod<bool(HostAddress pad)> padSprintHeld{0x5407A0};
// The walking stick, -128..128: left/right, then up/down (up is negative).
inline constexpr HostMethod<std::int16_t(HostAddress pad)> padStickX{0x53FC90};
inline constexpr HostMethod<std::int16_t(HostAddress pad)> padStickY{0x53FD30};
// The game's per-frame update of all its pads (a static without receiver): reads the controls into
// the pad records.
inline constexpr HostRoutine<void()> padUpdate{0x541DD0};

// ---------------------------------------------------------------------------------------------
// Camera globals, further fields. The camera matrix: right, front, up, position.

inline constexpr HostAddress cameraPositionCopy = 0xB6F930;  // f32 x, y, z, kept equal to cameraPosition
inline constexpr HostAddress cameraFade = 0xB6FC24;          // f32; first person needs a value of at most 1
inline constexpr HostAddress fieldOfView = 0x8D5038;         // f32 the game's field of view in degrees

// The rendering camera (the record renderingCamera points to).
inline constexpr HostAddress rwCameraFrame = 0x4;          // pointer; 0 while the camera has no frame
inline constexpr HostAddress rwCameraViewOffset = 0x78;    // f32 pair
inline constexpr HostAddress rwCameraNearPlane = 0x80;     // f32

// Camera modes that allow first person, and the two more that allow it with a sniper rifle.
inline constexpr std::uint16_t cameraModeFollowPed = 4;
inline constexpr std::uint16_t cameraModeSniper = 7;
inline constexpr std::uint16_t cameraModeAimWeapon = 8;
inline constexpr std::uint16_t cameraModeM16FirstPerson = 39;
inline constexpr std::uint16_t cameraModeAimWeaponFromCar = 40;
inline constexpr std::uint16_t cameraModeAimWeaponAttached = 52;
inline constexpr std::uint16_t cameraModeAimWeaponFixed = 53;

// Sets the game's field of view (degrees).
inline constexpr HostRoutine<void(float)> setFieldOfView{0x6FF410};
// Set a rendering camera's view window, view offset and near plane; each returns the camera.
inline constexpr HostRoutine<HostAddress(HostAddress camera, const float* pair)> setCameraViewWindow{0x7EE410};
inline constexpr HostRoutine<HostAddress(HostAddress camera, const float* pair)> setCameraViewOffset{0x7EE1A0};
inline constexpr HostRoutine<HostAddress(HostAddress camera, float nearPlane)> setCameraNearPlane{0x7EE1D0};
// On the camera object: copies the camera matrix to the rendering camera (argument 1).
inline constexpr HostMethod<void(HostAddress cameraObject, bool)> copyCameraMatrix{0x50AFA0};
// On the camera object: recomputes the values derived from the camera matrix (arguments 0, 0).
inline constexpr HostMethod<void(HostAddress cameraObject, bool, bool)> updateCameraDerived{0x5150E0};

// ---------------------------------------------------------------------------------------------
// Character routines.

// On a character: the world position of one of its bones (out, bone id, update the skin first).
inline constexpr HostMethod<void(HostAddress ped, Vec3* out, std::uint32_t bone, bool updateSkin)> pedBonePosition{
    0x5E4280};
// On the player character, when an activation begins: clears the game's weapon target.
inline constexpr HostMethod<void(HostAddress ped)> pedWeaponTaken{0x609C80};
// On the player character: hides the game's gun flash of the weapon in hand.
inline constexpr HostMethod<void(HostAddress ped)> pedStopFiring{0x5DF4E0};
// On a character: true while it walks on foot under the player's control.
inline constexpr HostMethod<bool(HostAddress ped)> pedOnFoot{0x5E3960};

// ---------------------------------------------------------------------------------------------
// Weapons.

inline constexpr HostAddress weaponInfoFlags = 0x18;    // u32 flags
inline constexpr std::uint32_t weaponInfoHeavy = 0x200;  // slows the character down
inline constexpr std::uint32_t weaponInfoAimWithArm = 0x2;
inline constexpr HostAddress weaponInfoSlot = 0x14;     // i32 the character slot (0..12) the weapon goes in
inline constexpr HostAddress weaponInfoClipSize = 0x20; // u16 cartridges per clip
inline constexpr std::uint32_t weaponInfoSize = 0x70;

// Adds a bullet trace from start to end (the weapon type, the shooting character).
inline constexpr HostRoutine<void(const Vec3* start, const Vec3* end, std::int32_t weaponType, HostAddress shooter)>
    addBulletTrace{0x726AF0};

// ---------------------------------------------------------------------------------------------
// Movement: the routines the movement hooks stand in for or call.

// The player character's per-frame control method (entry of the character's method table).
inline constexpr HostMethod<void(HostAddress ped)> pedControl{0x60EA90};
// On a jump task: its per-frame processing for the character; true when the task is done.
inline constexpr HostMethod<bool(HostAddress task, HostAddress ped)> jumpTaskProcess{0x680C60};
// On a climb task: its per-frame processing for the character.
inline constexpr HostMethod<bool(HostAddress task, HostAddress ped)> climbTaskProcess{0x680DC0};
// The climb probe: whether the character can climb onto something ahead (the character, the
// climb point out, the height out, the surface out, a flag); the object to climb, or 0.
inline constexpr HostRoutine<HostAddress(HostAddress ped, HostAddress point, HostAddress height, HostAddress surface,
                                         std::uint8_t flag)>
    climbProbe{0x6803A0};
// On a jump task: lets it be interrupted (the character, a priority, an event).
inline constexpr HostMethod<bool(HostAddress task, HostAddress ped, std::int32_t priority, HostAddress event)>
    jumpTaskAbortable{0x679B60};
// On a jump task: the launch itself, without the wind-up.
inline constexpr HostMethod<void(HostAddress task, HostAddress ped)> jumpTaskLaunch{0x679B80};
// On a climb task: lets it be interrupted (the character, a priority, an event).
inline constexpr HostMethod<bool(HostAddress task, HostAddress ped, std::int32_t priority, HostAddress event)>
    climbTaskAbortable{0x67A280};
// On a character's task manager (task + 4 of its primary task): the running task of this type,
// or 0. A pointer: only a test of all its bits tells whether a task runs.
inline constexpr HostMethod<HostAddress(HostAddress manager, std::int32_t type)> taskRunning{0x681740};

// Jump task record.
inline constexpr HostAddress jumpTaskBusy = 0x1C;      // u32; while non-zero the game's own jump runs
inline constexpr HostAddress jumpTaskState = 0x20;     // four state bytes, written as one u32
inline constexpr HostAddress jumpTaskAbortPending = 0x28;  // u32; non-zero: the task must be made abortable first

// ---------------------------------------------------------------------------------------------
// What the HUD shows of the game.

inline constexpr HostAddress pedMaxHealth = 0x544;  // f32 on the character record
inline constexpr HostAddress pedArmour = 0x548;     // f32 on the character record
inline constexpr HostAddress playerInfoMaxArmour = 0x150;  // u8 on the player-info record; 0 counts as 100
inline constexpr HostAddress gameClockHours = 0xB70153;    // u8, the in-game clock
inline constexpr HostAddress gameClockMinutes = 0xB70152;  // u8

// ---------------------------------------------------------------------------------------------
// Every routine above as the game declares it (game_routines.h): a declaration that drifts from
// the game's convention, arguments or result does not build.

namespace gameroutines {
static_assert(declaredAsGame(trevik::findPlayerPed, findPlayerPed));
static_assert(declaredAsGame(trevik::findPlayerVehicle, findPlayerVehicle));
static_assert(declaredAsGame(trevik::gameDevice, getD3DDevice));
static_assert(declaredAsGame(trevik::getDeviceTransform, getTransform));
static_assert(declaredAsGame(trevik::findPlayerPad, getPad));
static_assert(declaredAsGame(trevik::weaponInfo, getWeaponInfo));
static_assert(declaredAsGame(trevik::pedWeaponSkill, getWeaponSkill));
static_assert(declaredAsGame(trevik::clumpAnimation, clumpGetAssociation));
static_assert(declaredAsGame(trevik::weaponFire, weaponFire));
static_assert(declaredAsGame(trevik::bulletHitTest, weaponProcessLineOfSight));
static_assert(declaredAsGame(trevik::bulletHitOccupant, checkForShootingVehicleOccupant));
static_assert(declaredAsGame(trevik::bulletImpact, doBulletImpact));
static_assert(declaredAsGame(trevik::incrementStat, incrementStat));
static_assert(declaredAsGame(trevik::completionPercentage, getPercentageProgress));
static_assert(declaredAsGame(trevik::worldLineOfSight, worldProcessLineOfSight));
static_assert(declaredAsGame(trevik::createExplosion, addExplosion));
static_assert(declaredAsGame(trevik::findObjectsAround, findObjectsOfTypeInRange));
static_assert(declaredAsGame(trevik::addBulletTrace, addBulletTrace));
static_assert(declaredAsGame(trevik::padFireHeld, padGetWeapon));
static_assert(declaredAsGame(trevik::padTargetHeld, padGetTarget));
static_assert(declaredAsGame(trevik::padJumpJustDown, padJumpJustDown));
static_assert(declaredAsGame(trevik::padSprintHeld, padGetSprint));
static_assert(declaredAsGame(trevik::padStickX, padGetPedWalkLeftRight));
static_assert(declaredAsGame(trevik::padStickY, padGetPedWalkUpDown));
static_assert(declaredAsGame(trevik::padUpdate, padUpdatePads));
static_assert(declaredAsGame(trevik::setFieldOfView, setFov));
static_assert(declaredAsGame(trevik::setCameraViewWindow, rwCameraSetViewWindow));
static_assert(declaredAsGame(trevik::setCameraViewOffset, rwCameraSetViewOffset));
static_assert(declaredAsGame(trevik::setCameraNearPlane, rwCameraSetNearClipPlane));
static_assert(declaredAsGame(trevik::copyCameraMatrix, copyCameraMatrixToRwCam));
static_assert(declaredAsGame(trevik::updateCameraDerived, calculateDerivedValues));
static_assert(declaredAsGame(trevik::pedBonePosition, getBonePosition));
static_assert(declaredAsGame(trevik::pedWeaponTaken, clearWeaponTarget));
static_assert(declaredAsGame(trevik::pedStopFiring, resetGunFlashAlpha));
static_assert(declaredAsGame(trevik::pedOnFoot, isPedInControl));
static_assert(declaredAsGame(trevik::pedControl, playerPedProcessControl));
static_assert(declaredAsGame(trevik::jumpTaskProcess, jumpProcessPed));
static_assert(declaredAsGame(trevik::climbTaskProcess, climbProcessPed));
static_assert(declaredAsGame(trevik::climbProbe, testForClimb));
static_assert(declaredAsGame(trevik::jumpTaskAbortable, jumpMakeAbortable));
static_assert(declaredAsGame(trevik::jumpTaskLaunch, jumpLaunch));
static_assert(declaredAsGame(trevik::climbTaskAbortable, climbMakeAbortable));
static_assert(declaredAsGame(trevik::taskRunning, findActiveTaskByType));
}  // namespace gameroutines

}  // namespace trevik
