/*
 * Renders the action clips of one weapon as animated PNG files with their events marked, and
 * returns a list entry for each. renderClipPreviews makes the device and camera and hands
 * writeClipPreviews a drawing callback; for each frame, that function poses the model, applies the
 * events due, draws, paints the marks and appends the result, in that order. Marks and events
 * agree on their frame because clipFrameOf and clipFrameTimeMs are matched. Failures in the loop
 * travel as exceptions and end as status 1.
 */
#include "preview_clips.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <stdexcept>

#include "apng_file.h"
#include "frame_marks.h"
#include "render/m4_renderer.h"
#include "render/viewmodel_placement.h"
#include "weapons/action_clips.h"
#include "weapons/casing_emitter.h"
#include "weapons/viewmodels.h"
#include "weapons/weapon_catalogue.h"

namespace trevik::preview {
namespace {

std::string_view kindName(ClipEventKind kind) {
    switch (kind) {
        case ClipEventKind::ClipOut:
            return "CLIP OUT";
        case ClipEventKind::ClipIn:
            return "CLIP IN";
        case ClipEventKind::MagazineSwap:
            return "MAGAZINE SWITCH";
        case ClipEventKind::BarrelIn:
            return "BARREL IN";
        case ClipEventKind::SelectFire:
            return "SELECT FIRE";
        case ClipEventKind::Cycle:
            return "CYCLE";
        case ClipEventKind::Switch:
            return "SWITCH";
        case ClipEventKind::LatchOpen:
            return "LATCH OPEN";
        case ClipEventKind::EjectCasing:
            return "EJECT CASING";
    }
    return "EVENT";
}

std::string eventLabel(const ClipEvent& event) {
    std::string label(kindName(event.kind));
    if (!event.sound.empty()) {
        label += ' ';
        label.append(event.sound);
    }
    return label;
}

// The plug-in's clock at the start of every clip.
constexpr std::uint64_t clipClockMs = 600000;

// A fire clip follows the shot: its first frame is the shot, with the flash of the shot while it lasts.
bool followsShot(const ActionClip& clip) { return clip.animation.starts_with("fire"); }

struct TimedMark {
    std::uint32_t timeMs;
    std::uint32_t frame;
    std::string label;
};

// The shot comes first and the events keep the clip's order, which marksOnFrame walks backwards to
// get the newest first.
std::vector<TimedMark> marksOf(const ActionClip& clip) {
    std::vector<TimedMark> marks;
    if (followsShot(clip)) marks.push_back({0, 0, "SHOT"});
    for (const ClipEvent& event : clip.usedEvents())
        marks.push_back({event.timeMs, clipFrameOf(event.timeMs), eventLabel(event)});
    return marks;
}

std::string captionOf(const ActionClip& clip, const std::vector<TimedMark>& marks) {
    char head[96];
    std::snprintf(head, sizeof head, "\"%.*s\"%s, %u ms, %u frames", static_cast<int>(clip.animation.size()),
                  clip.animation.data(), clip.reversed ? " played backwards" : "", clip.durationMs,
                  clipFrameCount(clip.durationMs));
    std::string caption = head;
    for (const TimedMark& mark : marks)
        caption += "; " + std::to_string(mark.timeMs) + " ms (frame " + std::to_string(mark.frame) + ") " + mark.label;
    return caption;
}

// Marks of the frame: those falling on it and on the frames shortly before, newest first.
std::vector<EventMark> marksOnFrame(const std::vector<TimedMark>& marks, std::uint32_t frame) {
    constexpr std::uint32_t heldFrames = 12;
    std::vector<EventMark> shown;
    // Testing it->frame <= frame first keeps the unsigned subtraction from wrapping. A mark on
    // frame 3 shows on frames 3 to 14, with ages 0 to 11.
    for (auto it = marks.rbegin(); it != marks.rend(); ++it)
        if (it->frame <= frame && frame - it->frame < heldFrames)
            shown.push_back({it->timeMs, it->label, frame - it->frame});
    return shown;
}

}  // namespace

std::optional<WeaponIndex> weaponNamed(std::string_view name) {
    for (WeaponIndex w = 0; w < weaponCount; ++w) {
        const std::string_view key = weaponKeys[w];
        // The sizes must match before std::equal runs, as it is given no end for name and would
        // read past a shorter one.
        if (key.size() == name.size() && std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return w;
    }
    return std::nullopt;
}

std::uint32_t clipFrameOf(std::uint32_t timeMs) {
    // Rounds up to the first frame at or after the time. At 30 frames a second 100 ms is frame 3,
    // while 50 ms is frame 2 (66 ms), since frame 1 (33 ms) is still before it.
    return static_cast<std::uint32_t>((std::uint64_t{timeMs} * clipFramesPerSecond + 999) / 1000);
}

std::uint32_t clipFrameTimeMs(std::uint32_t frame, std::uint32_t durationMs) {
    // The cap puts the last frame on the clip's exact end: at 30 frames a second, frame 2 of a 50
    // ms clip stands at 50, not 66.
    return std::min(static_cast<std::uint32_t>(std::uint64_t{frame} * 1000 / clipFramesPerSecond), durationMs);
}

// One more than the frame of the end, because frame 0 counts too: at 30 frames a second, 500 ms
// ends on frame 15 and has 16 frames.
std::uint32_t clipFrameCount(std::uint32_t durationMs) { return clipFrameOf(durationMs) + 1; }

// Needs viewmodels[weapon] to be set, which renderClipPreviews checks first. A clip whose
// animation lookup throws is reported and skipped; a drawing or writing failure throws out of the
// whole run, leaving files already finished on disk. With render false the same entries are
// returned and nothing is drawn or written.
std::vector<ClipPreview> writeClipPreviews(const Settings& settings, WeaponIndex weapon, std::uint32_t width,
                                           std::uint32_t height, const std::filesystem::path& out, bool render,
                                           const CasingCamera& camera, const DrawPreviewFrame& draw) {
    const LithTechModel& model = *viewmodels[weapon];
    const std::string key(weaponKeys[weapon]);
    std::vector<ClipPreview> written;
    std::vector<std::uint32_t> pixels;
    for (const NamedClip& named : actionClips) {
        if (named.weapon != weapon) continue;
        const ActionClip& clip = *named.clip;
        // The lookup is made only for its exception, before a file is opened for the clip.
        try {
            (void)model.animation(clip.animation);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "velmar-preview: %.*s left out: %s\n", static_cast<int>(named.name.size()),
                         named.name.data(), error.what());
            continue;
        }
        const std::vector<TimedMark> marks = marksOf(clip);
        std::vector<std::uint32_t> eventTimes;
        for (const TimedMark& mark : marks) eventTimes.push_back(mark.timeMs);
        const std::string file = std::string(named.name) + ".png";
        const std::string title = key + " " + std::string(named.name) + " (" + std::string(clip.animation) + ")";

        if (!render) {
            written.push_back({file, std::string(named.name), captionOf(clip, marks)});
            continue;
        }
        // One frame object serves the whole clip, so a change such as showTopBullet holds until
        // the next event that flips it.
        PreviewFrame frame = restingFrame(settings, weapon, model, std::string(named.name), "");
        ApngFile apng;
        const std::uint32_t frames = clipFrameCount(clip.durationMs);
        if (!beginApng(apng, out / file, width, height, frames, 1, clipFramesPerSecond))
            throw std::runtime_error("velmar-preview: cannot write " + (out / file).string());
        // Kept across frames so that each event is applied once, even when several fall on one
        // frame; this relies on the events being in time order.
        std::size_t nextEvent = 0;
        CasingEmitter casings;
        std::uint32_t casingsThrown = 0;
        for (std::uint32_t i = 0; i < frames; ++i) {
            const std::uint32_t position = clipFrameTimeMs(i, clip.durationMs);
            frame.nowMs = clipClockMs + position;
            // The pose comes before the events, since an ejection reads the port's place from it.
            model.pose(clip.animation, static_cast<float>(clipPoseTimeMs(clip, static_cast<std::int32_t>(position))),
                       frame.selectorDegrees, frame.pose);
            model.fitHands(frame.pose);
            // Events change what is drawn from the frame they fall on: the magazine switch shows
            // or hides the magazine's top cartridge, an ejection throws a casing from the port.
            for (; nextEvent < clip.eventCount && clip.events[nextEvent].timeMs <= position; ++nextEvent) {
                const ClipEvent& event = clip.events[nextEvent];
                Transform port{{0, 0, 0}, {0, 0, 0, 1}};
                if (event.kind == ClipEventKind::MagazineSwap) frame.showTopBullet = !frame.showTopBullet;
                // The casing starts at the event's own time, not the frame's: for an event at 50
                // ms first reached by the frame at 66 ms, poses is asked for a moment 16 ms later.
                // Without a port transform no casing is thrown.
                if (event.kind == ClipEventKind::EjectCasing && model.caseTransform(frame.pose, port))
                    casings.emit(camera, viewmodelPoint(port.translation, frame.settings, frame.walk),
                                 clipClockMs + event.timeMs, ++casingsThrown, false);
            }
            // Runs after the events, so that a casing thrown on this frame is already asked for
            // here.
            casings.poses(camera, frame.nowMs, frame.casings);
            frame.flash = followsShot(clip) ? flashAfter(weapon, position, 1) : MuzzleFlashFrame{};
            if (!draw(frame, pixels))
                throw std::runtime_error("velmar-preview: the frame " + std::to_string(i) + " of " +
                                         std::string(named.name) + " could not be drawn");
            markClipFrame({width, height, &pixels}, title, position, clip.durationMs, eventTimes,
                          marksOnFrame(marks, i));
            if (!appendApngFrame(apng, pixels))
                throw std::runtime_error("velmar-preview: cannot write " + (out / file).string());
        }
        if (!endApng(apng)) throw std::runtime_error("velmar-preview: cannot write " + (out / file).string());
        std::printf("%s\n", (out / file).string().c_str());
        written.push_back({file, std::string(named.name), captionOf(clip, marks)});
    }
    return written;
}

// Returns 0, or 1 with the message on stderr. On an exception clips keeps what it held, because
// the assignment takes place only once writeClipPreviews has returned.
int renderClipPreviews(const Settings& settings, WeaponIndex weapon, std::uint32_t width, std::uint32_t height,
                       const std::filesystem::path& out, bool render, const DrawOnDevice& draw,
                       std::vector<ClipPreview>& clips) {
    if (!viewmodels[weapon]) {
        std::fprintf(stderr, "velmar-preview: the pack has no viewmodel of the %s\n",
                     std::string(weaponKeys[weapon]).c_str());
        return 1;
    }
    m4Renderer.releaseDevice();
    PreviewDevice device(width, height);
    if (device.get() == nullptr) {
        std::fprintf(stderr, "velmar-preview: %s\n", device.error().c_str());
        return 1;
    }
    const GameCamera camera = gameCamera(width, height);
    int status = 0;
    try {
        clips = writeClipPreviews(settings, weapon, width, height, out, render, camera.casingCamera,
                                  [&](const PreviewFrame& frame, std::vector<std::uint32_t>& pixels) {
                                      return draw(device, camera, frame, pixels);
                                  });
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        status = 1;
    }
    // Reached after success and caught failure alike, and while device still exists, as it is
    // destroyed only on return.
    m4Renderer.releaseDevice();
    return status;
}

}  // namespace trevik::preview
