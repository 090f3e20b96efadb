#include "sim/game_process.h"

#include "host/game_interface.h"
#include "sim/game_camera.h"
#include "sim/game_character.h"
#include "sim/game_log.h"
#include "sim/game_platform.h"
#include "sim/game_pad.h"
#include "sim/game_weapons.h"
#include "sim/game_world.h"

namespace trevik::game {
namespace {

struct Process {
    std::function<void()> mainLoopCall;
    std::uint32_t frameMs = 0;
};

Process& process() {
    static Process instance;
    return instance;
}

// The game's memory that holds the globals the plug-in reads and writes: the field of view, the
// cheat flags, and the block from the blocking flags to the menu flag (camera, pads, clock,
// world options, player infos, front end).
void mapGameGlobals() {
    mapGlobals(0x8D5000, 0x1000);
    mapGlobals(0x969000, 0x1000);
    mapGlobals(0xB5F000, 0xBA8000 - 0xB5F000);
}

}  // namespace

void startGame() {
    resetProcess();
    setMonotonicClock(startClockMs);
    resetHeap();
    resetCharacters();
    resetPad();
    resetCamera();
    resetWeapons();
    resetWorld();
    process() = Process{};
    startLog();

    mapGameGlobals();
    setGameClock(startGameClockMs);
    installWorld();
    installWeapons();
    installPad();
    installCamera();
    installCharacters();
    provide(gameFrameRoutine, "game-frame", gameFrame);
}

void setMainLoopCall(std::function<void()> call) { process().mainLoopCall = std::move(call); }

void runFrame(std::uint32_t ms) {
    process().frameMs = ms;
    advanceMonotonicClock(ms);
    setGameClock(gameClock() + ms);
    if (process().mainLoopCall) {
        process().mainLoopCall();
    } else {
        GameScope game;
        gameFrameRoutine();
    }
}

void gameFrame() {
    GameScope game;
    const std::uint32_t ms = process().frameMs;
    updatePad();
    runKnifeAttack();
    moveCharacters(ms);
    moveObjects(ms);
    advanceAnimations(ms);
    updateGameCamera();
}

std::uint32_t frameMs() { return process().frameMs; }

}  // namespace trevik::game
