/*
 * Paints text, blended rectangles and the clip timeline straight into a frame's pixel vector.
 * markClipFrame works out the layout from the frame's width and draws through drawText and
 * shadeRect; drawText looks up a glyph for each character and fills one square per set font pixel.
 * All of it ends in shadeRect, which cuts rectangles to the image, so the layout may reach past an
 * edge. Nothing is kept between calls, and later drawing covers earlier, so the dark band has to
 * come first and the border last.
 */
#include "frame_marks.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

namespace trevik::preview {
namespace {

struct Glyph {
    char c;
    std::array<const char*, 5> rows;
};

// Letters appear in upper case only, which glyphOf relies on, and '?' has to stay the last entry
// because glyphOf returns that one for characters not found.
constexpr Glyph font[] = {
    {'0', {"###", "#.#", "#.#", "#.#", "###"}}, {'1', {".#.", "##.", ".#.", ".#.", "###"}},
    {'2', {"###", "..#", "###", "#..", "###"}}, {'3', {"###", "..#", ".##", "..#", "###"}},
    {'4', {"#.#", "#.#", "###", "..#", "..#"}}, {'5', {"###", "#..", "###", "..#", "###"}},
    {'6', {"###", "#..", "###", "#.#", "###"}}, {'7', {"###", "..#", "..#", "..#", "..#"}},
    {'8', {"###", "#.#", "###", "#.#", "###"}}, {'9', {"###", "#.#", "###", "..#", "###"}},
    {'A', {".#.", "#.#", "###", "#.#", "#.#"}}, {'B', {"##.", "#.#", "##.", "#.#", "##."}},
    {'C', {".##", "#..", "#..", "#..", ".##"}}, {'D', {"##.", "#.#", "#.#", "#.#", "##."}},
    {'E', {"###", "#..", "##.", "#..", "###"}}, {'F', {"###", "#..", "##.", "#..", "#.."}},
    {'G', {".##", "#..", "#.#", "#.#", ".##"}}, {'H', {"#.#", "#.#", "###", "#.#", "#.#"}},
    {'I', {"###", ".#.", ".#.", ".#.", "###"}}, {'J', {"..#", "..#", "..#", "#.#", ".#."}},
    {'K', {"#.#", "#.#", "##.", "#.#", "#.#"}}, {'L', {"#..", "#..", "#..", "#..", "###"}},
    {'M', {"#.#", "###", "###", "#.#", "#.#"}}, {'N', {"##.", "#.#", "#.#", "#.#", "#.#"}},
    {'O', {".#.", "#.#", "#.#", "#.#", ".#."}}, {'P', {"##.", "#.#", "##.", "#..", "#.."}},
    {'Q', {".#.", "#.#", "#.#", "##.", ".##"}}, {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},
    {'S', {".##", "#..", ".#.", "..#", "##."}}, {'T', {"###", ".#.", ".#.", ".#.", ".#."}},
    {'U', {"#.#", "#.#", "#.#", "#.#", "###"}}, {'V', {"#.#", "#.#", "#.#", "#.#", ".#."}},
    {'W', {"#.#", "#.#", "###", "###", "#.#"}}, {'X', {"#.#", "#.#", ".#.", "#.#", "#.#"}},
    {'Y', {"#.#", "#.#", ".#.", ".#.", ".#."}}, {'Z', {"###", "..#", ".#.", "#..", "###"}},
    {':', {"...", ".#.", "...", ".#.", "..."}}, {'-', {"...", "...", "###", "...", "..."}},
    {'.', {"...", "...", "...", "...", ".#."}}, {'/', {"..#", "..#", ".#.", "#..", "#.."}},
    {'_', {"...", "...", "...", "...", "###"}}, {'=', {"...", "###", "...", "###", "..."}},
    {'(', {".#.", "#..", "#..", "#..", ".#."}}, {')', {".#.", "..#", "..#", "..#", ".#."}},
    {' ', {"...", "...", "...", "...", "..."}}, {'?', {"##.", "..#", ".#.", "...", ".#."}},
};

const Glyph& glyphOf(char c) {
    // The cast to unsigned char matters: toupper is undefined for a negative char, such as a byte
    // of UTF-8 text where char is signed.
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const Glyph& glyph : font)
        if (glyph.c == upper) return glyph;
    return font[std::size(font) - 1];
}

void fillRect(FrameImage image, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t colour) {
    shadeRect(image, x, y, w, h, colour, 255);
}

}  // namespace

void shadeRect(FrameImage image, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t colour,
               std::uint32_t alpha) {
    // Cutting to the image here keeps the pixel index below within range: x = -3 with w = 10 fills
    // columns 0 to 6.
    const std::int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    const std::int32_t x1 = std::min<std::int32_t>(x + w, static_cast<std::int32_t>(image.width));
    const std::int32_t y1 = std::min<std::int32_t>(y + h, static_cast<std::int32_t>(image.height));
    for (std::int32_t j = y0; j < y1; ++j)
        for (std::int32_t i = x0; i < x1; ++i) {
            std::uint32_t& p = (*image.pixels)[static_cast<std::size_t>(j) * image.width + static_cast<std::size_t>(i)];
            std::uint32_t out = 0xFF000000u;
            for (const int shift : {16, 8, 0}) {
                const std::uint32_t under = (p >> shift) & 0xFF, over = (colour >> shift) & 0xFF;
                // Weighted mean, with 127 added to round to nearest. Black at alpha 150 over 200
                // gives (200 * 105 + 127) / 255 = 82; alpha 255 gives the colour itself. An alpha
                // above 255 would wrap the unsigned subtraction.
                out |= ((over * alpha + under * (255 - alpha) + 127) / 255) << shift;
            }
            p = out;
        }
}

