// The fire-selector lever as the player sees it: the angle the viewmodel's selector bone is turned
// by. It rests at the angle of the weapon's fire mode, swings smoothly across the click of a select
// clip, and shows the safety going off after the click of a draw and on before the click of a
// holster.

#include <algorithm>

#include "weapons/fire_mode_selector.h"
#include "weapons/weapon_catalogue.h"
#include "weapons/weapon_state.h"

namespace trevik {

float smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return (3.0f - 2.0f * t) * t * t;
}

namespace {

float clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }


float positionOf(const FirstPersonState& state) { return static_cast<float>(state.clipPositionMs); }

// The first Switch event of a clip (the safety click), or null.
const ClipEvent* firstSwitch(const ActionClip& clip) {
    for (const ClipEvent& event : clip.usedEvents())
        if (event.kind == ClipEventKind::Switch) return &event;
    return nullptr;
}

bool isSelectClip(WeaponIndex weapon, const ActionClip* clip) {
    if (weapon >= weaponCount || clip == nullptr) return false;
    const WeaponClips& clips = weaponClips[weapon];
    return clip == clips.selectSingle || clip == clips.selectAutomatic;
}

// The USAS12's lever has three marked positions on its model (safe, semi, auto), so its draw and
// select clips use their own ranges.
float usas12Angle(const FirstPersonState& state) {
    const float pos = positionOf(state);
    const float modeSwing = state.fireMode == 1 ? 90.0f : 0.0f;
    const ActionClip* clip = state.clip;
    if (clip == &usas12SelectSingle || clip == &usas12SelectAuto) {
        const float s = smooth((pos - 91.0f) / 84.0f);
        const float from = state.selectorFrom == 1 ? 90.0f : 0.0f;
        const float base = state.selectorFrom == 1 ? 180.0f : 90.0f;
        const float target = state.selectorTo == 1 ? 180.0f : 90.0f;
        return from + s * (target - base);
    }
    if ((clip == &usas12DrawClip || clip == &usas12RedrawClip) && clip->eventCount > 0) {
        const bool firstIsSwitch = clip->events[0].kind == ClipEventKind::Switch;
        if (firstIsSwitch || clip->eventCount > 1) {
            const float e = static_cast<float>(clip->events[firstIsSwitch ? 0 : 1].timeMs);
            return modeSwing * clamp01((pos - e) / 100.0f);
        }
    }
    if (clip == &usas12HolsterClip && clip->eventCount > 0) {
        const float e = static_cast<float>(clip->events[0].timeMs);
        return modeSwing * clamp01((e - pos) / 100.0f);
    }
    return selectorModeAngle(usas12Index, state.fireMode, 0.0f);
}

// Draw and holster clips with a safety click.
float safetyAngle(const FirstPersonState& state, float selectorAngle, const ClipEvent& click) {
    const WeaponIndex weapon = state.weaponIndex;
    const ActionClip* clip = state.clip;
    const bool holster = isHolsterClip(weapon, clip);
    const float d = positionOf(state) - static_cast<float>(click.timeMs);
    const bool automatic = state.fireMode == 1;
    switch (weapon) {
        case p90Index: {
            const float a = clip == &p90HolsterClip ? -d : d;
            return (automatic ? selectorAngle + 45.0f : 45.0f) * clamp01(a / 84.0f + 0.5f) - 45.0f;
        }
        case mp5kIndex: {
            float v = d / 83.0f;
            if (clip == &mp5kRedrawClip) v = d / 167.0f;
            if (clip == &mp5kHolsterClip) v = 1.0f - d / 83.0f;
            return selectorModeAngle(weapon, state.fireMode, selectorAngle) * clamp01(v);
        }
        case ump45Index: {
            const float v = clip == &ump45HolsterClip ? 1.0f - d / 84.0f : d / 84.0f;
            return (automatic ? -29.0f : 0.0f) * clamp01(v) + 101.0f;
        }
        default: {
            const float v = holster ? -d / 140.0f : d / 140.0f;
            return (automatic ? selectorAngle : 0.0f) * clamp01(v);
        }
    }
}

}  // namespace

float selectorModeAngle(WeaponIndex weapon, std::int32_t mode, float selectorAngle) {
    const bool automatic = mode == 1;
    switch (weapon) {
        case mp5kIndex: return automatic ? 0.0f : 76.0f;
        case ump45Index: return automatic ? 72.0f : 101.0f;
        case usas12Index: return automatic ? 180.0f : 90.0f;
        default: return automatic ? selectorAngle : 0.0f;
    }
}

float FirstPersonState::selectorOffsetDegrees(float selectorAngle) const {
    if (weaponIndex == usas12Index) return usas12Angle(*this);

    if (isDrawClip(weaponIndex, clip) || isHolsterClip(weaponIndex, clip)) {
        if (const ClipEvent* click = firstSwitch(*clip)) return safetyAngle(*this, selectorAngle, *click);
    } else if (isSelectClip(weaponIndex, clip) && clip->eventCount > 0) {
        // The lever starts moving 42 ms before the click and is in place 42 ms after it.
        const float e = static_cast<float>(clip->events[0].timeMs);
        const float s = smooth((positionOf(*this) - e + 42.0f) / 84.0f);
        const float from = selectorModeAngle(weaponIndex, selectorFrom, selectorAngle);
        const float to = selectorModeAngle(weaponIndex, selectorTo, selectorAngle);
        return from + s * (to - from);
    }
    return selectorModeAngle(weaponIndex, fireMode, selectorAngle);
}

}  // namespace trevik
