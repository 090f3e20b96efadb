/*
 * Plays a script's steps into the simulated game and writes trace lines for what the game did in
 * response. runScriptFrames drives it: it sets the clock, hands over the steps that are due, runs
 * one game frame and calls the caller's frameEnd. applyGameCommand carries out the steps that
 * concern the game, and traceGameFrameEnd reports a frame's calls, log lines, ammunition and
 * call-site counts. They share the state in gameTrace(), which holds the current time, the last
 * slot records and the running totals, so followForeignCalls has to name its sites before the
 * frames to be counted.
 */
#include "game_session.h"

#include <cstdio>
#include <string>
#include <vector>

#include "game/game_interface.h"
#include "sim/game_foreign_calls.h"
#include "sim/game_camera.h"
#include "sim/game_character.h"
#include "sim/game_log.h"
#include "sim/game_pad.h"
#include "sim/game_process.h"
#include "sim/game_render.h"
#include "sim/game_weapons.h"
#include "sim/game_world.h"
#include "weapons/weapon_catalogue.h"

namespace trevik::simtool {
namespace {

constexpr HostAddress armourOffset = 0x548;  // f32 beside the health

// At least six upper-case digits, padded with zeros: 0x53E981 becomes "53E981" and 0x1234 becomes
// "001234".
std::string hexSite(HostAddress site) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(site));
    return text;
}

bool listedForeignCall(HostAddress site) {
    for (const game::ForeignCallCounts& each : gameTrace().foreignCalls)
        if (each.site == site) return true;
    return false;
}

// Writes the weapon straight into the slot its type belongs to, replacing what was there, with the
// first number as clip and the second as total. The step must name a weapon, because its index is
// used unchecked; without a player nothing happens.
void giveWeapon(const Step& step) {
    const HostAddress ped = game::playerCharacter();
    if (ped == 0) return;
    const std::int32_t type = gameWeaponTypes[static_cast<std::size_t>(step.weapon)];
    const HostAddress slot = game::weaponSlot(ped, game::slotNumberOfType(type));
    game::GameScope game;
    writeHost<std::int32_t>(slot + slotWeaponType, type);
    writeHost<std::int32_t>(slot + slotState, 0);
    writeHost<std::int32_t>(slot + slotClipAmmo, static_cast<std::int32_t>(step.numbers[0]));
    writeHost<std::int32_t>(slot + slotTotalAmmo, static_cast<std::int32_t>(step.numbers[1]));
}

// Reports a shot only when the game itself fired it from the slot the player holds; other shots
// pass without a line.
void weaponFired(HostAddress slot, HostAddress, bool byGame) {
    const HostAddress ped = game::playerCharacter();
    if (byGame && ped != 0 && slot == game::heldSlot(ped)) trace("T game-fire");
}

// Looks a type up in the catalogue backwards; a type that is not in it gives an empty name, which
// traceAmmo takes as a sign to stay silent.
std::string weaponName(std::int32_t type) {
    for (std::size_t i = 0; i < gameWeaponTypes.size(); ++i)
        if (gameWeaponTypes[i] == type) return std::string(weaponKeys[i]);
    return {};
}

// Compares the player's slots with the records of the previous call and writes a line for a slot
// that differs. Without a player the slots count as default records, so a vanished player shows up
// as a change too.
void traceAmmo() {
    const HostAddress ped = game::playerCharacter();
    for (std::uint32_t number = 0; number < gameTrace().slots.size(); ++number) {
        SlotRecord now;
        if (ped != 0) {
            const HostAddress slot = game::weaponSlot(ped, number);
            now = {readHost<std::int32_t>(slot + slotWeaponType), readHost<std::int32_t>(slot + slotState),
                   readHost<std::int32_t>(slot + slotClipAmmo), readHost<std::int32_t>(slot + slotTotalAmmo)};
        }
        SlotRecord& last = gameTrace().slots[number];
        if (now == last) continue;
        // A slot that has just been emptied has type 0, so its line goes under the weapon it held
        // before.
        const std::string name = weaponName(now.type != 0 ? now.type : last.type);
        // Stored before the name is tested, so a change without a name is also taken as seen and
        // does not come up again.
        last = now;
        if (name.empty()) continue;
        trace("T ammo " + name + " clip=" + std::to_string(now.clip) + " total=" + std::to_string(now.total) +
              " state=" + std::to_string(now.state));
    }
}

}  // namespace

