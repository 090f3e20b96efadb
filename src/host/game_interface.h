#pragma once
// The fixed addresses of GTA San Andreas 1.0 US (image base 0x400000) that the plug-in shares
// between its parts: the records it reads and writes, with their field offsets, and the routines it
// calls. This is the one place those numbers live; the executable is verified to be 1.0 US before
// any of them is used.

#include <cstdint>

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

}  // namespace trevik
