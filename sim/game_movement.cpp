#include "sim/game_movement.h"

#include <cmath>

#include "game/game_interface.h"
#include "sim/game_character.h"
#include "sim/game_platform.h"
#include "sim/game_pad.h"

namespace trevik::game {
namespace {

constexpr std::uint32_t taskSize = 0x40;
// Where the simulated task manager keeps the type of the one task it runs (task + 4 is the manager).
constexpr HostAddress managerTaskType = 4;

struct Movement {
    std::uint32_t flagsSeen = 0;
};

Movement& movement() {
    static Movement instance;
    return instance;
}

// The game's own walking: along the camera's heading at its own pace, slower with a heavy weapon.
void gameControl(HostAddress ped) {
    if (ped == 0) return;  // the method of no character: nothing to move
    const HostAddress slot = heldSlot(ped);
    std::uint32_t flags = 0;
    if (slot != 0) {
        const HostAddress info = weaponInfo(readHost<std::int32_t>(slot + slotWeaponType), 1);
        // A record a test made unreadable stands for memory the plug-in must not trust; the game's
        // own control walks on as with a weapon without flags.
        if (info != 0 && gameMemoryReadable(info + weaponInfoFlags, 4))
            flags = readHost<std::uint32_t>(info + weaponInfoFlags);
    }
    movement().flagsSeen = flags;
    const HostAddress pad = findPlayerPad(0);
    if (pad == 0 || ped != playerCharacter()) return;
    const float x = static_cast<float>(padStickX(pad)) / 128.0f;
    const float y = -static_cast<float>(padStickY(pad)) / 128.0f;
    const float speed = (flags & weaponInfoHeavy) != 0 ? gameHeavyWalkSpeed : gameWalkSpeed;
    const float fx = readHost<float>(cameraFront), fy = readHost<float>(cameraFront + 4);
    const float length = std::sqrt(fx * fx + fy * fy);
    if (!(length > 0.0f)) return;
    const float hx = fx / length, hy = fy / length;
    writeHost<float>(ped + pedVelocityX, (hy * x + hx * y) * speed);
    writeHost<float>(ped + pedVelocityY, (-hx * x + hy * y) * speed);
}

}  // namespace

HostAddress giveTask(HostAddress ped, std::int32_t type, bool windingUp, bool abortPending) {
    if (type == 0) {
        writeHost<HostAddress>(ped + pedTask, 0);
        return 0;
    }
    const HostAddress task = allocateRecord(taskSize);
    writeHost<std::int32_t>(task + 4 + managerTaskType, type);
    writeHost<std::uint32_t>(task + jumpTaskBusy, windingUp ? 1u : 0u);
    writeHost<std::uint32_t>(task + jumpTaskAbortPending, abortPending ? 1u : 0u);
    writeHost<HostAddress>(ped + pedTask, task);
    return task;
}

std::uint32_t flagsSeenByControl() { return movement().flagsSeen; }

void installMovement() {
    provide(gameroutines::playerPedProcessControl, "ped-control", gameControl);
    // The game's jump winds up over several frames before it launches; the plug-in's jump hook
    // launches at once instead.
    provide(gameroutines::jumpProcessPed, "jump-task", [](HostAddress task, HostAddress) {
        writeHost<std::uint32_t>(task + jumpTaskBusy, readHost<std::uint32_t>(task + jumpTaskBusy) + 1);
        return false;
    });
    provide(gameroutines::climbProcessPed, "climb-task", [](HostAddress, HostAddress) { return false; });
    provide(gameroutines::testForClimb, "climb-probe",
            [](HostAddress ped, HostAddress, HostAddress height, HostAddress, std::uint8_t) -> HostAddress {
                writeHost<float>(height, gameLedgeHeight);
                return ped;  // something to climb onto
            });
    provide(gameroutines::jumpMakeAbortable, "jump-abortable", [](HostAddress, HostAddress, std::int32_t, HostAddress) { return true; });
    provide(gameroutines::jumpLaunch, "jump-launch", [](HostAddress, HostAddress ped) {
        writeHost<float>(ped + physicalVelocity + 8, gameJumpSpeed);
    });
    provide(gameroutines::climbMakeAbortable, "climb-abortable",
            [](HostAddress, HostAddress, std::int32_t, HostAddress) { return true; });
    // The running task of the type, or 0: here the manager's one task, the primary task it sits in.
    provide(gameroutines::findActiveTaskByType, "task-running", [](HostAddress manager, std::int32_t type) {
        return readHost<std::int32_t>(manager + managerTaskType) == type ? manager - 4 : HostAddress{0};
    });
}

void resetMovement() { movement() = Movement{}; }

}  // namespace trevik::game
