/*
 * Turns the current weapon, shot and camera state into one drawn viewmodel picture. composeFrame
 * picks an animation and a time, lowers or kicks its own copy of the walk offset, and has
 * buildPose fill the shared `pose`, which the casings and the renderer then read. The order
 * matters: the casing socket is taken from the finished pose and walk, and the HUD values use the
 * recoil that updateRecoil has just advanced. Positions are in milliseconds, and the steps of one
 * pass share a single clock reading. `lastEmittedShot` and the log flags carry over between passes
 * until resetFrameComposition clears them.
 */
#include "composition/frame_composition.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "session/session_state.h"
#include "common/log.h"
#include "common/settings.h"
#include "game/game_device.h"
#include "game/game_interface.h"
#include "weapons/input_sampling.h"
#include "platform/clock.h"
#include "render/m4_renderer.h"
#include "render/viewmodel_placement.h"
#include "weapons/action_clips.h"
#include "weapons/casing_emitter.h"
#include "weapons/fire_mode_selector.h"
#include "weapons/firing.h"
#include "weapons/first_person_camera.h"
#include "weapons/grenade_knife.h"
#include "weapons/viewmodel_poses.h"
#include "weapons/viewmodels.h"
#include "weapons/weapon_catalogue.h"
#include "weapons/weapon_state.h"