// The player comes first because the camera is placed by its address. The other calls give two
// opposite corners: the vehicle measures 2 by 4 by 1.5.
void buildScene() {
    const HostAddress player = game::createPlayer({0.0f, 0.0f, 1.0f});
    game::placeCameraBehind(player);
    game::addWall({-8.0f, 14.0f, 0.0f}, {8.0f, 15.0f, 6.0f});
    game::addBox({2.0f, 6.0f, 0.0f}, {3.0f, 7.0f, 1.0f}, game::objectEntity);
    game::addBox({-5.0f, 7.0f, 0.0f}, {-3.0f, 11.0f, 1.5f}, game::vehicleEntity);
}

// True means the step was the game's to handle, even when there was no player to act on; false
// leaves it to the caller. The player is looked up anew on each call, since a newPed step creates
// another one.
bool applyGameCommand(const Step& step) {
    const HostAddress ped = game::playerCharacter();
    switch (step.command) {
        case Command::give: giveWeapon(step); return true;
        case Command::hold:
            if (ped == 0) return true;
            // A negative weapon index stands for empty hands and must not reach the catalogue
            // lookup below.
            if (step.weapon < 0)
                game::holdNothing(ped);
            else
                game::holdWeapon(ped, gameWeaponTypes[static_cast<std::size_t>(step.weapon)]);
            return true;
        case Command::fire: game::padControls().fire = step.on; return true;
        case Command::jump: game::padControls().jump = step.on; return true;
        case Command::aim: game::padControls().target = step.on; return true;
        case Command::sprint: game::padControls().sprint = step.on; return true;
        case Command::stick:
            game::padControls().stickX = static_cast<std::int16_t>(step.numbers[0]);
            game::padControls().stickY = static_cast<std::int16_t>(step.numbers[1]);
            return true;
        case Command::health:
            if (ped != 0) game::setHealth(ped, static_cast<float>(step.numbers[0]));
            return true;
        case Command::armour:
            if (ped != 0) {
                game::GameScope game;
                writeHost<float>(ped + armourOffset, static_cast<float>(step.numbers[0]));
            }
            return true;
        case Command::money: game::setMoney(static_cast<std::int32_t>(step.numbers[0])); return true;
        case Command::volume: game::setSoundVolume(static_cast<std::uint8_t>(step.numbers[0])); return true;
        case Command::menu: game::setMenuActive(step.on); return true;
        case Command::vehicle:
            if (ped != 0) step.on ? game::enterVehicle(ped) : game::leaveVehicle(ped);
            return true;
        case Command::cameraMode: game::setCameraMode(static_cast<std::uint16_t>(step.numbers[0])); return true;
        case Command::newPed: game::createPlayer(); return true;
        case Command::reset: game::requestDeviceReset(); return true;
        case Command::driverReset: game::requestDriverReset(); return true;
        // Listed by name instead of under a default, so a compiler that warns about unhandled
        // enumerators can point out a newly added command.
        case Command::key:
        case Command::focus:
        case Command::device:
        case Command::d3dFail:
        case Command::snapshot: return false;
    }
    return false;
}

// Created on first use and shared by the functions here, so a change made through the reference is
// seen by the others.
GameTrace& gameTrace() {
    static GameTrace instance;
    return instance;
}

// Stamps the line with the time of the current frame, so that time has to be set before anything
// is traced.
void trace(const std::string& text) { printTraceLine(gameTrace().nowMs, text); }

void traceGameFire() { game::observeWeaponFire(weaponFired); }

