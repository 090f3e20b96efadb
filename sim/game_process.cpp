#include "sim/game_process.h"

#include "game/game_interface.h"
#include "sim/game_camera.h"
#include "sim/game_character.h"
#include "sim/game_code.h"
#include "sim/game_foreign_calls.h"
#include "sim/game_log.h"
#include "sim/game_movement.h"
#include "sim/game_pad.h"
#include "sim/game_platform.h"
#include "sim/game_render.h"
#include "sim/game_weapons.h"
#include "sim/game_world.h"

namespace trevik::game {
namespace {

struct Process {
    std::function<void()> mainLoopCall;
    std::uint32_t frameMs = 0;
    bool resetRequested = false;
    std::uint32_t lastGameShotMs = 0;
    HostAddress probeRecord = 0;  // where the game's ledge probe writes what it found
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

// The methods of the three tables besides the one the plug-in takes over: other code of the same
// classes, which the game does not reach in this simulation but which exists at those addresses.
template <class Signature>
void registerOtherEntries(const MethodTable& table, std::function<Signature> body) {
    for (std::uint32_t i = 0; i < table.entries; ++i) {
        const HostAddress entry = peekGame<HostAddress>(table.table + i * 4);
        if (!routineDefined(entry)) defineRoutine<Signature>(entry, CallConvention::member, body);
    }
}

// Another module that replaced a table's entry before the plug-in was loaded passes each call on
// to the game's method, as such a module does.
void registerForeignEntries() {
    defineRoutine<void(HostAddress)>(foreignEntry(pedControlTable), CallConvention::member,
                                     [](HostAddress ped) { pedControl(ped); });
    defineRoutine<bool(HostAddress, HostAddress)>(
        foreignEntry(jumpTaskTable), CallConvention::member,
        [](HostAddress task, HostAddress ped) { return jumpTaskProcess(task, ped); });
    defineRoutine<bool(HostAddress, HostAddress)>(
        foreignEntry(climbTaskTable), CallConvention::member,
        [](HostAddress task, HostAddress ped) { return climbTaskProcess(task, ped); });
}

void registerTableEntries() {
    registerOtherEntries<void(HostAddress)>(pedControlTable, [](HostAddress) {});
    registerOtherEntries<bool(HostAddress, HostAddress)>(jumpTaskTable, [](HostAddress, HostAddress) { return false; });
    registerOtherEntries<bool(HostAddress, HostAddress)>(climbTaskTable, [](HostAddress, HostAddress) { return false; });
    registerForeignEntries();
}

// The player's firing code: while the game reads its fire control as held, it fires the weapon in
// hand at its own pace, through the second firing site while aiming when the image has one. A
// character at health 0 is down and fires nothing, whatever the pad says.
void runPlayerFiring() {
    const HostAddress ped = playerCharacter();
    const HostAddress slot = ped != 0 && health(ped) > 0.0f ? heldSlot(ped) : 0;
    if (slot == 0 || readHost<std::int32_t>(slot + slotWeaponType) == 0) return;
    const HostAddress pad = findPlayerPad(0);
    if (pad == 0 || padFireHeld(pad, ped) == 0) return;
    if (gameClock() - process().lastGameShotMs < gameFireIntervalMs) return;
    process().lastGameShotMs = gameClock();
    const bool aiming = padTargetHeld(pad) && peekGame<std::uint8_t>(firingCallSites[1]) == 0xE8;
    const Vec3 origin = position(ped) + Vec3{0.0f, 0.0f, defaultHeadHeight};
    const Vec3 target = origin + cameraFrontVector() * 50.0f;
    const Vec3* from = &origin;
    const Vec3* to = &target;
    setGameFiring(true);
    callAt<bool>(aiming ? firingCallSites[1] : firingCallSites[0], weaponFire.address, slot, ped, from, from,
                 HostAddress{0}, to, static_cast<const Vec3*>(nullptr));
    setGameFiring(false);
}

// The ledge probe at `site`: something to climb onto starts the climb task.
void probeForLedge(HostAddress ped, HostAddress site) {
    const HostAddress record = process().probeRecord;
    const HostAddress found = callAt<HostAddress>(site, climbProbe.address, ped, record, record + 0xC, record + 0x10,
                                                  std::uint8_t{0});
    if (found != 0 && readHost<float>(record + 0xC) > 0.0f) giveTask(ped, climbTaskType);
}

// The character's primary task through its class's table entry; a task that reports it is done
// ends. A jump probes for a ledge in its launch, a character in the air on its way.
void runTask(HostAddress ped) {
    const HostAddress task = readHost<HostAddress>(ped + pedTask);
    if (task != 0) {
        if (taskRunning(task + 4, jumpTaskType) != 0) {
            if (callEntry<bool>(jumpTaskTable.table, jumpTaskTable.hookedIndex, task, ped))
                writeHost<HostAddress>(ped + pedTask, 0);
            probeForLedge(ped, climbProbeJumpSite);
        } else if (taskRunning(task + 4, climbTaskType) != 0) {
            if (callEntry<bool>(climbTaskTable.table, climbTaskTable.hookedIndex, task, ped))
                writeHost<HostAddress>(ped + pedTask, 0);
        }
    }
    if ((readHost<std::uint8_t>(ped + pedGroundFlags) & 3) == 0 && readHost<HostAddress>(ped + pedTask) == 0)
        probeForLedge(ped, climbProbeAirborneSite);
}

}  // namespace

void startGame(const ImageOptions& options) {
    resetProcess();
    setMonotonicClock(startClockMs);
    resetHeap();
    resetCharacters();
    resetPad();
    resetCamera();
    resetWeapons();
    resetWorld();
    resetMovement();
    resetRender();
    process() = Process{};
    startLog();

    layOutImage(options);
    mapGameGlobals();
    setGameClock(startGameClockMs);
    installWorld();
    installWeapons();
    installPad();
    installCamera();
    installCharacters();
    installMovement();
    installRender();
    provide(gameFrameRoutine, "game-frame", gameFrame);
    registerTableEntries();
    installForeignCalls();
    GameScope game;
    process().probeRecord = allocateRecord(0x20);
}

void setMainLoopCall(std::function<void()> call) { process().mainLoopCall = std::move(call); }

void requestDeviceReset() { process().resetRequested = true; }

void runFrame(std::uint32_t ms) {
    process().frameMs = ms;
    advanceMonotonicClock(ms);
    setGameClock(gameClock() + ms);
    if (process().resetRequested) {
        process().resetRequested = false;
        resetDeviceInDriver();
    }
    if (process().mainLoopCall) {
        process().mainLoopCall();
    } else {
        GameScope game;
        noteCallMade(mainLoopCallSite);
        callAt<void>(mainLoopCallSite, gameFrameRoutine.address);
    }
    renderFrame();
}

void gameFrame() {
    GameScope game;
    noteRoutineRun(mainLoopCallSite);
    const std::uint32_t ms = process().frameMs;
    callAt<void>(padUpdateCallSite, padUpdate.address);
    runPlayerFiring();
    runKnifeAttack();
    if (const HostAddress ped = playerCharacter()) {
        callEntry<void>(pedControlTable.table, pedControlTable.hookedIndex, ped);
        runTask(ped);
    }
    moveCharacters(ms);
    fadeGunFlashes();
    moveObjects(ms);
    advanceAnimations(ms);
    updateGameCamera();
}

std::uint32_t frameMs() { return process().frameMs; }

}  // namespace trevik::game
