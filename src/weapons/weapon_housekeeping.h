#pragma once
// The changes the frame driver asks of the weapon in hand (start a reload, a holster or a fire-mode
// selection, end the activation) and the bookkeeping that keeps the game's own weapon-slot record
// in step with the plug-in's cartridge count. The plug-in counts the cartridges itself while first
// person is active; the game's record must still show the right clip and total (its HUD, pickups
// and saves read them), never negative, and must never let the game fire the weapon by itself.

#include <cstdint>

namespace trevik {

// The game's weapon slot still has to be put into its final state: set by a reload start and by a
// sync while reserve cartridges exist, cleared only by releaseGameWeapon.
extern bool ammoDirty;

// Starts the weapon's tactical or empty reload towards its target count (magazine plus chamber, or
// the magazine alone from empty). Nothing while a clip plays, with no reserve, with a full weapon,
// or for the grenade and knife.
void startReload(std::uint64_t nowMs);

// Starts the weapon's holster clip (its empty or spent holster for the empty pistols and LAW).
// Nothing while a holster already plays.
void startHolster(std::uint64_t nowMs);

// Starts the clip that moves the fire selector to the other mode; the mode itself changes at the
// clip's SelectFire event. Nothing for weapons without a selector.
void startFireModeSelect(std::uint64_t nowMs);

// Takes the game slot's total as the truth: limits `loaded` to it, sets `reserve`, and puts the
// game's clip count where the game's HUD and fire logic expect it.
void syncAmmoToGame();

// Keeps the game from firing the weapon on its own while first person holds it.
void holdGameWeapon();

// Gives the weapon slot back to the game in a state it can fire from; clears ammoDirty.
void releaseGameWeapon();

// Ends the current activation: remembers the weapon's cartridges and fire mode, gives back to the
// game's clip what was set aside when the activation began, and clears the per-activation state of
// firing, grenade, knife, zoom and composition.
void releaseWeapon();

}  // namespace trevik