void traceLog() {
    for (const std::string& line : newLogLines(gameTrace().log)) trace("T log " + line);
}

void traceGameFrameEnd() {
    for (const game::GameCall& call : game::gameCalls())
        if (call.routine == bulletImpact.address)
            trace("T bullet");
        else if (call.routine == gameroutines::resetGunFlashAlpha.address)
            trace("T gun-flash-reset");
    // Cleared once the calls are reported, or the next frame would report them again.
    game::clearGameLog();
    traceLog();
    traceAmmo();
    traceForeignCalls();
}

// Starts the totals of the given sites at zero; a site not named here is left out of both the
// frame lines and the totals.
void followForeignCalls(const std::vector<HostAddress>& sites) {
    gameTrace().foreignCalls.clear();
    for (const HostAddress site : sites) gameTrace().foreignCalls.push_back({site, 0, 0, 0});
    game::takeForeignCallCounts();  // what the game's start counted is not the session's
}

void traceForeignCalls() {
    // What another module on a call site sees: its function runs as often as the game makes the
    // call, and the game's routine as often as well; a frame where either differs is written.
    GameTrace& state = gameTrace();
    for (const game::ForeignCallCounts& frame : game::takeForeignCallCounts()) {
        if (!listedForeignCall(frame.site)) continue;
        for (game::ForeignCallCounts& total : state.foreignCalls)
            if (total.site == frame.site) {
                total.made += frame.made;
                total.other += frame.other;
                total.routine += frame.routine;
            }
        // The totals above grow in either case. A frame with made=3, other=3 and routine=3 writes
        // nothing, while routine=2 would write a line.
        if (frame.other != frame.made || frame.routine != frame.made)
            trace("T foreign-call " + hexSite(frame.site) + " made=" + std::to_string(frame.made) +
                  " other=" + std::to_string(frame.other) + " routine=" + std::to_string(frame.routine));
    }
}

// Takes the time from its caller instead of the frame clock, and prints a followed site even if
// its counts are zero.
void printForeignCallTotals(std::uint32_t ms) {
    for (const game::ForeignCallCounts& total : gameTrace().foreignCalls)
        printTraceLine(ms, "T foreign-call " + hexSite(total.site) + " made=" + std::to_string(total.made) +
                               " other=" + std::to_string(total.other) + " routine=" + std::to_string(total.routine));
}

namespace {

// Worked out from the frame number, not by adding up steps, so rounding does not build up: at 60
// fps the frames fall at 0, 16, 33 and 50 ms. The rate must not be zero.
std::uint32_t frameTime(std::uint64_t frame, std::uint32_t fps) { return static_cast<std::uint32_t>(frame * 1000 / fps); }

}  // namespace

// Applies a step once, in the first frame whose time has reached it: at 60 fps a step at 20 ms
// waits for the frame at 33 ms. Steps due in the same frame run in the order of the script.
void runScriptFrames(const Script& script, std::uint32_t fps, const std::function<void(const Step&)>& apply,
                     const std::function<void()>& frameEnd) {
    std::vector<bool> applied(script.steps.size(), false);
    for (std::uint64_t frame = 0;; ++frame) {
        const std::uint32_t now = frameTime(frame, fps);
        // A frame that falls exactly on the end still runs; a step due later than the last frame
        // is not applied.
        if (now > script.endMs) break;
        // Set before the steps run, so lines they trace carry this frame's time.
        gameTrace().nowMs = now;
        for (std::size_t i = 0; i < script.steps.size(); ++i) {
            if (applied[i] || script.steps[i].atMs > now) continue;
            applied[i] = true;
            apply(script.steps[i]);
        }
        // The game gets the difference of the rounded times, 16, 17 and 17 ms at 60 fps, so its
        // clock keeps pace with the trace. The first frame has none before it and passes 0.
        game::runFrame(frame == 0 ? 0 : now - frameTime(frame - 1, fps));
        frameEnd();
    }
}

}  // namespace trevik::simtool
