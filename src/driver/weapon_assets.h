#pragma once
// The one-time load of everything the first-person mode draws and plays: the 18 viewmodels, the
// renderer's textures and effect models, and the sound bank, from the asset folder beside the game.

#include <filesystem>

namespace trevik {

// Set once loadWeaponAssets has succeeded; never cleared.
extern bool weaponAssetsLoaded;

// Loads, in this order, the viewmodels of WeaponIndex 0..17 (each checked against its clip timing
// list), the renderer's images (M4Renderer::loadImages) and the sounds (M4Audio::load of the folder
// "sounds"), then sets weaponAssetsLoaded and logs "First-person viewmodels, textures, and audio
// loaded.". Does nothing once loaded. The first error propagates as std::runtime_error with the
// loader's message; the flag then stays unset and the viewmodels stay as they were.
void loadWeaponAssets();

// The same from the asset folder `root` instead of the one beside the game (velmar-preview shows a
// pack from wherever it is).
void loadWeaponAssetsFrom(const std::filesystem::path& root);

// Back to the state at the plug-in's load, for a fresh simulated process: nothing marked loaded, no
// viewmodel, and the renderer holding no Direct3D object (its images stay until a load replaces
// them). Must run while the device the renderer prepared still exists.
void resetWeaponAssets();

}  // namespace trevik
