/*
 * Builds the list of still frames by taking one resting frame per picture and changing only what
 * that picture shows. The resting frame carries the pose, the placement, the HUD values and a
 * fixed clock; flashes, casings, grenades and impact marks are then added as if they had started
 * some milliseconds before that clock. Casings are computed from a frame's finished pose and
 * settings, so they come after the resting frame is complete. Weapons without a loaded viewmodel
 * are skipped in each group.
 */
#include "preview_frames.h"

#include <algorithm>

#include "preview_scene.h"
#include "render/viewmodel_placement.h"
#include "weapons/casing_emitter.h"
#include "common/magazine_capacity.h"
#include "weapons/viewmodels.h"
#include "weapons/weapon_catalogue.h"
#include "weapons/weapon_state.h"

namespace trevik::preview {
namespace {

// These are positions in the per-weapon tables (viewmodels, weaponKeys, magazineCapacity), so a
// reordering there has to be repeated here, as well as in the bare indices 2, 13 and 15 below.
constexpr WeaponIndex m4a1 = 0, m240g = 3, p14 = 5, hk69 = 10, aw50 = 11, psg1 = 12, usas12 = 14, m870 = 15,
                      grenade = 16, knife = 17;

// The clock of every frame; casings and marks are timed back from it.
constexpr std::uint64_t frameClockMs = 600000;

// The placement the composition builds from the settings and the weapon's own deltas.
ViewmodelSettings placementOf(const Settings& s, WeaponIndex w) {
    const ViewmodelPlacement& p = viewmodelPlacement[w];
    // The clamp applies to the sum, not to the setting alone: a setting of 90 with a delta of 10
    // gives 95.
    return {
        .verticalFov = std::clamp(s.verticalFov + p.fovDelta, 34.0f, 95.0f),
        .offset = Vec3{s.offsetRight, s.offsetUp, s.offsetForward} + Vec3{p.offsetRight, p.offsetUp, p.offsetForward},
        .yawDegrees = s.yawDegrees + p.yawDelta,
        .pitchDegrees = s.pitchDegrees + p.pitchDelta,
        .hudScale = s.hudScale,
        .hudAnchorX = s.hudAnchorX,
        .showHudStats = s.showHudStats,
        .orsaHud = s.orsaHud};
}

// The weapon idle with a full magazine and three more in reserve, in its default fire mode.
FirstPersonState idleState(const Settings& s, WeaponIndex w) {
    FirstPersonState state;
    state.weaponIndex = w;
    state.loaded = magazineCapacity[w];
    // A magazine of 30 gives a reserve of 90; grenades get a fixed 4 instead.
    state.reserve = w == grenade ? 4 : magazineCapacity[w] * 3;
    // Mode 1 needs both a selector on the weapon and the automatic default in the settings;
    // otherwise the mode is 0.
    state.fireMode = hasFireSelector[w] && s.defaultAutomatic ? 1 : 0;
    return state;
}

// Only the ammunition, fire mode and weapon come from the state; the rest are fixed sample values,
// so that frames differ only in what they are meant to show. The belt count is filled for the
// M240G alone.
HudValues hudOf(const FirstPersonState& state) {
    const WeaponIndex w = state.weaponIndex;
    return {.cartridges = state.loaded,
            .reserve = state.reserve,
            .health = 100,
            .armour = 50,
            .fireMode = static_cast<std::uint32_t>(state.fireMode),
            .maxHealth = 100,
            .hours = 14,
            .minutes = 30,
            .money = 12500,
            .headingDegrees = 30,
            .weaponIndex = w,
            .beltCount = w == m240g ? state.loaded : 0,
            .scopeView = 0,
            .hideViewmodel = 0,
            .maxArmour = 100};
}

// A weapon at rest: "idle0" at its start, the hands fitted, nothing in the air.
PreviewFrame restingFrame(const Settings& s, WeaponIndex w, const LithTechModel& model, std::string name,
                          std::string caption) {
    const FirstPersonState state = idleState(s, w);
    PreviewFrame frame;
    frame.name = std::move(name);
    frame.caption = std::move(caption);
    frame.weapon = w;
    model.pose("idle0", 0, state.selectorOffsetDegrees(s.selectorAngle[w]), frame.pose);
    // Works on the pose just written, so it has to follow pose().
    model.fitHands(frame.pose);
    frame.settings = placementOf(s, w);
    frame.hud = hudOf(state);
    frame.magazine = w == usas12 ? 1 : 0;
    frame.showTopBullet = state.loaded > 0;
    frame.nowMs = frameClockMs;
    return frame;
}

// The flash of a shot fired `sinceShotMs` ago, as the composition times it (`shot` is the shot
// counter, which turns the flash by the golden angle from shot to shot).
MuzzleFlashFrame flashAfter(WeaponIndex w, std::uint64_t sinceShotMs, std::uint32_t shot) {
    // How long the flash lasts in milliseconds. It stays at full intensity until the last 13 ms
    // and then fades linearly: with a window of 40, 16 ms after the shot leaves 24 and gives 1, 35
    // ms leaves 5 and gives about 0.38, and from 40 ms on the frame is empty.
    const float window = w == aw50 ? 64.0f : (w >= 13 && w <= 15) ? 52.0f : 40.0f;
    const float left = window - static_cast<float>(sinceShotMs);
    if (left <= 0) return {};
    return {.intensity = std::min(left / 13.0f, 1.0f),
            .rotation = static_cast<float>(shot % 24) * 2.3999631f,
            .fiveSpike = sinceShotMs > 12};
}

// Casings thrown by `shots` shots `intervalMs` apart, the last `sinceLastMs` before the frame.
std::vector<CasingPose> casingsOf(const PreviewFrame& frame, const LithTechModel& model, const CasingCamera& camera,
                                  int shots, std::uint64_t intervalMs, std::uint64_t sinceLastMs) {
    Transform eject{{0, 0, 0}, {0, 0, 0, 1}};
    std::vector<CasingPose> poses;
    // A model without a case transform for this pose throws nothing, and the list stays empty.
    if (!model.caseTransform(frame.pose, eject)) return poses;
    // The ejection point goes through the same placement as the viewmodel, so the casings leave
    // from where the weapon is drawn.
    const Vec3 point = viewmodelPoint(eject.translation, frame.settings, frame.walk);
    CasingEmitter emitter;
    for (int k = 0; k < shots; ++k) {
        // Shots are emitted oldest first. For 8 shots 75 ms apart, the last 10 ms ago, the first
        // is at 599465 and the last at 599990. The times are unsigned, so the clock must be larger
        // than the whole burst.
        const std::uint64_t at = frame.nowMs - sinceLastMs - intervalMs * static_cast<std::uint64_t>(shots - 1 - k);
        emitter.emit(camera, point, at, static_cast<std::uint32_t>(k + 1), frame.weapon == 2 || frame.weapon == m240g);
    }
    emitter.poses(camera, frame.nowMs, poses);
    return poses;
}

}  // namespace

std::vector<PreviewFrame> previewFrames(const Settings& s, const CasingCamera& camera) {
    std::vector<PreviewFrame> frames;
    // Returns a pointer into the viewmodels table, not a copy, so the table must not change while
    // the frames are built.
    const auto model = [&](WeaponIndex w) -> const LithTechModel* { return viewmodels[w] ? &*viewmodels[w] : nullptr; };
    for (WeaponIndex w = 0; w < weaponCount; ++w) {
        const LithTechModel* m = model(w);
        if (m == nullptr) continue;
        const std::string key(weaponKeys[w]);
        frames.push_back(restingFrame(s, w, *m, key + "-idle", key + " at rest, atlas HUD"));
    }
    for (WeaponIndex w = 0; w < weaponCount; ++w) {
        const LithTechModel* m = model(w);
        // The P14 fires through its silencer; the grenade and the knife have no muzzle.
        if (m == nullptr || w == p14 || w == grenade || w == knife) continue;
        const std::string key(weaponKeys[w]);
        PreviewFrame frame = restingFrame(s, w, *m, key + "-flash", key + " 16 ms after a shot");
        frame.flash = flashAfter(w, 16, 1);
        frames.push_back(std::move(frame));
    }
    for (const WeaponIndex w : {aw50, psg1}) {
        const LithTechModel* m = model(w);
        if (m == nullptr) continue;
        const std::string key(weaponKeys[w]);
        PreviewFrame frame = restingFrame(s, w, *m, key + "-scope", key + " fully zoomed");
        // Set after restingFrame, whose HUD values always have the scope off.
        frame.hud.scopeView = 1;
        frames.push_back(std::move(frame));
    }
    if (const LithTechModel* m = model(m4a1)) {
        PreviewFrame frame = restingFrame(s, m4a1, *m, "casings", "M4A1 in a burst: casings in flight");
        frame.casings = casingsOf(frame, *m, camera, 8, 75, 10);
        frame.flash = flashAfter(m4a1, 10, 8);
        // Matches the eight casings thrown above, so the HUD agrees with the picture.
        frame.hud.cartridges -= 8;
        frames.push_back(std::move(frame));
    }
    if (const LithTechModel* m = model(m870)) {
        PreviewFrame frame =
            restingFrame(s, m870, *m, "shotgun-shells", "M870 after three quick pumps: shells in flight");
        // The shells are 340, 200 and 60 ms old. No flash is added: at 60 ms this weapon's 52 ms
        // window has already passed.
        frame.casings = casingsOf(frame, *m, camera, 3, 140, 60);
        frame.hud.cartridges -= 3;
        frames.push_back(std::move(frame));
    }
    if (const LithTechModel* m = model(hk69)) {
        PreviewFrame frame =
            restingFrame(s, hk69, *m, "effects", "HK69 grenades in flight, bullet marks on the wall and ground");
        frame.grenades = sceneGrenades();
        // The marks' ages count back from the frame's own clock, so they must be given nowMs and
        // not a real time.
        frame.impacts = sceneImpacts(frame.nowMs);
        frames.push_back(std::move(frame));
    }
    if (const LithTechModel* m = model(m4a1)) {
        // A copy, so that the caller's settings keep their HUD choice.
        Settings plain = s;
        plain.orsaHud = false;
        frames.push_back(restingFrame(plain, m4a1, *m, "plain-hud", "M4A1 with the plain HUD (OrsaHud=0)"));
    }
    return frames;
}

}  // namespace trevik::preview
