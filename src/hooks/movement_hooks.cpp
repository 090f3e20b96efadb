#include "hooks/movement_hooks.h"

#include <algorithm>
#include <cmath>

#include "driver/frame_driver.h"
#include "common/settings.h"
#include "hooks/diagnostics.h"
#include "game/game_interface.h"
#include "weapons/input_sampling.h"
#include "game/memory_probes.h"
#include "weapons/weapon_catalogue.h"

namespace trevik {

namespace {

// The heavy weapons' weapon-info flags: "heavy" (0x200) slows the character down and locks it while
// aiming; 0x2 lets it move while the rocket or grenade launcher is raised.

// Camera modes of aiming a heavy weapon over the shoulder, which lock the character in place; the
// plain follow mode (4) walks.
constexpr std::uint16_t followCameraMode = 4;
bool heavyAimCameraMode(std::uint16_t mode) { return mode == 8 || mode == 40 || mode == 51 || mode == 52; }

// Speeds, world units per frame step, at a stick deflection of 1.
constexpr float stickDeadZone = 0.095f;
constexpr float crouchSpeed = 0.029f;
constexpr float forwardSpeed = 0.07f;
constexpr float backwardSpeed = 0.057f;
constexpr float sprintFactor = 1.12f;
constexpr float sprintMinimum = 0.112f;
constexpr float taskMovementScale = 1.4f;
constexpr std::int32_t sprintMoveState = 7;

// What the climb probe reports in first person: a height no ledge has.
constexpr float noClimbHeight = static_cast<float>(-9999.9);

// The movement rules apply to this character now: the active one, in first person, allowed.
bool applies(HostAddress ped) {
    return ped != 0 && firstPersonActive && ped == activePed && firstPersonAllowed(ped);
}

bool blocked(HostAddress ped) { return (readHost<std::uint8_t>(ped + pedFlags) & pedBlockingFlags) != 0; }

bool aiming() {
    const HostAddress pad = findPlayerPad(0);
    return pad != 0 && padJumpJustDown(pad);
}

// The weapon-info record whose flags the heavy-weapon allowance changes, or 0.
HostAddress heavyWeaponInfo(HostAddress ped, WeaponIndex& weapon) {
    const HostAddress slot = currentWeaponSlot(ped);
    if (slot == 0) return 0;
    const std::int32_t type = readHost<std::int32_t>(slot + slotWeaponType);
    weapon = weaponIndexForType(type);
    if (weapon != m240gIndex && weapon != lawIndex && weapon != hk69Index) return 0;
    const HostAddress info = weaponInfo(type, 1);
    return info != 0 && isWritable(info + weaponInfoFlags, 4) ? info : 0;
}

// Runs the control method with the bits of `clear` cleared and those of `set` set in the weapon's
// flags, then puts exactly those bits back; the others keep what the method left.
void runWithFlags(HostAddress ped, HostAddress info, std::uint32_t clear, std::uint32_t set, bool walkCamera) {
    const std::uint32_t changed = clear | set;
    const std::uint32_t before = readHost<std::uint32_t>(info + weaponInfoFlags);
    writeHost<std::uint32_t>(info + weaponInfoFlags, (before & ~clear) | set);

    // While a heavy weapon is raised the game locks the character in the aiming camera modes; for
    // the duration of the method the camera reports the follow mode instead.
    HostAddress modeAt = 0;
    std::uint16_t savedMode = 0;
    if (walkCamera) {
        const std::uint8_t camera = readHost<std::uint8_t>(activeCameraIndex);
        if (camera <= 2) {
            modeAt = cameraModes + camera * cameraModeStride;
            savedMode = readHost<std::uint16_t>(modeAt);
            if (heavyAimCameraMode(savedMode))
                writeHost<std::uint16_t>(modeAt, followCameraMode);
            else
                modeAt = 0;
        }
    }
    pedControl(ped);
    if (modeAt != 0 && readHost<std::uint16_t>(modeAt) == followCameraMode) writeHost<std::uint16_t>(modeAt, savedMode);

    const std::uint32_t after = readHost<std::uint32_t>(info + weaponInfoFlags);
    writeHost<std::uint32_t>(info + weaponInfoFlags, (after & ~changed) | (before & changed));
}

// The game's control method, with the heavy weapons let walk at the plug-in's pace.
void runControl(HostAddress ped, bool firstPerson) {
    WeaponIndex weapon = unsupportedWeapon;
    const HostAddress info = firstPerson && !blocked(ped) ? heavyWeaponInfo(ped, weapon) : 0;
    if (info == 0)
        pedControl(ped);
    else if (weapon != m240gIndex && aiming())
        runWithFlags(ped, info, weaponInfoHeavy, weaponInfoAimWithArm, true);
    else
        runWithFlags(ped, info, weaponInfoHeavy, 0, false);
}

// The speed factor and stance for the stick, or false when the character moves by neither rule.
struct MovementCase {
    bool onFoot = false;
    float scale = 0.0f;
    bool crouched = false;
    bool sprint = false;
};

bool movementCase(HostAddress ped, HostAddress pad, MovementCase& result) {
    const bool grounded = (readHost<std::uint8_t>(ped + pedGroundFlags) & 3) != 0;
    const bool walking = (readHost<std::uint8_t>(ped + pedMoveFlags) & 6) == 0;
    if (grounded && walking && pedOnFoot(ped)) {
        result.onFoot = true;
        result.scale = settings.walkSpeedScale;
        result.crouched = (readHost<std::uint8_t>(ped + pedStanceFlags) & 4) != 0;
        result.sprint = readHost<std::int32_t>(ped + pedMoveState) == sprintMoveState && padSprintHeld(pad);
        return true;
    }
    // Moving through a task (landing, stepping down): only while that task runs and no other.
    const HostAddress task = readHost<HostAddress>(ped + pedTask);
    if (task == 0 || (readHost<std::uint8_t>(ped + pedTaskFlags) & 0x10) != 0) return false;
    const HostAddress manager = task + 4;
    // The game answers with the running task itself: any non-zero pointer means it runs.
    if (taskRunning(manager, 211) == 0 || taskRunning(manager, 254) != 0 || taskRunning(manager, 207) != 0) return false;
    result.scale = taskMovementScale;
    return true;
}

void driveGroundMovement(HostAddress ped) {
    if (blocked(ped)) return;
    const HostAddress pad = findPlayerPad(0);
    if (pad == 0 || readHost<std::uint16_t>(pad + padControlDisabled) != 0) return;
    MovementCase movement;
    if (!movementCase(ped, pad, movement)) return;

    const Vec3 heading = {readHost<float>(cameraFront), readHost<float>(cameraFront + 4), 0.0f};
    const Vec3 velocity =
        stickVelocity(padStickX(pad), padStickY(pad), heading, movement.scale, movement.crouched, movement.sprint);
    // Only the horizontal velocity: the game keeps falling and jumping.
    writeHost<float>(ped + pedVelocityX, velocity.x);
    writeHost<float>(ped + pedVelocityY, velocity.y);
    frameMovement = movement.onFoot ? Vec3{velocity.x, velocity.y, 0.0f} : Vec3{};
}

}  // namespace

Vec3 stickVelocity(std::int16_t stickX, std::int16_t stickY, Vec3 heading, float scale, bool crouched, bool sprint) {
    const float x = std::clamp(static_cast<float>(stickX) / 128.0f, -1.0f, 1.0f);
    // The pad reports pushing forward as negative.
    const float y = std::clamp(-static_cast<float>(stickY) / 128.0f, -1.0f, 1.0f);
    const float m = std::sqrt(x * x + y * y);
    if (m < stickDeadZone) return {};

    const Vec3 h = normalized({heading.x, heading.y, 0.0f});
    const Vec3 r = {h.y, -h.x, 0.0f};
    float speed = crouchSpeed;
    if (!crouched) {
        if (y >= 0.0f) {
            speed = scale * forwardSpeed;
            if (sprint && y > 0.0f) speed = std::max(speed * sprintFactor, sprintMinimum);
        } else {
            speed = scale * backwardSpeed;
        }
    }
    // A diagonal beyond full deflection moves no faster than straight ahead.
    return (r * x + h * y) * (std::min(m, 1.0f) * speed / m);
}

void VELMAR_THISCALL groundMovementHook(HostAddress ped) {
    const HookVisit visit{HookId::groundMovement};
    suppressGameInputOnce();
    runControl(ped, applies(ped));
    // The game's method may itself have ended what allows first person (a death, a car entered):
    // the rules are asked again before the stick drives the character.
    if (applies(ped)) driveGroundMovement(ped);
}

bool VELMAR_THISCALL jumpHook(HostAddress task, HostAddress ped) {
    const HookVisit visit{HookId::jump};
    if (!applies(ped) || blocked(ped) || readHost<std::uint32_t>(task + jumpTaskBusy) != 0)
        return jumpTaskProcess(task, ped);
    if (readHost<std::uint32_t>(task + jumpTaskAbortPending) != 0) jumpTaskAbortable(task, ped, 2, 0);
    // The task's four state bytes 1, 0, 0, 1 in one write: launched at once, no wind-up.
    writeHost<std::uint32_t>(task + jumpTaskState, 0x01000001u);
    jumpTaskLaunch(task, ped);
    return true;
}

bool VELMAR_THISCALL climbAbortHook(HostAddress task, HostAddress ped) {
    const HookVisit visit{HookId::climbAbort};
    if (applies(ped)) climbTaskAbortable(task, ped, 2, 0);
    return climbTaskProcess(task, ped);
}

HostAddress climbProbeFilter(HostAddress ped, HostAddress point, HostAddress height, HostAddress surface,
                             std::uint8_t flag) {
    const HookVisit visit{HookId::climbProbeFilter};
    if (!applies(ped)) return climbProbe(ped, point, height, surface, flag);
    writeHost<float>(height, noClimbHeight);
    return 0;
}

void bulletTraceFilter(const Vec3* start, const Vec3* end, std::int32_t weaponType, HostAddress shooter) {
    const HookVisit visit{HookId::bulletTraceFilter};
    if (firstPersonShooter != 0 && firstPersonShooter == shooter) return;
    addBulletTrace(start, end, weaponType, shooter);
}

}  // namespace trevik
