#pragma once
// Marks the preview paints into a rendered clip frame after it is read back: a band with the
// clip's name and time, a timeline with a tick at each event, and the label of each event that
// falls on the frame (held for a few frames after, fading, so that it can be read at 30 frames a
// second). They are drawn into the pixels, not by the device, so both builds mark alike.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace trevik::preview {

struct FrameImage {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint32_t>* pixels = nullptr;  // A8R8G8B8, row by row from the top
};

// Text in a 3 x 5 pixel font, each font pixel `scale` pixels square; lower case is shown as upper
// case, a character the font lacks as "?".
void drawText(FrameImage image, std::int32_t x, std::int32_t y, std::string_view text, std::int32_t scale,
              std::uint32_t colour);
std::int32_t textWidth(std::string_view text, std::int32_t scale);

// A rectangle blended over the picture at `alpha` (0..255).
void shadeRect(FrameImage image, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t colour,
               std::uint32_t alpha);

struct EventMark {
    std::uint32_t timeMs = 0;
    std::string label;      // "CLIPOUT CarbineClip_Out.wav", "SHOT", ...
    std::uint32_t age = 0;  // frames since the frame it fell on (0: it falls on this one)
};

// The band at the top of the frame: `title` and the time, the timeline of `durationMs` with a
// tick at each of `eventTimes` and the position `positionMs`, and below it the labels of `marks`
// (those of age 0 bright and framed, older ones dimmer). A frame an event falls on also gets a
// yellow border.
void markClipFrame(FrameImage image, std::string_view title, std::uint32_t positionMs, std::uint32_t durationMs,
                   const std::vector<std::uint32_t>& eventTimes, const std::vector<EventMark>& marks);

}  // namespace trevik::preview