std::int32_t textWidth(std::string_view text, std::int32_t scale) {
    return text.empty() ? 0 : static_cast<std::int32_t>(text.size()) * 4 * scale - scale;
}

void drawText(FrameImage image, std::int32_t x, std::int32_t y, std::string_view text, std::int32_t scale,
              std::uint32_t colour) {
    for (const char c : text) {
        const Glyph& glyph = glyphOf(c);
        for (std::int32_t row = 0; row < 5; ++row)
            for (std::int32_t column = 0; column < 3; ++column)
                if (glyph.rows[static_cast<std::size_t>(row)][column] == '#')
                    fillRect(image, x + column * scale, y + row * scale, scale, scale, colour);
        x += 4 * scale;
    }
}

void markClipFrame(FrameImage image, std::string_view title, std::uint32_t positionMs, std::uint32_t durationMs,
                   const std::vector<std::uint32_t>& eventTimes, const std::vector<EventMark>& marks) {
    // The font grows with the frame: 2 pixels a font pixel at 640 wide, 4 at 1280 and above.
    const std::int32_t scale = std::clamp<std::int32_t>(static_cast<std::int32_t>(image.width) / 320, 1, 4);
    const std::int32_t line = 7 * scale, margin = 2 * scale;
    const auto w = static_cast<std::int32_t>(image.width);
    // Marks past the third are dropped, so the caller puts the newest first.
    const std::size_t shown = std::min<std::size_t>(marks.size(), 3);
    const std::int32_t band = margin + line + 3 * scale + margin + static_cast<std::int32_t>(shown) * line;
    shadeRect(image, 0, 0, w, band, 0xFF000000, 150);

    char time[48];
    std::snprintf(time, sizeof time, "%u.%03u / %u.%03u S", positionMs / 1000, positionMs % 1000, durationMs / 1000,
                  durationMs % 1000);
    // The time keeps its place on the right; a title too long for the rest is cut short.
    const std::int32_t timeX = w - margin - textWidth(time, scale);
    // n characters span 4 * scale * n - scale pixels, solved here for n with a margin left before
    // the time. With timeX 1036 at scale 4 that is 1024 / 16 = 64 characters. The clamp to 0 keeps
    // a negative room from turning into a huge size_t.
    const auto titleRoom = static_cast<std::size_t>(std::max(0, (timeX - 2 * margin + scale) / (4 * scale)));
    drawText(image, margin, margin, title.substr(0, titleRoom), scale, 0xFFFFFFFF);
    drawText(image, timeX, margin, time, scale, 0xFFFFFFFF);

    // The timeline: the clip's length across the frame, a tick per event, the position filled.
    const std::int32_t barY = margin + line, barW = w - 2 * margin;
    const auto at = [&](std::uint32_t ms) {
        // The product is 64-bit, since width times milliseconds can pass 32 bits in a long clip; a
        // zero duration divides by 1. With barW 1264 and margin 8, 500 of 2000 ms lands at 8 + 316
        // = 324.
        return margin + static_cast<std::int32_t>(static_cast<std::int64_t>(barW) * ms / std::max(durationMs, 1u));
    };
    shadeRect(image, margin, barY, barW, scale, 0xFF808080, 255);
    shadeRect(image, margin, barY, at(positionMs) - margin, scale, 0xFF40C0FF, 255);
    for (const std::uint32_t t : eventTimes)
        shadeRect(image, at(t), barY - scale, std::max(scale / 2, 1), 3 * scale, 0xFFFFD040, 255);

    bool fresh = false;
    std::int32_t y = barY + 3 * scale + margin;
    for (std::size_t k = 0; k < shown; ++k) {
        const EventMark& mark = marks[k];
        // Labels that fell on earlier frames fade to grey over ten frames.
        const std::uint32_t level = std::max<std::uint32_t>(90, 230 - 14 * std::min(mark.age, 10u));
        // Age 5 gives 230 - 70 = 160, the grey 0xFFA0A0A0; from age 10 on the level stays at 90.
        const std::uint32_t colour = mark.age == 0 ? 0xFFFFE040 : 0xFF000000u | level << 16 | level << 8 | level;
        char at[24];
        std::snprintf(at, sizeof at, "%u.%03u ", mark.timeMs / 1000, mark.timeMs % 1000);
        drawText(image, margin, y, std::string(at) + mark.label, scale, colour);
        fresh = fresh || mark.age == 0;
        y += line;
    }
    // One border however many marks are fresh, painted last so that it lies over the band.
    if (fresh) {
        const std::int32_t h = static_cast<std::int32_t>(image.height), b = scale;
        shadeRect(image, 0, 0, w, b, 0xFFFFD040, 255);
        shadeRect(image, 0, h - b, w, b, 0xFFFFD040, 255);
        shadeRect(image, 0, 0, b, h, 0xFFFFD040, 255);
        shadeRect(image, w - b, 0, b, h, 0xFFFFD040, 255);
    }
}

}  // namespace trevik::preview
