#include "weapons/input_sampling.h"

#include "session/session_state.h"
#include "game/game_interface.h"
#include "game/memory_probes.h"
#include "platform/clock.h"
#include "platform/windows_api.h"
#include "weapons/action_clips.h"
#include "weapons/grenade_knife.h"
#include "weapons/weapon_catalogue.h"
#include "weapons/weapon_state.h"

namespace trevik {

bool inputSampled = false;
bool fireHeld = false;
bool knifePrimaryHeld = false;
bool knifeSecondaryHeld = false;
bool zoomToggled = false;
bool zoomWasDown = false;
std::uint64_t knifeInputMs = 0;
SavedInput savedInput;

namespace {

// The pad record's fields the blanking reads and writes all lie below this offset.
constexpr std::uint32_t padFieldsSize = padFireDisabled + 1;

// How much of the game's attack input a frame blanks.
enum class Blank {
    full,          // both target-button words, the fire-disabled byte and both mouse words
    keepButtons,   // the LAW while not aiming: the fire-disabled byte and the left mouse button only,
                   // so that the game keeps seeing the aim (target) control
    partial,       // the knife's secondary swing: both target-button words and the right mouse button
                   // (the PC's target button), the game's own fire left to its knife attack
};

bool keyDown(int key) { return (static_cast<std::uint16_t>(GetAsyncKeyState(key)) & 0x8000) != 0; }

bool holdsSniperRifle(WeaponIndex weapon) { return weapon == aw50Index || weapon == psg1Index; }

// The weapon in hand is the activation's, and it is not being put away.
bool armed() {
    if (isHolsterClip(activeWeaponIndex, weaponState.clip)) return false;
    const HostAddress slot = currentWeaponSlot(activePed);
    return slot != 0 && slot == activeWeaponSlot && activeWeaponIndex < weaponCount &&
           readHost<std::int32_t>(slot + slotWeaponType) == gameWeaponTypes[activeWeaponIndex];
}

// Saves what the blanking overwrites (once per frame: never the already blanked values), then
// blanks. Nothing is blanked in control modes above 3, which have no such buttons.
void blankInput(HostAddress pad, Blank how) {
    if (savedInput.pad != 0 || readHost<std::uint16_t>(pad + padMode) > 3) return;
    const HostAddress offset = readHost<std::uint16_t>(pad + padMode) == 3 ? padFireButtonMode3 : padFireButton;
    savedInput = SavedInput{pad,
                            offset,
                            readHost<std::uint16_t>(pad + offset),
                            readHost<std::uint16_t>(pad + offset + padPreviousState),
                            readHost<std::uint8_t>(pad + padFireDisabled),
                            readHost<std::uint16_t>(mouseButtons),
                            readHost<std::uint16_t>(previousMouseButtons)};
    switch (how) {
        case Blank::full:
            writeHost<std::uint16_t>(pad + offset, 0);
            writeHost<std::uint16_t>(pad + offset + padPreviousState, 0);
            writeHost<std::uint8_t>(pad + padFireDisabled, 1);
            writeHost<std::uint16_t>(mouseButtons, 0);
            writeHost<std::uint16_t>(previousMouseButtons, 0);
            break;
        case Blank::keepButtons:
            writeHost<std::uint8_t>(pad + padFireDisabled, 1);
            writeHost<std::uint16_t>(mouseButtons, savedInput.mouse & 0xFF00);
            writeHost<std::uint16_t>(previousMouseButtons, savedInput.previousMouse & 0xFF00);
            break;
        case Blank::partial:
            writeHost<std::uint16_t>(pad + offset, 0);
            writeHost<std::uint16_t>(pad + offset + padPreviousState, 0);
            writeHost<std::uint16_t>(mouseButtons, savedInput.mouse & 0x00FF);
            writeHost<std::uint16_t>(previousMouseButtons, savedInput.previousMouse & 0x00FF);
            break;
    }
}

// The sniper zoom toggles once per press of its control, not once per frame.
void sampleZoom(HostAddress pad) {
    if (!holdsSniperRifle(activeWeaponIndex)) {
        zoomToggled = false;
        zoomWasDown = padTargetHeld(pad);
        return;
    }
    if (padTargetHeld(pad)) {
        if (!zoomWasDown) {
            zoomToggled = !zoomToggled;
            zoomWasDown = true;
        }
    } else {
        zoomWasDown = false;
    }
}

// The knife's two buttons, and how much of the game's attack input its swing leaves the game:
// none during its draw or once the game's own attack is under way, the primary button otherwise
// (the game's knife attack runs on it), and the secondary one only while it is not held.
void sampleKnife(HostAddress pad) {
    const bool focus = gameHasFocus();
    knifeSecondaryHeld = focus && keyDown(VK_RBUTTON);
    knifePrimaryHeld = (focus && keyDown(VK_LBUTTON)) || (fireHeld && !knifeSecondaryHeld);
    knifeInputMs = nowMs();
    if (weaponState.clip == &knifeDrawClip) {
        blankInput(pad, Blank::full);
    } else if (fireHeld && knifeState.swingStarted && knifeState.gameAttackSeen) {
        blankInput(pad, Blank::full);
    } else if (knifeSecondaryHeld) {
        blankInput(pad, Blank::partial);
    }
}

}  // namespace

bool gameHasFocus() {
    const HWND window = GetForegroundWindow();
    if (window == nullptr) return false;
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process == GetCurrentProcessId();
}

void clearFrameInput() {
    inputSampled = false;
    fireHeld = false;
    knifePrimaryHeld = false;
    knifeSecondaryHeld = false;
}

void resetInputState() {
    clearFrameInput();
    zoomToggled = false;
    zoomWasDown = false;
    knifeInputMs = 0;
    savedInput = SavedInput{};
}

void restoreGameInput() {
    const SavedInput saved = savedInput;
    savedInput = SavedInput{};
    if (saved.pad == 0) return;
    if (isWritable(saved.pad, padFieldsSize)) {
        writeHost<std::uint16_t>(saved.pad + saved.buttonOffset, saved.button);
        writeHost<std::uint16_t>(saved.pad + saved.buttonOffset + padPreviousState, saved.previousButton);
        writeHost<std::uint8_t>(saved.pad + padFireDisabled, saved.fireDisabled);
    }
    writeHost<std::uint16_t>(mouseButtons, saved.mouse);
    writeHost<std::uint16_t>(previousMouseButtons, saved.previousMouse);
}

bool firstPersonAllowed(HostAddress ped) {
    // A living character: the record may be stale, so it is probed first.
    if (ped == 0 || !isReadable(ped + pedHealth, sizeof(float))) return false;
    if (!(readHost<float>(ped + pedHealth) > 0.0f)) return false;

    // No menu, no blocking state, no vehicle, no fade.
    if (readHost<std::uint8_t>(menuActive) != 0) return false;
    for (const HostAddress flag : firstPersonBlockingFlags)
        if (readHost<std::uint8_t>(flag) != 0) return false;
    if (findPlayerVehicle(-1, 0) != 0) return false;
    if (readHost<float>(cameraFade) > 1.0f) return false;

    // A camera that looks over the character's shoulder, or through a sniper rifle's scope.
    const std::uint8_t camera = readHost<std::uint8_t>(activeCameraIndex);
    if (camera > 2) return false;
    switch (readHost<std::uint16_t>(cameraModes + camera * cameraModeStride)) {
        case cameraModeFollowPed:
        case cameraModeAimWeapon:
        case cameraModeAimWeaponFromCar:
        case cameraModeRocketLauncherRunabout:
        case cameraModeAimWeaponAttached:
        case cameraModeAimWeaponFixed: return true;
        case cameraModeSniper:
        case cameraModeM16FirstPerson: {
            const HostAddress slot = currentWeaponSlot(ped);
            return slot != 0 && holdsSniperRifle(weaponIndexForType(readHost<std::int32_t>(slot + slotWeaponType)));
        }
        default: return false;
    }
}

void suppressGameInput() {
    if (inputSampled) return;
    inputSampled = true;
    const HostAddress pad = findPlayerPad(0);
    if (pad == 0 || !isWritable(pad, padFieldsSize) || readHost<std::uint16_t>(pad + padControlDisabled) != 0) return;

    if (!armed()) {
        fireHeld = false;
        zoomToggled = false;
        zoomWasDown = padTargetHeld(pad);
        blankInput(pad, Blank::full);
        return;
    }
    fireHeld = padFireHeld(pad, activePed) != 0;
    sampleZoom(pad);
    if (activeWeaponIndex == knifeIndex) {
        sampleKnife(pad);
    } else if (activeWeaponIndex == lawIndex) {
        blankInput(pad, padJumpJustDown(pad) ? Blank::full : Blank::keepButtons);
    } else {
        blankInput(pad, Blank::full);
    }
}

void suppressGameInputOnce() {
    if (inputSampled || !firstPersonActive) return;
    if (findPlayerPed(-1) != activePed || !firstPersonAllowed(activePed)) return;
    suppressGameInput();
}

}  // namespace trevik
