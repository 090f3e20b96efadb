#include "driver/frame_driver.h"

#include <exception>

#include "audio/m4_audio.h"
#include "common/frame_state.h"
#include "common/log.h"
#include "common/settings.h"
#include "weapons/weapon_housekeeping.h"
#include "game/game_device.h"
#include "game/game_interface.h"
#include "weapons/input_sampling.h"
#include "game/memory_probes.h"
#include "session/frame_movement.h"
#include "session/session_state.h"
#include "platform/clock.h"
#include "platform/windows_api.h"
#include "render/m4_renderer.h"
#include "weapons/casing_emitter.h"
#include "weapons/first_person_camera.h"
#include "weapons/firing.h"
#include "weapons/hk69_projectiles.h"
#include "weapons/viewmodel_poses.h"
#include "weapons/weapon_catalogue.h"
#include "driver/weapon_activation.h"
#include "weapons/weapon_state.h"

namespace trevik {

namespace {

bool settingsLoaded = false;
bool toggleWasDown = false;
bool reloadWasDown = false;
bool fireModeWasDown = false;
HostAddress lastPlayerPed = 0;

// The automatic reload waits this long after the shot that emptied the magazine, so the shot's
// animation and sound are not cut off.
constexpr std::uint64_t autoReloadDelayMs = 109;

// The keys of this frame: presses are down now and up in the previous frame.
struct FrameKeys {
    bool foreground = false;
    bool reloadPressed = false;
    bool fireModePressed = false;
};

bool keyDown(std::uint32_t virtualKey) {
    return (static_cast<std::uint16_t>(GetAsyncKeyState(static_cast<int>(virtualKey))) & 0x8000) != 0;
}

FrameKeys readKeys() {
    FrameKeys keys;
    keys.foreground = gameHasFocus();
    const bool toggleDown = keys.foreground && keyDown(settings.toggleKey);
    const bool reloadDown = keys.foreground && keyDown(settings.reloadKey);
    const bool fireModeDown = keys.foreground && keyDown(settings.fireModeKey);
    keys.reloadPressed = reloadDown && !reloadWasDown;
    keys.fireModePressed = fireModeDown && !fireModeWasDown;
    // A press while the game's menu is open is dropped, not kept for later: the key still counts
    // as down, so it is not seen again as a press when the menu closes.
    if (toggleDown && !toggleWasDown && readHost<std::uint8_t>(menuActive) == 0) {
        firstPersonEnabled = !firstPersonEnabled;
        writeLog(firstPersonEnabled ? "First-person mode enabled." : "First-person mode disabled.");
    }
    toggleWasDown = toggleDown;
    reloadWasDown = reloadDown;
    fireModeWasDown = fireModeDown;
    return keys;
}

// A character record the game returned may already be on its way out; an unreadable health
// counts as dead.
bool characterAlive(HostAddress ped) {
    return ped != 0 && isReadable(ped + pedHealth, sizeof(float)) && readHost<float>(ped + pedHealth) > 0.0f;
}

// The money of the player whose player-info record names `ped`; 0 when neither does.
std::int32_t moneyOf(HostAddress ped) {
    for (const HostAddress info : {firstPlayerInfo, secondPlayerInfo})
        if (readHost<HostAddress>(info + playerInfoPed) == ped) return readHost<std::int32_t>(info + playerInfoMoney);
    return 0;
}

void trackPlayerAndMoney(HostAddress ped, std::uint64_t nowMs) {
    const bool alive = characterAlive(ped);
    // Another character, or this one's death: what was remembered of its weapons is void.
    if (ped != lastPlayerPed || (ped != 0 && !alive)) {
        lastPlayerPed = ped;
        forgetCharacterWeapons();
        moneyTracker = MoneyTracker{};
    }
    if (ped == 0 || !firstPersonEnabled || !alive) {
        moneyTracker = MoneyTracker{};
        return;
    }
    sampleMoney(moneyTracker, moneyOf(ped), nowMs);
}

bool slotHolds(HostAddress slot, WeaponIndex weapon) {
    return slot != 0 && weapon < weaponCount && readHost<std::int32_t>(slot + slotWeaponType) == gameWeaponTypes[weapon];
}

// The start or the continuation of an activation for the weapon in hand: the renderer is enough
// when this very activation is merely resumed, otherwise the weapon is entered anew.
bool beginOrResume(HostAddress ped, HostAddress weapon, std::uint64_t nowMs) {
    if (ped == activePed && weapon == activeWeaponSlot && slotHolds(weapon, activeWeaponIndex))
        return m4Renderer.prepare(currentGameDevice());
    return enterFirstPerson(ped, weapon, nowMs);
}

// Step of an activation that goes on: the clip machine, then the keys' actions on an idle weapon.
void runActivation(const FrameKeys& keys, std::uint64_t nowMs) {
    if (!soundOpened) {
        soundOpened = true;
        writeLog(m4Audio.open() ? "First-person sound output ready." : "Could not open the first-person sound device.");
    }
    syncAmmoToGame();
    advanceClip(nowMs);
    if (firstPersonActive && weaponState.idle()) {
        const WeaponIndex weapon = activeWeaponIndex;
        const std::uint64_t lastShot = firingState.lastShotMs;
        if (keys.reloadPressed)
            startReload(nowMs);
        else if (keys.fireModePressed && weapon < weaponCount && hasFireSelector[weapon])
            startFireModeSelect(nowMs);
        else if (weapon < weaponCount && settings.autoReload[weapon] && weaponState.loaded == 0 && lastShot != 0 &&
                 nowMs - lastShot > autoReloadDelayMs)
            startReload(nowMs);
    }
    if (ammoDirty) holdGameWeapon();
    m4Audio.update();
}

// A weapon that stays goes on only while the renderer can draw it: on a lost device (or one that
// failed its check) first person ends for this frame, so the trigger fires nothing unseen and the
// draw hooks never meet a device that cannot draw.
void resumeAndRun(const FrameKeys& keys, std::uint64_t nowMs) {
    if (!m4Renderer.prepare(currentGameDevice())) {
        leaveFirstPerson();
        return;
    }
    runActivation(keys, nowMs);
}

// A holster that plays out: the game's record is kept in step with it to its end.
void playHolster(std::uint64_t nowMs) {
    if (slotHolds(activeWeaponSlot, activeWeaponIndex)) {
        syncAmmoToGame();
        if (ammoDirty) holdGameWeapon();
    }
    advanceClip(nowMs);
    m4Audio.update();
}

bool holsterPlays() { return isHolsterClip(activeWeaponIndex, weaponState.clip); }

// Begins (or resumes) an activation and, when that worked, runs its step; first person ends for
// this frame otherwise.
void enterAndRun(HostAddress ped, HostAddress weapon, const FrameKeys& keys, std::uint64_t nowMs) {
    // Activations start only while the mode is on.
    if (!firstPersonEnabled || weapon == 0) {
        leaveFirstPerson();
        return;
    }
    if (!beginOrResume(ped, weapon, nowMs)) {
        leaveFirstPerson();
        return;
    }
    runActivation(keys, nowMs);
}

// The weapon in hand changed, or the mode was switched off: it is holstered first.
void holsterAndContinue(HostAddress ped, HostAddress weapon, const FrameKeys& keys, std::uint64_t nowMs) {
    startHolster(nowMs);
    if (!firstPersonActive || ped != activePed) {
        enterAndRun(ped, weapon, keys, nowMs);
        return;
    }
    if (holsterPlays()) {
        playHolster(nowMs);
        return;
    }
    enterAndRun(ped, weapon, keys, nowMs);
}

// The grenade's own rules: its throw clip always plays to its end, whatever the game does with the
// grenade slot meanwhile (the game empties it when the last grenade leaves the hand).
void continueGrenade(HostAddress ped, HostAddress weapon, const FrameKeys& keys, std::uint64_t nowMs) {
    const bool sameGrenade = weapon != 0 && weapon == activeWeaponSlot && slotHolds(weapon, grenadeIndex);
    if (sameGrenade && firstPersonEnabled) {
        resumeAndRun(keys, nowMs);
        return;
    }
    if (weaponState.clip == &fragThrowClip) {
        advanceClip(nowMs);
        m4Audio.update();
        return;
    }
    // A grenade still in the hand is put away first (the mode was switched off, or another weapon
    // was chosen while one was left).
    if (sameGrenade || weaponState.loaded != 0) {
        holsterAndContinue(ped, weapon, keys, nowMs);
        return;
    }
    // Nothing left to put away: with the last grenade gone first person ends, otherwise the next
    // weapon comes up directly, without a holster.
    if (weapon == 0 || !firstPersonEnabled || !enterFirstPerson(ped, weapon, nowMs)) leaveFirstPerson();
}

void decideActivation(HostAddress ped, const FrameKeys& keys) {
    const HostAddress weapon = currentWeaponSlot(ped);
    const bool grenadeRules = firstPersonActive && ped == activePed && activeWeaponIndex == grenadeIndex;
    if (!keys.foreground || (weapon == 0 && !grenadeRules) || !firstPersonAllowed(ped)) {
        leaveFirstPerson();
        return;
    }
    const std::uint64_t now = nowMs();
    if (!firstPersonActive || ped != activePed) {
        enterAndRun(ped, weapon, keys, now);
        return;
    }
    if (grenadeRules) {
        continueGrenade(ped, weapon, keys, now);
        return;
    }
    const bool stays = firstPersonEnabled && weapon == activeWeaponSlot && slotHolds(weapon, activeWeaponIndex);
    if (stays)
        resumeAndRun(keys, now);
    else
        holsterAndContinue(ped, weapon, keys, now);
}

// Everything of a frame that can fail on the plug-in's side: settings, keys, bookkeeping and the
// activation decision.
void runFrameLogic() {
    if (!settingsLoaded) {
        loadSettings();
        settingsLoaded = true;
    }
    const FrameKeys keys = readKeys();
    const HostAddress ped = findPlayerPed(-1);
    trackPlayerAndMoney(ped, nowMs());
    decideActivation(ped, keys);
}

// Puts back what the plug-in changed in the game's records for the frame that ended.
void giveBackFrame() {
    restoreGameInput();
    restoreHostCamera();
    m4Renderer.releaseHudBackground();  // the captured right-hand HUD area lives one frame at most
}

}  // namespace

void restoreHostCamera() {
    CameraRecord& record = cameraRecord;
    if (!record.present) return;
    // The character's own model was hidden for the frame.
    if (record.ped != 0 && record.ped == findPlayerPed(-1)) {
        const std::uint32_t flags = readHost<std::uint32_t>(record.ped + pedRenderFlags);
        writeHost<std::uint32_t>(record.ped + pedRenderFlags,
                                 record.pedVisible ? (flags | pedVisibleBit) : (flags & ~pedVisibleBit));
    }
    // The game has another camera now: the recorded one may be gone, so nothing is written to it.
    if (readHost<HostAddress>(renderingCamera) != record.camera) {
        record = CameraRecord{};
        return;
    }
    if (record.frontUpSaved) {
        writeHost<Vec3>(cameraFront, record.front);
        writeHost<Vec3>(cameraUp, record.up);
    }
    writeHost<Vec3>(cameraPosition, record.position);
    writeHost<Vec3>(cameraPositionCopy, record.positionCopy);
    // The game's routines write what the camera derives from these values (frustum, matrices), so
    // they are set through them rather than by hand.
    setFieldOfView(record.fieldOfView);
    setCameraViewWindow(record.camera, record.viewWindow.data());
    if (record.viewOffset[0] != 0.0f || record.viewOffset[1] != 0.0f)
        setCameraViewOffset(record.camera, record.viewOffset.data());
    setCameraNearPlane(record.camera, record.nearPlane);
    copyCameraMatrix(cameraObject, true);
    updateCameraDerived(cameraObject, false, false);
    record = CameraRecord{};
}

void leaveFirstPerson() {
    giveBackFrame();
    if (firstPersonActive) m4Audio.stop();
    releaseWeapon();
    if (!firstPersonEnabled) {
        forgetSavedSlots();
        moneyTracker = MoneyTracker{};
    }
    activePed = 0;
    casingEmitter = CasingEmitter{};
    casingPoses.clear();
    clearSurfaceImpacts();
    frameMovement = Vec3{};
    resetCameraComposition();
}

void stopAfterError(const char* text) {
    firstPersonEnabled = false;
    try {
        clearHk69Projectiles();
        leaveFirstPerson();
    } catch (const std::exception&) {
        // The stop must happen whatever ending first person ran into.
    }
    stopped = true;
    writeLog(text != nullptr ? text : "");
}

void frameTick() {
    // What the previous frame took from the game goes back before the game looks at it.
    giveBackFrame();
    clearFrameInput();
    hudBackgroundCaptured = false;
    frameMovement = Vec3{};

    try {
        if (!stopped) runFrameLogic();
    } catch (const std::exception& error) {
        stopAfterError(error.what());
    }

    // The game's own frame, which the patched call used to run.
    if (replacedFrameRoutine != 0) HostRoutine<void()>{replacedFrameRoutine}();

    try {
        updateWeapon();
    } catch (const std::exception& error) {
        stopAfterError(error.what());
    }
}

void resetFrameDriver() {
    firstPersonEnabled = false;
    firstPersonActive = false;
    activePed = 0;
    activeWeaponSlot = 0;
    activeWeaponIndex = 0;
    stopped = false;
    soundOpened = false;
    replacedFrameRoutine = 0;
    moneyTracker = MoneyTracker{};
    settingsLoaded = false;
    toggleWasDown = reloadWasDown = fireModeWasDown = false;
    lastPlayerPed = 0;
    ammoDirty = false;
    resetWeaponState();
    clearViewmodelPoses();
    rememberedFireMode.fill(0);
}

}  // namespace trevik
