#pragma once
// The scenario harness on the simulated game: a fresh game with the player's character on foot,
// weapons given and taken in hand, keys, mouse buttons and pad controls held, and frames stepped
// with time. Linux build only.

#ifndef _WIN32
#include <cstdint>
#include <functional>

#include "platform/host_process.h"
#include "sim/game_character.h"
#include "sim/game_log.h"
#include "sim/game_pad.h"
#include "sim/game_process.h"

namespace trevik::test {

inline constexpr std::uint32_t frame60Hz = 16;

class GameScenario {
public:
    // A fresh game, the player standing at `at` with nothing in hand, the camera behind.
    explicit GameScenario(Vec3 at = {0.0f, 0.0f, 1.0f});

    HostAddress player() const { return player_; }

    // Gives `ammo` cartridges of a game weapon type and takes the weapon in hand; returns its slot.
    HostAddress equip(std::int32_t weaponType, std::int32_t ammo);
    // Takes a weapon type the character already has in hand (or puts the weapon away: type 0).
    void switchTo(std::int32_t weaponType);
    // The character dies (health 0; it stays down), or a new player character replaces it (the
    // old record is freed, so pointers to it are stale).
    void die();
    HostAddress respawn(Vec3 at = {0.0f, 0.0f, 1.0f});
    // The slot in hand (0 when none) and its counts.
    HostAddress held() const;
    std::int32_t clip() const;
    std::int32_t total() const;
    std::int32_t state() const;

    // Controls, held until changed. The mouse buttons are both the game's mouse words and the
    // keyboard state the plug-in reads.
    void holdFire(bool down) { game::padControls().fire = down; }
    void holdTarget(bool down) { game::padControls().target = down; }
    void holdJump(bool down) { game::padControls().jump = down; }
    void holdSprint(bool down) { game::padControls().sprint = down; }
    void stick(std::int16_t x, std::int16_t y);
    void mouse(bool left, bool right);
    void key(int virtualKey, bool down);
    // Holds a key for `frames` frames, then releases it and steps one more frame.
    void press(int virtualKey, int frames = 1);
    void focus(bool ours);

    // What runs as the main loop's call each frame (default: the game's frame routine). A loop of
    // the plug-in's steps has the firing filter at the firing sites, as the installed plug-in does.
    void mainLoop(std::function<void()> call);
    // The plug-in's frame tick in place of the main loop's call, reaching the game's frame
    // routine through the replaced-routine pointer, and the firing filter at the firing sites, as
    // the installed patches do (the other hooks stay out, so each test sees the game's own
    // movement and drawing).
    void runPluginFrames();
    // `frames` frames of `ms` each.
    void step(int frames = 1, std::uint32_t ms = frame60Hz);
    // Frames of `frameMs` until `totalMs` have passed (the last one shorter if need be).
    void stepFor(std::uint32_t totalMs, std::uint32_t frameMs = frame60Hz);

private:
    void filterFiringSites();

    HostAddress player_ = 0;
};

}  // namespace trevik::test
#endif
