#pragma once
// The simulated GTA San Andreas 1.0 US process as the plug-in sees it, laid out whole: the
// executable image with its call instructions and method tables, the globals at their addresses,
// the pad, the camera, the weapon-info records, the scene, and every routine the plug-in calls
// registered at its address with its signature. A test starts a fresh game, creates the player and
// the scene, and steps frames; the game log records what the plug-in asked.
//
// One frame of the game: the clock advances (the game's own and the monotonic one); RenderWare's
// driver resets the device when a reset was asked for; the main loop's call at 0x53E981 runs through its
// call instruction (the game's frame routine, or whatever a patch put there); then the render
// routine draws the frame through its passes (game_render.h). The game's frame routine updates the
// pad through its call, lets the player's firing code fire through its firing sites, runs the
// player's knife attack, the character's control method through its table entry, the character's
// jump or climb task through their table entries and the ledge probes through their calls, moves
// characters and objects, advances animations and moves the camera behind the player.

#include <cstdint>
#include <functional>

#include "platform/host_process.h"
#include "sim/game_image.h"

namespace trevik::game {

// The game's per-frame routine that the main loop calls (through the call the plug-in replaces).
inline constexpr HostRoutine<void()> gameFrameRoutine{0x53BEE0};
inline constexpr std::uint32_t startGameClockMs = 500000;
inline constexpr std::uint64_t startClockMs = 10000;
// The game's own firing code fires at most this often while the fire control is held.
inline constexpr std::uint32_t gameFireIntervalMs = 100;
// The task types the game's task manager runs for a jump and a climb.
inline constexpr std::int32_t jumpTaskType = 211;
inline constexpr std::int32_t climbTaskType = 254;

// A fresh process: the simulated platform reset, then the game laid out on an image with
// `options`. No characters yet.
void startGame(const ImageOptions& options = {});

// Replaces what the main loop runs each frame (by default the call at 0x53E981 as the image holds
// it). A test that drives the plug-in's frame tick without installing it sets it here.
void setMainLoopCall(std::function<void()> call);

// RenderWare's driver resets the device at the start of the next frame, before its main-loop call.
void requestDeviceReset();

// One frame of `ms` milliseconds.
void runFrame(std::uint32_t ms);

// The game's frame routine itself (what gameFrameRoutine runs).
void gameFrame();

// The length of the frame being run.
std::uint32_t frameMs();

}  // namespace trevik::game
