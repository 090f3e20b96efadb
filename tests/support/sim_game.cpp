/*
 * Sets up and drives the simulated game for scenario tests. The constructor starts the game before
 * it creates the player; the control methods write state that stays set, and step, stepFor or
 * press then run the frames that see it. The weapon getters look up the slot in hand anew at every
 * call, so they follow a switch or a respawn.
 */
#include "support/sim_game.h"

#ifndef _WIN32
#include <algorithm>

#include "driver/frame_driver.h"
#include "hooks/code_patching.h"
#include "game/game_interface.h"
#include "hooks/input_hooks.h"
#include "sim/platform/sim_platform.h"
#include "platform/windows_api.h"
#include "sim/game_render.h"

namespace trevik::test {

GameScenario::GameScenario(Vec3 at) {
    game::startGame();
    // The plug-in's drawing is what scenario tests look at; the game's own picture would only cost
    // time on the software device.
    game::drawGamePicture(false);
    player_ = game::createPlayer(at);
}

HostAddress GameScenario::equip(std::int32_t weaponType, std::int32_t ammo) {
    const HostAddress slot = game::giveWeapon(player_, weaponType, ammo);
    game::holdWeapon(player_, weaponType);
    return slot;
}

void GameScenario::switchTo(std::int32_t weaponType) {
    if (weaponType == 0)
        game::holdNothing(game::playerCharacter());
    else
        game::holdWeapon(game::playerCharacter(), weaponType);
}

void GameScenario::die() { game::setHealth(game::playerCharacter(), 0.0f); }

HostAddress GameScenario::respawn(Vec3 at) {
    player_ = game::createPlayer(at);
    return player_;
}

HostAddress GameScenario::held() const { return game::heldSlot(game::playerCharacter()); }

// An empty hand gives slot 0, which is no record to read, so these three return 0 then.
std::int32_t GameScenario::clip() const { return held() == 0 ? 0 : readHost<std::int32_t>(held() + slotClipAmmo); }
std::int32_t GameScenario::total() const { return held() == 0 ? 0 : readHost<std::int32_t>(held() + slotTotalAmmo); }
std::int32_t GameScenario::state() const { return held() == 0 ? 0 : readHost<std::int32_t>(held() + slotState); }

void GameScenario::stick(std::int16_t x, std::int16_t y) {
    game::padControls().stickX = x;
    game::padControls().stickY = y;
}

void GameScenario::mouse(bool left, bool right) {
    game::padControls().leftMouse = left;
    game::padControls().rightMouse = right;
    sim::setKeyDown(VK_LBUTTON, left);
    sim::setKeyDown(VK_RBUTTON, right);
}

void GameScenario::key(int virtualKey, bool down) { sim::setKeyDown(virtualKey, down); }

// The extra frame after the release lets the frame code see the key up, so two calls in a row
// count as two presses. With the default, one call runs two frames.
void GameScenario::press(int virtualKey, int frames) {
    key(virtualKey, true);
    step(frames);
    key(virtualKey, false);
    step();
}

void GameScenario::focus(bool ours) { sim::setForeground(ours); }

void GameScenario::mainLoop(std::function<void()> call) {
    game::setMainLoopCall(std::move(call));
    filterFiringSites();
}

void GameScenario::runPluginFrames() {
    // Saved before the call site is redirected, so that frameTick has the game's own routine to
    // reach from its first frame.
    replacedFrameRoutine = game::gameFrameRoutine.address;
    redirectCall(game::mainLoopCallSite, hostAddressOf(&frameTick));
    filterFiringSites();
}

void GameScenario::filterFiringSites() {
    for (HostAddress site : game::firingCallSites)
        if (callTargetAt(site) != 0) redirectCall(site, hostAddressOf(&firingFilter));
}

void GameScenario::step(int frames, std::uint32_t ms) {
    for (int i = 0; i < frames; ++i) game::runFrame(ms);
}

void GameScenario::stepFor(std::uint32_t totalMs, std::uint32_t frameMs) {
    // A total of 40 ms in frames of 16 runs 16, 16 and 8; a total of 0 runs none. frameMs must be
    // above 0, or the total never shrinks.
    while (totalMs > 0) {
        const std::uint32_t ms = std::min(totalMs, frameMs);
        game::runFrame(ms);
        totalMs -= ms;
    }
}

}  // namespace trevik::test
#endif