namespace trevik {

namespace {

// Messages written once per process: they would repeat every frame.
struct OnceLogged {
    bool backgroundRestored = false;
    bool backgroundUnavailable = false;
    bool drawFailed = false;
};
// logOnce sets these flags; resetFrameComposition replaces the whole struct, so each message can
// appear once more after a reset.
OnceLogged onceLogged;

float clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }

bool isPistol(WeaponIndex w) { return w == m9Index || w == p14Index || w == desertEagleIndex; }
bool isSniperRifle(WeaponIndex w) { return w == aw50Index || w == psg1Index; }

// The time the model's animation lasts, as the rules compare positions with it.
float durationOf(const LithTechModel& model, std::string_view animation) {
    return static_cast<float>(model.duration(animation));
}

// ---- Animation choice -------------------------------------------------------------------------

// The shot animation while its interval runs; false when no shot rule applies.
bool chooseShotAnimation(const LithTechModel& model, WeaponIndex w, std::uint64_t now, AnimationChoice& out) {
    const FiringState& firing = firingState;
    const std::uint32_t interval = shotInterval(w, weaponState.fireMode);
    // A `lastShotMs` of 0 means no shot, and the zero-interval test protects the division below.
    // If the shot lies after `now`, the unsigned difference wraps to a huge value and also ends
    // here, so q stays within 0 to 1: 40 ms into a 100 ms interval gives 0.4.
    if (firing.lastShotMs == 0 || interval == 0 || now - firing.lastShotMs >= interval) return false;
    const float q = static_cast<float>(now - firing.lastShotMs) / static_cast<float>(interval);

    // `loaded` is the count after the shot, so a pistol gets "fire_last" for the round that
    // emptied it. Scaling by q stretches or squeezes the animation to end with the interval,
    // whatever its own length.
    if (w == hk69Index || (isPistol(w) && weaponState.loaded == 0)) {
        out = {"fire_last", durationOf(model, "fire_last") * q};
        return true;
    }
    // Outside automatic mode the M240 skips the first 83 ms of "fire" and still ends on its last
    // frame, while the MP5K plays the 250 ms from 84 to 334; at q = 0.5 it stands at 209 ms.
    if (weaponState.fireMode != 1) {
        if (w == m240gIndex)
            out = {"fire", (durationOf(model, "fire") - 83.0f) * q + 83.0f};
        else if (w == mp5kIndex)
            out = {"fire", q * 250.0f + 84.0f};
        else
            out = {"fire", durationOf(model, "fire") * q};
        return true;
    }
    // Automatic fire: the belt-fed and the sub-machine guns loop a short part of "fire_auto" while
    // the trigger is held and fade back to "idle0" after the last shot.
    const bool held = fireHeld && weaponState.loaded > 0;
    switch (w) {
        // Once the trigger is released or the belt is empty, the weight stays 1 up to q = 0.58, is
        // 0.5 at q = 0.79 and reaches 0 with the end of the interval.
        case m240gIndex: out = {"fire_auto", q * 83.0f, held ? 1.0f : clamp01((1.0f - q) / 0.42f)}; break;
        case mp5kIndex:
        case ump45Index: out = {"fire_auto", q * 83.0f, held ? 1.0f : clamp01((1.0f - q) * 2.0f)}; break;
        // The USAS-12 fades after each shot even with the trigger held: full weight up to q = 0.7,
        // then down to "idle0".
        case usas12Index: out = {"fire_auto", q * 100.0f, clamp01((1.0f - q) / 0.3f)}; break;
        case p90Index: out = {"fire_auto", q * 90.0f}; break;
        case ak47Index: out = {"fire_auto", durationOf(model, "fire_auto") * q}; break;
        default: out = {"fire", durationOf(model, "fire") * q}; break;
    }
    return true;
}

// The order of the tests is the precedence: scope movement, dry fire, shot, pulled pin, empty
// pistol, and last the resting pose. An earlier match hides all later ones.
AnimationChoice chooseIdleAnimation(const LithTechModel& model, WeaponIndex w, std::uint64_t now) {
    const FiringState& firing = firingState;
    AnimationChoice choice;
    // The scope raise takes precedence for the two rifles while it moves.
    if (isSniperRifle(w) && cameraState.zoomProgressMs > 0 && cameraState.zoomProgressMs < cameraState.zoomDurationMs) {
        // Lowering from full zoom plays "zoom1" forwards while the progress falls: with a duration
        // of 300 and a progress of 200 it stands at 100 ms. Otherwise the progress itself is the
        // time in "zoom0", so a falling progress runs that animation backwards.
        if (cameraState.zoomOutFromFull)
            return {"zoom1", static_cast<float>(cameraState.zoomDurationMs - cameraState.zoomProgressMs)};
        return {"zoom0", static_cast<float>(cameraState.zoomProgressMs)};
    }
    // The M4A1 always rests in "idle0": its shots only kick the walk offset.
    if (w != m4a1Index) {
        // The comparison with `now` keeps the unsigned subtraction from wrapping when the recorded
        // time lies ahead.
        if (firing.lastDryFireMs != 0 && now >= firing.lastDryFireMs) {
            const float since = static_cast<float>(now - firing.lastDryFireMs);
            if (since < durationOf(model, "dryfire")) return {"dryfire", since};
        }
        // The AW50's bolt clip follows its shot; the M870's pump likewise.
        if (w != m870Index && w != aw50Index && chooseShotAnimation(model, w, now, choice)) return choice;
    }
    // A fixed time holds one frame of "pullpin" for as long as the pin is out.
    if (w == grenadeIndex && grenadeState.pinPulled) return {"pullpin", 959.0f};
    // This is the frame at which the empty-pistol shot above ends, so the pose does not jump when
    // the shot interval runs out.
    if (isPistol(w) && weaponState.loaded == 0) return {"fire_last", durationOf(model, "fire_last")};
    return {};
}

const LithTechModel* activeModel() {
    // The range test must come first: `unsupportedWeapon` equals `weaponCount`, one past the last
    // index. A slot without a loaded model gives null as well.
    if (activeWeaponIndex >= weaponCount || !viewmodels[activeWeaponIndex]) return nullptr;
    return &*viewmodels[activeWeaponIndex];
}

// ---- Walk additions ---------------------------------------------------------------------------

// The viewmodel rises into view over the draw clip's first 180 ms and sinks out of it over the
// holster's last 180 ms.
void lowerForDrawAndHolster(WeaponIndex w, ViewmodelWalk& walk) {
    const ActionClip* clip = weaponState.clip;
    float a = 0.0f;
    if (isDrawClip(w, clip))
        a = static_cast<float>(weaponState.clipPositionMs);
    else if (isHolsterClip(w, clip))
        a = static_cast<float>(clip->durationMs) - static_cast<float>(weaponState.clipPositionMs);
    else
        return;
    // `a` is the time since the draw began or the time left in the holster, so the drop is
    // greatest at the hidden end and zero from 180 ms on. At a = 90, c is 0.5 and most weapons
    // sink by a quarter of 3.3, which is 0.825.
    const float c = clamp01(1.0f - a / 180.0f);
    walk.walkOffset.y -= c * c * (w == p90Index ? 4.5f : 3.3f);
}

// The rifles' shot kick: back and up, fading over 112 ms, stronger in rapid fire.
void addShotKick(WeaponIndex w, std::uint64_t now, ViewmodelWalk& walk) {
    // A running action clip suppresses the kick, so it does not shake a reload or a draw.
    if ((w != m4a1Index && w != ak47Index) || !weaponState.idle()) return;
    const FiringState& firing = firingState;
    // The limit of 111 keeps the fade below above zero. Squaring makes it drop quickly: after 56
    // ms the fade is 0.5, leaving a quarter of the strength, or 0.5 degrees of pitch at strength
    // 1.
    if (firing.flashShotMs == 0 || now < firing.flashShotMs || now - firing.flashShotMs > 111) return;
    const float fade = 1.0f - static_cast<float>(now - firing.flashShotMs) / 112.0f;
    const float f = fade * fade * firing.flashStrength;
    walk.walkOffset = walk.walkOffset + Vec3{0.0f, 0.085f * f, -0.24f * f};
    walk.pitchDegrees -= 2.0f * f;
}

// ---- Pose ----------------------------------------------------------------------------------------

// Blends `from` into `pose` over the start of a clip, then empties it once its window has passed.
void blendFromStart(std::vector<Transform>& from, bool inWindow, float weight) {
    // Leaving the window for whatever reason, a change of clip included, drops the saved pose, so
    // a stale one cannot blend into a later run of the same clip.
    if (inWindow && !from.empty())
        blendPose(from, pose, weight);
    else
        from.clear();
}

void buildPose(const LithTechModel& model, WeaponIndex w, const AnimationChoice& choice) {
    const ActionClip* clip = weaponState.clip;
    const float selector = weaponState.selectorOffsetDegrees(settings.selectorAngle[w]);
    float time = choice.timeMs;
    // The choice counts time forwards from the start of the action; a reversed clip is mirrored
    // only here. At 150 ms of a 600 ms clip the model is posed at 450 ms.
    if (clip != nullptr && clip->reversed) time = static_cast<float>(clip->durationMs) - time;
    model.pose(choice.animation, time, selector, pose);
    // Only shot animations carry a weight below 1. The idle pose gets the same selector angle, so
    // the selector does not move during the fade.
    if (choice.weight < 1.0f) {
        model.pose("idle0", 0.0f, selector, idlePose);
        blendPose(idlePose, pose, choice.weight);
    }
    // The hands are fitted after the idle blend has changed the pose; the start blends then work
    // on the fitted result.
    model.fitHands(pose);

    // The start blends, each from the pose the hands were in when the action began.
    const float p = static_cast<float>(weaponState.clipPositionMs);
    // Each weight rises from 0, the saved pose, towards 1, the new one: 45 ms into the throw it is
    // 0.5. Weights past the window have no effect, because blendFromStart ignores them there.
    blendFromStart(throwFromPose, clip == &fragThrowClip && p < 90.0f, clamp01(p / 90.0f));
    blendFromStart(reloadFinishFromPose, (clip == &r870ReloadFinishClip || clip == &r870EmptyFinishClip) && p < 200.0f,
                   smooth(p / 200.0f));
    // A knife swing has its own clip and position in `knifeState` and runs while the general
    // weapon state is idle.
    const bool swinging = w == knifeIndex && weaponState.idle() && knifeState.knifeSwingClip != nullptr;
    const float swing = static_cast<float>(knifeState.knifeSwingPositionMs);
    blendFromStart(knifeFromPose, swinging && swing < 60.0f, smooth(swing / 60.0f));
    blendFromStart(holsterFromPose, isHolsterClip(w, clip) && p < 84.0f, p / 84.0f);
}

// ---- Casings --------------------------------------------------------------------------------------

CasingCamera casingCamera() {
    // Builds three perpendicular unit axes for the casings. In the usual case `right` is
    // horizontal, so the basis carries no roll: looking along +y gives right = +x and up = +z.
    const Vec3 f = normalized(readVec3(cameraFront));
    Vec3 right;
    if (f.x * f.x + f.y * f.y > 0.0001f) {
        right = normalized({f.y, -f.x, 0.0f});
    } else {
        // Looking straight up or down: the game camera's own right axis, made perpendicular.
        const Vec3 r = readVec3(cameraRight);
        // Subtracting the part of `r` that lies along the view direction leaves only the
        // perpendicular part.
        right = normalized(r - f * dot(r, f));
    }
    // The cross product of right and forward; swapping the operands would point it downwards.
    const Vec3 up = normalized({right.y * f.z - right.z * f.y, right.z * f.x - right.x * f.z, right.x * f.y - right.y * f.x});
    return {cameraState.eyePosition, right, up, f};
}

void emitAndPoseCasings(const LithTechModel& model, WeaponIndex w, const ViewmodelSettings& viewmodel,
                        const ViewmodelWalk& walk, std::uint64_t now) {
    const CasingCamera camera = casingCamera();
    const FiringState& firing = firingState;
    // The AW50 and M870 throw their case at the bolt or pump event; the others with each shot.
    const bool due = (w == aw50Index || w == m870Index) ? casingRequest
                                                        : firing.lastShotMs != 0 && firing.shotCounter != lastEmittedShot;
    // A shot counts as new when its number differs from the last one handled, so repeated passes
    // do not throw its case again. Several shots between two passes give one case.
    if (due) {
        Transform socket{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
        if (model.caseTransform(pose, socket)) {
            // The socket is moved with the same placement and walk that the draw receives, so the
            // case leaves from where the weapon appears on screen.
            const Vec3 point = viewmodelPoint(socket.translation, viewmodel, walk);
            casingEmitter.emit(camera, point, now, firing.shotCounter, w == p90Index || w == m240gIndex);
        }
        // The request is used up even when the model has no case transform, and the shot number is
        // stored for bolt and pump weapons too. Without that, switching to another weapon could
        // throw a case for the old shot.
        casingRequest = false;
        lastEmittedShot = firing.shotCounter;
    }
    // Runs on passes without a new case as well, so that cases already thrown keep moving.
    casingEmitter.poses(camera, now, casingPoses);
}

// ---- HUD values -------------------------------------------------------------------------------------

std::int32_t beltCount(WeaponIndex w) {
    if (w != m240gIndex) return 0;
    const FirstPersonState& state = weaponState;
    // While a belt reload runs, the count follows its events: the loaded rounds up to event 2, no
    // belt while event 2 is next, then the new belt. With a target of 100, 20 loaded and 50 in
    // reserve, the new belt shows 70.
    if (state.clip == &m240TacticalClip || state.clip == &m240EmptyClip) {
        if (state.nextEvent == 2) return 0;
        if (state.nextEvent > 2) return std::min(state.reloadTarget, state.loaded + state.reserve);
    }
    return state.loaded;
}

// The player-info record of the active character, or 0.
HostAddress activePlayerInfo() {
    for (HostAddress info : {firstPlayerInfo, secondPlayerInfo})
        if (readHost<HostAddress>(info + playerInfoPed) == activePed) return info;
    // Callers must test for 0 before adding a field offset.
    return 0;
}

HudValues composeHudValues(WeaponIndex w) {
    const FirstPersonState& state = weaponState;
    const FiringState& firing = firingState;
    const HostAddress info = activePlayerInfo();
    const Vec3 f = normalized(readVec3(cameraFront));
    HudValues hud;
    hud.cartridges = state.loaded;
    hud.reserve = state.reserve;
    hud.health = readHost<float>(activePed + pedHealth);
    hud.armour = readHost<float>(activePed + pedArmour);
    hud.fireMode = static_cast<std::uint32_t>(state.fireMode);
    hud.maxHealth = readHost<float>(activePed + pedMaxHealth);
    hud.hours = readHost<std::uint8_t>(gameClockHours);
    hud.minutes = readHost<std::uint8_t>(gameClockMinutes);
    hud.money = info != 0 ? readHost<std::int32_t>(info + playerInfoMoney) : 0;
    // With x as the first argument the heading is 0 along +y and 90 along +x, within -180 to 180.
    hud.headingDegrees = std::atan2(f.x, f.y) * 180.0f / std::numbers::pi_v<float>;
    hud.weaponIndex = w;
    hud.beltCount = beltCount(w);
    // Only a finished raise counts; during the movement the viewmodel plays its zoom animation
    // instead.
    hud.scopeView = isSniperRifle(w) && cameraState.zoomProgressMs == cameraState.zoomDurationMs ? 1 : 0;
    // After the last grenade the hands stay visible until the throw clip has ended.
    hud.hideViewmodel = w == grenadeIndex && state.loaded == 0 && state.idle() ? 1 : 0;
    const std::uint8_t maxArmour = info != 0 ? readHost<std::uint8_t>(info + playerInfoMaxArmour) : 0;
    // A missing record or a stored 0 becomes 100, so the HUD does not receive a maximum of zero.
    hud.maxArmour = maxArmour != 0 ? static_cast<float>(maxArmour) : 100.0f;
    hud.spread = firing.recoilKick;
    // Spread and both aim offsets scale with the same kick, so they die away together.
    hud.aimOffsetX = firing.recoilKick * firing.recoilX;
    hud.aimOffsetY = firing.recoilKick * firing.recoilY;
    hud.moneyChange = moneyTracker.accumulatedDelta;
    return hud;
}

void logOnce(bool& logged, const char* text) {
    if (logged) return;
    // Set before writing, so a write that throws is not repeated on the next frame.
    logged = true;
    writeLog(text);
}

}  // namespace

// `weapon` indexes the placement table unchecked and must be a supported index; composeFrame makes
// sure of that through activeModel.
ViewmodelSettings composeViewmodelSettings(std::uint32_t weapon) {
    const ViewmodelPlacement& placement = viewmodelPlacement[weapon];
    ViewmodelSettings viewmodel;
    // The sum is clamped, not its parts: a setting of 40 with a delta of -10 gives 34, and 95 with
    // +5 stays at 95. The offsets and angles below are added without a limit.
    viewmodel.verticalFov = std::clamp(settings.verticalFov + placement.fovDelta, 34.0f, 95.0f);
    viewmodel.offset = {settings.offsetRight + placement.offsetRight, settings.offsetUp + placement.offsetUp,
                        settings.offsetForward + placement.offsetForward};
    viewmodel.yawDegrees = settings.yawDegrees + placement.yawDelta;
    viewmodel.pitchDegrees = settings.pitchDegrees + placement.pitchDelta;
    viewmodel.hudScale = settings.hudScale;
    viewmodel.hudAnchorX = settings.hudAnchorX;
    viewmodel.showHudStats = settings.showHudStats;
    viewmodel.orsaHud = settings.orsaHud;
    return viewmodel;
}

MuzzleFlashFrame composeMuzzleFlash(std::uint32_t weapon, std::uint64_t lastShotMs, std::uint32_t shotCounter,
                                    std::uint64_t nowMs) {
    const std::uint64_t window = weapon == aw50Index                                                ? 64
                                 : weapon == spas15Index || weapon == usas12Index || weapon == m870Index ? 52
                                                                                                   : 40;
    if (lastShotMs == 0 || nowMs < lastShotMs || nowMs - lastShotMs >= window) return {};
    MuzzleFlashFrame flash;
    // Full brightness until 13 ms remain, then a linear fade: in a 40 ms window, 34 ms after the
    // shot leaves 6 / 13, about 0.46. The early return above keeps the unsigned remainder
    // positive.
    flash.intensity = std::min(static_cast<float>(lastShotMs + window - nowMs) / 13.0f, 1.0f);
    // The golden angle: successive flashes never line up.
    flash.rotation = static_cast<float>(shotCounter % 24) * 2.3999631f;
    flash.fiveSpike = nowMs - lastShotMs > 12;
    return flash;
}

AnimationChoice chooseAnimation(std::uint64_t nowMs) {
    const LithTechModel* model = activeModel();
    if (model == nullptr) return {};
    const WeaponIndex w = activeWeaponIndex;
    const ActionClip* clip = weaponState.clip;
    const float p = static_cast<float>(weaponState.clipPositionMs);
    // The knife is settled first because its swing is not an action clip; the general path would
    // show it at rest.
    if (w == knifeIndex) {
        if (weaponState.idle() && knifeState.knifeSwingClip != nullptr)
            return {knifeState.knifeSwingClip->animation, static_cast<float>(knifeState.knifeSwingPositionMs)};
        return clip != nullptr ? AnimationChoice{clip->animation, p} : AnimationChoice{};
    }
    // The LAW's reload has no animation of its own in the model: the stow, then the deploy.
    if (w == lawIndex && clip == &lawReloadClip) return p < 459.0f ? AnimationChoice{"stow1", p} : AnimationChoice{"deploy0", p - 459.0f};
    // A running clip hides shots, dry fire and scope movement, which are considered only without
    // one.
    if (clip != nullptr) return {clip->animation, p};
    return chooseIdleAnimation(*model, w, nowMs);
}

bool composeFrame(std::int32_t pass, HostAddress camera) {
    // Only while the first-person camera holds this frame, and at the camera pass only for the
    // camera it changed.
    if (!cameraRecord.present || !firstPersonActive || (pass == 1 && camera != cameraRecord.camera)) return true;
    const LithTechModel* model = activeModel();
    if (model == nullptr) return true;
    const std::uint64_t now = nowMs();
    const WeaponIndex w = activeWeaponIndex;

    const ViewmodelSettings viewmodel = composeViewmodelSettings(w);
    // A copy, so the lowering and the kick start afresh each pass instead of adding up in the
    // camera state.
    ViewmodelWalk walk = cameraState.walk;
    const AnimationChoice choice = chooseAnimation(now);
    lowerForDrawAndHolster(w, walk);
    addShotKick(w, now, walk);
    buildPose(*model, w, choice);

    if (m4Renderer.hasShellTexture()) emitAndPoseCasings(*model, w, viewmodel, walk, now);
    else casingPoses.clear();
    updateRecoil(firingState, now);

    const HudValues hud = composeHudValues(w);
    const MuzzleFlashFrame flash = composeMuzzleFlash(w, firingState.lastShotMs, firingState.shotCounter, now);
    const MagazineAnimation magazine = w == usas12Index ? 1 : 0;
    bool restored = false;
    const bool ok = m4Renderer.draw(currentGameDevice(), *model, pose, viewmodel, hud, magazine, showTopBullet, walk,
                                    pass == 1, restored, flash, casingPoses);

    if (const char* report = m4Renderer.takeDepthReport()) writeLog(report);
    // `restored` is meaningful only after the draw, which reports through it. The two outcomes
    // have separate flags, so both messages can appear if passes differ.
    if (settings.hideRightHud) {
        if (restored)
            logOnce(onceLogged.backgroundRestored, "First-person right HUD background restored.");
        else
            logOnce(onceLogged.backgroundUnavailable, "Right HUD background unavailable on this render pass.");
    }
    if (!ok) {
        logOnce(onceLogged.drawFailed, "First-person D3D9 draw failed. Returning to the native camera.");
        return false;
    }
    return true;
}

void resetFrameComposition() {
    // Cases in flight and the shared pose buffers are left as they are.
    lastEmittedShot = 0;
    onceLogged = OnceLogged{};
}

}  // namespace trevik
