#include "weapons/action_clip.h"

#include <algorithm>

namespace trevik {

std::int32_t clipPositionAt(const ActionClip& clip, std::uint64_t startMs, double speed, std::uint64_t nowMs,
                            std::int32_t keptPositionMs) {
    if (nowMs < startMs) return keptPositionMs;
    // Double precision keeps a long clip at a fractional speed exact to the millisecond; the limit
    // comes before the truncation so a position never passes the end. `!(x > 0)` also catches NaN.
    double position = static_cast<double>(nowMs - startMs) * speed;
    if (!(position > 0.0)) position = 0.0;
    position = std::min(position, static_cast<double>(clip.durationMs));
    const auto truncated = static_cast<std::int32_t>(position);
    return std::max(keptPositionMs, truncated);
}

std::uint32_t clipPoseTimeMs(const ActionClip& clip, std::int32_t positionMs) {
    const std::uint32_t position =
        positionMs <= 0 ? 0 : std::min(static_cast<std::uint32_t>(positionMs), clip.durationMs);
    return clip.reversed ? clip.durationMs - position : position;
}

DueEvents collectDueEvents(const ActionClip& clip, WeaponIndex weapon, std::uint32_t nextEvent,
                           std::int32_t positionMs, std::int32_t reloadTarget, ShellCounts& shells) {
    const std::uint32_t count = std::min(clip.eventCount, maxClipEvents);
    const std::uint32_t first = std::min(nextEvent, count);
    DueEvents due;
    std::uint32_t end = first;
    for (; end < count; ++end) {
        const ClipEvent& event = clip.events[end];
        if (positionMs < 0 || event.timeMs > static_cast<std::uint32_t>(positionMs)) break;
        if (event.kind == ClipEventKind::SelectFire) due.selectFire = true;
        // The shotgun loads shell by shell: each shell counts the moment it goes in, so a reload
        // interrupted by fire keeps what was loaded.
        if (event.kind == ClipEventKind::ClipIn && weapon == m870Index && shells.loaded < reloadTarget &&
            shells.reserve > 0) {
            ++shells.loaded;
            --shells.reserve;
        }
    }
    due.events = std::span<const ClipEvent>(clip.events.data() + first, end - first);
    due.nextEvent = end;
    return due;
}

float clipEventLoudness(ClipEventKind kind, WeaponIndex weapon) {
    // These weapons' switch and selector sounds were recorded much quieter than the rest.
    if (kind == ClipEventKind::Switch) {
        if (weapon == spas15Index || weapon == usas12Index || weapon == m870Index) return 3.25f;
        if (weapon == aw50Index || weapon == psg1Index) return 2.45f;
    }
    if (kind == ClipEventKind::SelectFire && weapon == usas12Index) return 3.25f;
    return 1.0f;
}

float clipEventVolume(ClipEventKind kind, WeaponIndex weapon, std::uint8_t gameEffectsVolume, float selectorVolume,
                      float reloadVolume) {
    // The game's sound-effects setting scales every clip sound, so turning the game's effects down
    // turns ours down too; 64 and above is full volume.
    const float game = std::min(1.0f, static_cast<float>(gameEffectsVolume) / 64.0f);
    const bool selectorClass = kind == ClipEventKind::SelectFire || kind == ClipEventKind::Switch;
    const float setting = selectorClass ? selectorVolume : reloadVolume;
    return game * clipEventLoudness(kind, weapon) * setting;
}

}  // namespace trevik
