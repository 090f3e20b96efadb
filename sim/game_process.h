#pragma once
// The simulated GTA San Andreas 1.0 US process as the plug-in sees it, laid out whole: the
// globals at their addresses, the pad, the camera, the weapon-info records, the scene, and every
// routine the plug-in calls registered at its address with its signature. A test starts a fresh
// game, creates the player and the scene, and steps frames; the game log records what the
// plug-in asked.
//
// One frame of the game: the clock advances (the game's own and the monotonic one), then the main
// loop's call runs (the plug-in's frame tick once it is installed, else the game's frame routine
// directly). The game's frame routine updates the pad, runs the player's knife attack, moves
// characters and objects, advances animations and moves the camera behind the player.

#include <cstdint>
#include <functional>

#include "platform/host_process.h"

namespace trevik::game {

// The game's per-frame routine that the main loop calls (through the call the plug-in replaces).
inline constexpr HostRoutine<void()> gameFrameRoutine{0x53BEE0};
inline constexpr std::uint32_t startGameClockMs = 500000;
inline constexpr std::uint64_t startClockMs = 10000;

// A fresh process: the simulated platform reset, then the game laid out. No characters yet.
void startGame();

// What the main loop calls each frame; by default the game's frame routine. A test that drives
// the plug-in sets the plug-in's frame tick here.
void setMainLoopCall(std::function<void()> call);

// One frame of `ms` milliseconds.
void runFrame(std::uint32_t ms);

// The game's frame routine itself (what gameFrameRoutine runs).
void gameFrame();

// The length of the frame being run.
std::uint32_t frameMs();

}  // namespace trevik::game
