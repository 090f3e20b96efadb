#pragma once
// The simulated game's characters: the player's and others, with their weapon slots, health,
// position and matrix, stance, model clump and running animations, and the routines the plug-in
// calls on them. A character is a record on the game's heap; replacing or freeing it leaves any
// pointer kept to it stale, as in the game.

#include <cstdint>
#include <string>

#include "lithtech/math.h"
#include "platform/host_process.h"

namespace trevik::game {

inline constexpr std::uint32_t characterRecordSize = 0x7A0;
inline constexpr std::uint32_t noWeaponSlot = 0;  // slot 0 holds the bare fists
inline constexpr float defaultHeadHeight = 0.7f;  // head bone above the character's position

// A character at `position` (its centre; the feet are 1.0 below), standing, at full health.
HostAddress createCharacter(Vec3 position);
// The local player's character: the first player-info record points to it. Replaces (and frees)
// any earlier player character.
HostAddress createPlayer(Vec3 position = {0.0f, 0.0f, 1.0f});
// The first player-info record's character, or 0.
HostAddress playerCharacter();
// Frees a character record: pointers kept to it become stale.
void removeCharacter(HostAddress ped);

void setHealth(HostAddress ped, float health);
float health(HostAddress ped);
void setPosition(HostAddress ped, Vec3 position);
Vec3 position(HostAddress ped);
void setCrouching(HostAddress ped, bool crouching);
// Where bone 8, the head, sits above the character's position (default 0.7).
void setHeadHeight(HostAddress ped, float height);
// Standing on the ground and walking under control (default) or in the air.
void setOnFoot(HostAddress ped, bool onFoot);
// The character's flags byte (first person stays off while bits 0xA are set) and move state.
void setCharacterFlags(HostAddress ped, std::uint8_t flags);
void setMoveState(HostAddress ped, std::int32_t state);

// The game's gun flash of a character's shot: set by the game's own weapon fire, counted down by
// each game frame to -1; and how often CPed::ResetGunFlashAlpha hid a character's flash.
void flashGun(HostAddress ped);
void fadeGunFlashes();
std::uint32_t gunFlashResets(HostAddress ped);

// ---------------------------------------------------------------------------------------------
// Weapons: each weapon type belongs to one of the 13 slots, as in the game.

// The slot number (0..12) of a weapon type.
std::uint32_t slotNumberOfType(std::int32_t weaponType);
// The weapon-slot record of slot `number` of the character.
HostAddress weaponSlot(HostAddress ped, std::uint32_t number);
// Gives the character `ammo` cartridges of a weapon type, as a pickup does: the type's slot gets
// the type, its total grows by `ammo` and its clip is filled up to the weapon's clip size.
// Returns the slot record. The held slot does not change.
HostAddress giveWeapon(HostAddress ped, std::int32_t weaponType, std::int32_t ammo);
// Makes the slot of a weapon type current (the character takes the weapon in hand).
void holdWeapon(HostAddress ped, std::int32_t weaponType);
// Makes slot 0 (no weapon) current.
void holdNothing(HostAddress ped);
// The record of the slot in hand, or 0 when the current slot number is above 12.
HostAddress heldSlot(HostAddress ped);

// The skill level the character reports for a weapon type (default 1).
void setWeaponSkill(HostAddress ped, std::int32_t weaponType, std::int8_t skill);

// ---------------------------------------------------------------------------------------------
// Vehicles: entering gives the player a vehicle record (first person needs none) and the in-car
// camera; leaving gives back the on-foot camera mode and the slot held before.

void enterVehicle(HostAddress ped);
void leaveVehicle(HostAddress ped);

// ---------------------------------------------------------------------------------------------
// Animations on the character's model clump, as the game's animation lookup finds them.

// Starts a running animation of `name` (weight 1, rising 0, time 0, `lengthSeconds` long); the
// game frame advances it and removes it at its end.
void startAnimation(HostAddress ped, const std::string& name, float lengthSeconds = 0.8f);
// The animation record of `name` on the character, or 0.
HostAddress animationRecord(HostAddress ped, const std::string& name);
// The game's own step: running animations advance by `ms`; ended ones are removed.
void advanceAnimations(std::uint32_t ms);

// The game moves every character by its velocity each frame.
void moveCharacters(std::uint32_t ms);

// The game's own knife attack: while the player holds the knife and the game reads its fire
// control as held, an attack animation ("knife_1") runs on the player, started again when the last
// one has ended. The plug-in does not block the knife's attack; it watches these animations.
void runKnifeAttack();

void installCharacters();
void resetCharacters();

}  // namespace trevik::game
