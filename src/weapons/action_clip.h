#pragma once
// Action clips: every visible action of a first-person weapon (draw, holster, reload, fire-mode
// switch, bolt or pump cycle, grenade throw, knife swing) is a constant record that names one
// animation of the weapon's model, fixes how long the action lasts, and lists its timed events.
// The clip's duration is also the game logic's timing: a reload is finished, and its cartridges are
// counted in, exactly when its clip ends. The 115 clips themselves are in action_clips.h; this file
// holds the record and the rules every clip plays by (position, due events, event volume).

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "common/weapon_index.h"

namespace trevik {

// What an event does besides playing its sound. The values are stored in the clip tables and
// printed by the tools, so they never change.
enum class ClipEventKind : std::uint32_t {
    ClipOut = 0,       // magazine or belt out
    ClipIn = 1,        // magazine, belt or shell in; on the M870 one shell goes from the reserve into the weapon
    MagazineSwap = 2,  // silent; toggles whether the magazine's top cartridge is drawn
    BarrelIn = 3,      // bolt or slide closing
    SelectFire = 4,    // selector click; the weapon's fire mode becomes the clip's target mode
    Cycle = 5,         // charging handle, slide, pump, bolt, grenade pin or spoon, knife swipe; in a draw clip
                       // it marks the weapon as made ready, in the grenade throw it releases the grenade
    Switch = 6,        // safety, switch or pin
    LatchOpen = 7,     // the M240G's feed cover
    EjectCasing = 8,   // silent; the AW50 and M870 throw out one casing
};

struct ClipEvent {
    std::uint32_t timeMs = 0;                           // from the start of the clip
    ClipEventKind kind = ClipEventKind::ClipOut;
    std::string_view sound{};                           // a sound of the bank, empty for a silent event
};

inline constexpr std::uint32_t maxClipEvents = 8;

// A constant clip. Clips are compared by address (is the current clip this weapon's holster
// clip?), so every clip is its own global constant, and two clips with equal contents are still
// different clips. Never copy one to compare it.
struct ActionClip {
    std::string_view animation;                         // animation name in the weapon's model
    std::uint32_t durationMs = 0;                       // length of the action; equals the animation's length
                                                        // where the clip is in its weapon's clipTimingList
    std::array<ClipEvent, maxClipEvents> events{};      // ascending time, none after durationMs; zero
                                                        // beyond eventCount
    std::uint32_t eventCount = 0;                       // 0..maxClipEvents
    bool reversed = false;                              // the animation plays backwards

    constexpr std::span<const ClipEvent> usedEvents() const { return {events.data(), eventCount}; }
};

inline constexpr bool playReversed = true;

// Builds a clip row at compile time. A row with more than eight events, events out of time order
// or an event after the clip's end does not compile, so the tables cannot break the rules that
// event collection relies on.
consteval ActionClip makeClip(std::string_view animation, std::uint32_t durationMs,
                              std::initializer_list<ClipEvent> events, bool reversed = false) {
    if (animation.empty() || durationMs == 0) throw "a clip needs an animation and a duration";
    if (events.size() > maxClipEvents) throw "a clip holds at most eight events";
    ActionClip clip{animation, durationMs, {}, 0, reversed};
    for (const ClipEvent& event : events) {
        if (event.timeMs > durationMs) throw "an event lies after the end of its clip";
        if (clip.eventCount > 0 && event.timeMs < clip.events[clip.eventCount - 1].timeMs)
            throw "clip events must be in time order";
        clip.events[clip.eventCount++] = event;
    }
    return clip;
}

// ---------------------------------------------------------------------------------------------
// Clip time.

// The clip position in whole milliseconds at `nowMs` for a clip started at `startMs` and played at
// `speed`: (now - start) x speed in double precision, limited to durationMs, truncated. Before
// the start, or with a speed that gives no forward time, the position stays where it was: the
// returned value is never below `keptPositionMs` (the position the state machine holds), so a
// clock that steps back never replays events.
std::int32_t clipPositionAt(const ActionClip& clip, std::uint64_t startMs, double speed, std::uint64_t nowMs,
                            std::int32_t keptPositionMs);

// True once the position has reached the clip's end; the end-of-clip rules apply in that frame.
constexpr bool clipEnded(const ActionClip& clip, std::int32_t positionMs) {
    return positionMs >= 0 && static_cast<std::uint32_t>(positionMs) >= clip.durationMs;
}

// The animation time, in milliseconds, at which the model is posed for a clip position: the
// position itself, or durationMs - position for a reversed clip (which so starts at its
// animation's last frame). Positions outside 0..durationMs are limited to it first.
std::uint32_t clipPoseTimeMs(const ActionClip& clip, std::int32_t positionMs);

// ---------------------------------------------------------------------------------------------
// Event collection.

// Cartridges the M870's shell-by-shell reload moves at its ClipIn events.
struct ShellCounts {
    std::int32_t loaded = 0;   // cartridges in the weapon
    std::int32_t reserve = 0;  // cartridges outside it
};

struct DueEvents {
    std::span<const ClipEvent> events;  // the events due this frame, in table order; fire them in this order
    std::uint32_t nextEvent = 0;        // the next-event index to keep: one past the last due event
    bool selectFire = false;            // a SelectFire event is among them: the fire mode becomes the
                                        // clip's target mode (store it before firing the events)
};

// Step 1 of event firing, after the position has been updated: every event from `nextEvent` on
// whose time is not later than `positionMs`. While collecting, each ClipIn event of the M870
// (`weapon` 15) inserts one shell if `shells.loaded` is below `reloadTarget` and the reserve is
// above 0 (loaded + 1, reserve - 1); its sound plays either way. A `nextEvent` past the used
// events yields nothing.
DueEvents collectDueEvents(const ActionClip& clip, WeaponIndex weapon, std::uint32_t nextEvent,
                           std::int32_t positionMs, std::int32_t reloadTarget, ShellCounts& shells);

// ---------------------------------------------------------------------------------------------
// Event volume.

// The loudness factor m of an event's sound: selector-class clicks of a few weapons are quiet in
// their files and are lifted (3.25 for a Switch of the SPAS15, USAS12 or M870 and a SelectFire of
// the USAS12; 2.45 for a Switch of the AW50 or PSG1); 1 for everything else.
float clipEventLoudness(ClipEventKind kind, WeaponIndex weapon);

// The volume an event's sound is played at: min(1, g / 64) x m x v, with g the game's
// sound-effects volume byte, m the loudness factor above and v `selectorVolume` for SelectFire
// and Switch events, `reloadVolume` (the settings' values) for every other kind. The result may
// exceed 1 and is passed to the mixer unchanged; the mixer decides what that means.
float clipEventVolume(ClipEventKind kind, WeaponIndex weapon, std::uint8_t gameEffectsVolume, float selectorVolume,
                      float reloadVolume);

}  // namespace trevik
