#include "support/sample_art.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace trevik::test {
namespace {

// 3 x 5 glyphs, rows from the top, '#' = set.
struct Glyph {
    char c;
    // Each string needs at least three characters, since Canvas::text reads columns 0 to 2 without
    // checking the length.
    std::array<const char*, 5> rows;
};

// The order matters at the end: glyphOf finds its fallback by position, so '?' must stay second to
// last. New glyphs go before it. Letters are stored in upper case only, which is why Canvas::text
// converts its input first.
constexpr Glyph font[] = {
    {'0', {"###", "#.#", "#.#", "#.#", "###"}}, {'1', {".#.", "##.", ".#.", ".#.", "###"}},
    {'2', {"###", "..#", "###", "#..", "###"}}, {'3', {"###", "..#", ".##", "..#", "###"}},
    {'4', {"#.#", "#.#", "###", "..#", "..#"}}, {'5', {"###", "#..", "###", "..#", "###"}},
    {'6', {"###", "#..", "###", "#.#", "###"}}, {'7', {"###", "..#", ".#.", ".#.", ".#."}},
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
    {'$', {".##", "##.", ".#.", ".##", "##."}}, {'.', {"...", "...", "...", "...", ".#."}},
    {'/', {"..#", "..#", ".#.", "#..", "#.."}}, {'?', {"##.", "..#", ".#.", "...", ".#."}},
    {' ', {"...", "...", "...", "...", "..."}},
};

// Searches the table from the front and returns a reference into it. A character without a glyph
// gets the question mark, so unsupported text still takes up its normal width.
const Glyph& glyphOf(char c) {
    for (const Glyph& glyph : font)
        if (glyph.c == c) return glyph;
    return font[std::size(font) - 2];  // '?'
}

// The channels are not masked, so each must be 0 to 255; a larger value would spill into the
// channel above it.
std::uint32_t argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// A colour per weapon, spread around the hue circle.
std::uint32_t weaponColour(std::uint32_t weapon) {
    static constexpr std::uint32_t colours[] = {
        0xFF4A5A3A, 0xFF6B4A2A, 0xFF3A3A4A, 0xFF505A40, 0xFF404048, 0xFF5A5050, 0xFF707070, 0xFF303840, 0xFF384030,
        0xFF4A6A3A, 0xFF3A4A5A, 0xFF5A6A4A, 0xFF4A4A3A, 0xFF2A2A2A, 0xFF3A3030, 0xFF5A3A2A, 0xFF3A5A2A, 0xFF808890,
    };
    // The remainder keeps any index inside the table: with 18 entries, weapon 18 gets the colour
    // of weapon 0 again.
    return colours[weapon % std::size(colours)];
}

// Adds delta to red, green and blue and keeps alpha. For example brass, 0xFFD8B048, with -40
// becomes 0xFFB08820: 216, 176 and 72 turn into 176, 136 and 32.
std::uint32_t shade(std::uint32_t colour, std::int32_t delta) {
    const auto channel = [&](int shift) {
        // The sum is formed in signed numbers because delta may be negative, and clamped so that
        // argb receives a value that fits its channel.
        return static_cast<std::uint32_t>(
            std::clamp(static_cast<std::int32_t>((colour >> shift) & 0xFF) + delta, 0, 255));
    };
    return argb(colour >> 24, channel(16), channel(8), channel(0));
}

// HUD pieces in the atlas's own colours: white glyphs, brass cartridges, dark translucent panels.
constexpr std::uint32_t white = 0xFFFFFFFF;
constexpr std::uint32_t brass = 0xFFD8B048;
constexpr std::uint32_t copper = 0xFFB86A3A;
// Alpha 0x8C makes the panel body a little over half opaque, while its edge below is fully opaque.
constexpr std::uint32_t panel = 0x8C101418;
constexpr std::uint32_t panelEdge = 0xFFB8C0C8;

void drawPanel(Canvas& canvas, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    canvas.fill(x, y, w, h, panel);
    // The border has to follow the fill, which would otherwise overwrite it.
    canvas.frame(x, y, w, h, panelEdge);
}

// The cartridge lies on its side with the rim at the left, narrowing to the right in steps. At 21
// x 8 the tip is 21 / 4 = 5 texels: the brass body takes 16 columns, the copper 4 columns of
// height 4, and the last column is 2 high.
void drawCartridge(Canvas& canvas, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    const std::int32_t tip = std::max(2, w / 4);
    canvas.fill(x, y + 1, w - tip, h - 2, brass);
    canvas.fill(x + w - tip, y + 2, tip - 1, h - 4, copper);
    canvas.fill(x + w - 1, y + 3, 1, std::max(1, h - 6), copper);
    // Drawn last and over the full height, so the rim stands one texel above and below the body.
    canvas.fill(x, y, 2, h, shade(brass, -40));  // rim
}

// A quarter of the width is the brass base and the rest the red hull, one texel lower at top and
// bottom. The lighter stripe stops two texels before the end of the hull.
void drawShotgunShell(Canvas& canvas, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    canvas.fill(x, y, w / 4, h, brass);
    canvas.fill(x + w / 4, y + 1, w - w / 4, h - 2, 0xFFC02020);
    canvas.fill(x + w / 4, y + 3, w - w / 4 - 2, 2, 0xFFE06060);
}

// A silhouette from five overlapping rectangles in one colour. Products are taken before the
// division to lose less to rounding: at 47 x 15 the receiver is 47 * 3 / 4 = 35 wide, and the
// muzzle adds 11 columns from there.
void drawRifle(Canvas& canvas, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    const std::uint32_t c = 0xFFE0E0E0;
    canvas.fill(x, y + h / 3, w * 3 / 4, h / 3, c);               // receiver and barrel
    canvas.fill(x + w * 3 / 4, y + h / 3 + 1, w / 4, 2, c);       // muzzle
    canvas.fill(x, y + h / 3, w / 6, h * 2 / 3, c);               // stock
    canvas.fill(x + w / 3, y + h * 2 / 3, w / 10, h / 3, c);      // magazine
    canvas.fill(x + w / 5, y + h * 2 / 3, w / 14 + 1, h / 4, c);  // grip
}

// Proportions are in sixteenths of size. At 64 the body is a disc of radius 20 around (32, 36), so
// its top is at row 16; the fuse covers rows 8 to 17 and overlaps it, leaving no gap.
void drawGrenade(Canvas& canvas, std::int32_t x, std::int32_t y, std::int32_t size) {
    canvas.disc(x + size / 2, y + size * 9 / 16, size * 5 / 16, 0xFF4A6A30);
    canvas.disc(x + size / 2 - size / 10, y + size * 8 / 16, size / 12, 0xFF7A9A50);
    canvas.fill(x + size * 7 / 16, y + size / 8, size / 8, size / 6, 0xFF909090);     // fuse
    canvas.fill(x + size * 9 / 16, y + size / 8, size / 4, size / 16, 0xFFB0B0B0);    // lever
    canvas.frame(x + size * 11 / 16, y + size / 16, size / 8, size / 8, 0xFFD0D0D0);  // pin ring
}

// The compass strip: 352 texels for 360 degrees, heading 0 at texel 44 (the layout starts its
// window 44 texels before the heading), a tick every 15 degrees and letters every 90.
void drawCompass(Canvas& canvas) {
    // The strip is stored as two pieces of 176 texels at different places in the atlas. A strip
    // texel divided by 176 selects the piece, and the remainder is the column within it.
    struct Half {
        std::int32_t x, y;
    } const halves[] = {{312, 93}, {2, 123}};
    for (const Half& half : halves) canvas.fill(half.x, half.y, 176, 22, 0x60000000);
    const auto stripTexel = [&](std::int32_t texel, std::int32_t row, std::int32_t h, std::uint32_t colour) {
        // Brings any texel into 0 to 351. The second addition covers negative input, whose
        // remainder is negative in C++. Ticks near the end do wrap: 345 degrees gives 337 + 44 =
        // 381, which lands on texel 29.
        texel = ((texel % 352) + 352) % 352;
        const Half& half = halves[texel / 176];
        canvas.fill(half.x + texel % 176, half.y + row, 1, h, colour);
    };
    for (std::int32_t degrees = 0; degrees < 360; degrees += 15) {
        const std::int32_t texel = degrees * 352 / 360 + 44;
        // Every third tick is a long one. Both kinds end on row 21, the last of the strip: 14 + 8
        // and 17 + 5 are both 22.
        stripTexel(texel, degrees % 45 == 0 ? 14 : 17, degrees % 45 == 0 ? 8 : 5, white);
    }
    const char* letters[] = {"N", "E", "S", "W"};
    for (int i = 0; i < 4; ++i) {
        // A quarter turn is 88 texels, so south is at 2 * 88 + 44 = 220, which is column 44 of the
        // second piece.
        const std::int32_t texel = ((i * 88 + 44) % 352);
        const Half& half = halves[texel / 176];
        // At scale 2 a letter is 6 texels wide, so 3 to the left centres it on its heading. It
        // covers rows 2 to 11 and stays clear of the ticks, which start at row 14.
        canvas.text(half.x + texel % 176 - 3, half.y + 2, letters[i], 2, i == 0 ? 0xFFFF4040 : white);
    }
}

// The HUD draws its atlas with point sampling, at about 0.7 of a texel per pixel in a 720-line
// frame: a stroke or a gap of one texel may fall between two pixels and vanish. The digits are
// therefore drawn on the texel grid with strokes of their own widths and an empty margin inside
// their cells (the HUD sets the cells edge to edge), every digit the full height of the font.
struct DigitGrid {
    std::array<std::int32_t, 3> columns;  // widths of the glyph's three columns
    std::array<std::int32_t, 5> rows;     // heights of its five rows
};

constexpr std::array<const char*, 5> digitRows[10] = {
    {"###", "#.#", "#.#", "#.#", "###"}, {".#.", "##.", ".#.", ".#.", "###"}, {"###", "..#", "###", "#..", "###"},
    {"###", "..#", ".##", "..#", "###"}, {"#.#", "#.#", "###", "..#", "..#"}, {"###", "#..", "###", "..#", "###"},
    {"###", "#..", "###", "#.#", "###"}, {"###", "..#", "..#", "..#", "..#"}, {"###", "#.#", "###", "#.#", "###"},
    {"###", "#.#", "###", "..#", "###"},
};

void drawGridGlyph(Canvas& canvas, std::int32_t x, std::int32_t y, const std::array<const char*, 5>& glyph,
                   const DigitGrid& grid, std::uint32_t colour) {
    std::int32_t top = y;
    for (std::size_t row = 0; row < 5; ++row) {
        std::int32_t left = x;
        for (std::size_t column = 0; column < 3; ++column) {
            if (glyph[row][column] == '#') canvas.fill(left, top, grid.columns[column], grid.rows[row], colour);
            left += grid.columns[column];
        }
        top += grid.rows[row];
    }
}

// The small font: 7 x 13 cells, glyphs 5 wide after a one-texel margin, 12 high. Its "1" is a
// stem with a flag and no foot: a foot of single texels would read as an "L" once the flag fell
// between two pixels.
void drawSmallDigit(Canvas& canvas, std::int32_t x, std::int32_t y, int digit) {
    constexpr std::array<const char*, 5> one{".#.", "##.", ".#.", ".#.", ".#."};
    const DigitGrid grid{digit == 1 ? std::array<std::int32_t, 3>{2, 2, 1} : std::array<std::int32_t, 3>{2, 1, 2},
                         {2, 3, 2, 3, 2}};
    drawGridGlyph(canvas, x + 1, y, digit == 1 ? one : digitRows[digit], grid, white);
}

// The large font: 15 texels high, each digit as wide as its cell less a one-texel margin on both
// sides, strokes 3 texels; the narrow "1" keeps the same stem.
void drawLargeDigit(Canvas& canvas, std::int32_t x, std::int32_t y, std::int32_t cellWidth, int digit) {
    const std::int32_t w = cellWidth - 2;
    const DigitGrid grid{
        digit == 1 ? std::array<std::int32_t, 3>{w - 4, 3, 1} : std::array<std::int32_t, 3>{3, w - 6, 3},
        {3, 3, 3, 3, 3}};
    drawGridGlyph(canvas, x + 1, y, digitRows[digit], grid, white);
}

// Light coverage of a texel by a shape, from 4 x 4 samples: edges drawn this way are filtered
// down from a four times finer picture instead of stepping from texel to texel.
constexpr int subsamples = 4;

template <typename Inside>
float coverage(std::int32_t x, std::int32_t y, Inside inside) {
    int hits = 0;
    for (int j = 0; j < subsamples; ++j)
        for (int i = 0; i < subsamples; ++i)
            if (inside(static_cast<float>(x) + (static_cast<float>(i) + 0.5f) / subsamples,
                       static_cast<float>(y) + (static_cast<float>(j) + 0.5f) / subsamples))
                ++hits;
    return static_cast<float>(hits) / (subsamples * subsamples);
}

}  // namespace

Canvas::Canvas(std::uint32_t w, std::uint32_t h, std::uint32_t colour)
    : width(w), height(h), bgra(std::size_t{w} * h * 4) {
    fill(0, 0, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h), colour);
}

// The single place where pixels are written. Thanks to the bounds check, shapes may hang over any
// edge, and callers need no clipping of their own.
void Canvas::set(std::int32_t x, std::int32_t y, std::uint32_t colour) {
    if (x < 0 || y < 0 || x >= static_cast<std::int32_t>(width) || y >= static_cast<std::int32_t>(height)) return;
    std::uint8_t* pixel = &bgra[(static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 4];
    // Blue goes first and alpha last, the byte order of an A8R8G8B8 texel in little-endian memory.
    pixel[0] = static_cast<std::uint8_t>(colour & 0xFF);
    pixel[1] = static_cast<std::uint8_t>((colour >> 8) & 0xFF);
    pixel[2] = static_cast<std::uint8_t>((colour >> 16) & 0xFF);
    pixel[3] = static_cast<std::uint8_t>(colour >> 24);
}

// A width or height of zero or less paints nothing.
void Canvas::fill(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t colour) {
    for (std::int32_t j = 0; j < h; ++j)
        for (std::int32_t i = 0; i < w; ++i) set(x + i, y + j, colour);
}

// A border one texel thick that lies inside the rectangle; it expects w and h of at least 1.
void Canvas::frame(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t colour) {
    fill(x, y, w, 1, colour);
    fill(x, y + h - 1, w, 1, colour);
    fill(x, y, 1, h, colour);
    fill(x + w - 1, y, 1, h, colour);
}

// Tests each offset in the surrounding square against the radius. Both ends are included, so the
// disc is 2 * radius + 1 wide; radius 1 gives a plus of five pixels.
void Canvas::disc(std::int32_t cx, std::int32_t cy, std::int32_t radius, std::uint32_t colour) {
    for (std::int32_t y = -radius; y <= radius; ++y)
        for (std::int32_t x = -radius; x <= radius; ++x)
            if (x * x + y * y <= radius * radius) set(cx + x, cy + y, colour);
}

void Canvas::text(std::int32_t x, std::int32_t y, std::string_view text, std::int32_t scale, std::uint32_t colour) {
    for (const char c : text) {
        // The cast to unsigned char is required because std::toupper has undefined behaviour for
        // negative values other than EOF, and char may be signed.
        const Glyph& glyph = glyphOf(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        for (std::int32_t row = 0; row < 5; ++row)
            for (std::int32_t column = 0; column < 3; ++column)
                if (glyph.rows[static_cast<std::size_t>(row)][column] == '#')
                    fill(x + column * scale, y + row * scale, scale, scale, colour);
        // Three columns of glyph and one of spacing, which is the advance textWidth counts on.
        x += 4 * scale;
    }
}

void Canvas::textIn(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::string_view text,
                    std::uint32_t colour) {
    // Scale grows while the next size still fits both ways, but never falls below 1, so text too
    // long for its box is still drawn and spills over evenly. "SEMI" in 36 x 18 stops at 2, since
    // 45 texels at scale 3 are too wide; "AUTOMATIC" in 153 x 18 stops at 3 because scale 4 would
    // be 20 high.
    std::int32_t scale = 1;
    while (textWidth(text, scale + 1) <= w && 5 * (scale + 1) <= h) ++scale;
    // The parameter hides the member function of the same name, hence this->.
    this->text(x + (w - textWidth(text, scale)) / 2, y + (h - 5 * scale) / 2, text, scale, colour);
}

std::int32_t textWidth(std::string_view text, std::int32_t scale) {
    // Each letter takes 4 * scale, less the gap after the last: "LAW" at scale 2 is 24 - 2 = 22.
    // Empty text is handled apart, as the formula would give a negative width.
    return text.empty() ? 0 : static_cast<std::int32_t>(text.size()) * 4 * scale - scale;
}

Canvas hudAtlasArt() {
    Canvas atlas(512, 256, 0x00000000);

    // Panels and frames.
    drawPanel(atlas, 2, 2, 96, 89);    // weapon panel
    drawPanel(atlas, 2, 93, 205, 28);  // health and armour bar frame
    // A red cross between the percentage (right-aligned to texel 28 of the frame, 12 high from
    // texel 7) and the bar (from texel 34), centred on the number's height.
    atlas.fill(2 + 28, 93 + 10, 2, 6, 0xFFE03030);
    atlas.fill(2 + 28 - 2, 93 + 12, 6, 2, 0xFFE03030);
    drawPanel(atlas, 209, 93, 101, 27);  // clock panel
    drawPanel(atlas, 284, 2, 101, 43);   // money panel
    drawPanel(atlas, 100, 2, 182, 46);   // compass frame
    drawCompass(atlas);

    // Fire-mode labels.
    atlas.textIn(180, 123, 36, 18, "SEMI", white);
    atlas.textIn(218, 123, 153, 18, "AUTOMATIC", white);

    // The small font: digits, ':', '-', and the glyph of every other character ('$').
    for (int digit = 0; digit < 10; ++digit) drawSmallDigit(atlas, 63 + 9 * digit, 147, digit);
    atlas.fill(154, 147 + 3, 2, 2, white);  // ":" in its 4-texel cell
    atlas.fill(154, 147 + 8, 2, 2, white);
    atlas.fill(160, 147 + 5, 3, 2, white);  // "-" in its 5-texel cell
    // "$" in its 6-texel cell: an S of two-texel strokes, the bar standing out above and below.
    drawGridGlyph(atlas, 167, 149, {"###", "#..", "###", "..#", "###"}, {{2, 0, 2}, {2, 2, 1, 2, 2}}, white);
    atlas.fill(168, 147, 2, 13, white);

    // The large font.
    struct Rect {
        std::int32_t x, y, w;
    } const generis[] = {{422, 123, 14}, {438, 123, 8}, {448, 123, 13}, {463, 123, 13}, {478, 123, 12},
                         {492, 123, 13}, {2, 147, 14},  {18, 147, 12},  {32, 147, 14},  {48, 147, 13}};
    for (int digit = 0; digit < 10; ++digit)
        drawLargeDigit(atlas, generis[digit].x, generis[digit].y, generis[digit].w, digit);

    // Cartridge and weapon icons, the plain texel.
    drawCartridge(atlas, 285, 164, 21, 8);  // pistol
    drawCartridge(atlas, 308, 164, 64, 8);  // sniper
    drawCartridge(atlas, 239, 164, 44, 8);  // rifle
    atlas.fill(374, 164, 2, 2, white);
    drawShotgunShell(atlas, 2, 184, 45, 16);
    drawRifle(atlas, 373, 123, 47, 15);
    drawGrenade(atlas, 84, 184, 64);

    // Weapon labels; several weapons share one rectangle, so the shared ones name the class.
    struct Label {
        std::int32_t x, y, w;
        const char* text;
    } const labels[] = {
        {174, 147, 71, "M4A1"}, {247, 147, 71, "AK47"}, {320, 147, 69, "P90"}, {391, 147, 71, "M240G"},
        {2, 164, 59, "SMG 9"},  {63, 164, 17, "45"},    {82, 164, 17, "50"},   {101, 164, 43, "LAW"},
        {146, 164, 43, "HK69"}, {191, 164, 46, "AW50"}, {49, 184, 33, "12GA"},
    };
    for (const Label& label : labels) atlas.textIn(label.x, label.y, label.w, 12, label.text, white);
    return atlas;
}

Canvas weaponSkinArt(std::uint32_t weapon, std::uint32_t size, std::string_view name) {
    // Four materials, one per quadrant: painted furniture, bare metal, a second finish, and the
    // name plate with a brass strip below it (the sample viewmodels map their parts that way).
    static constexpr std::uint32_t finishes[] = {
        0xFF2E2E2A, 0xFF7A4A24, 0xFF24242A, 0xFF3A3A34, 0xFF2A2624, 0xFF3A2E28, 0xFF9A9AA0, 0xFF2A2A2E, 0xFF2C2C30,
        0xFF2A3A22, 0xFF5A5A40, 0xFF3A4030, 0xFF6A4A2A, 0xFF3A3A3A, 0xFF4A3A2A, 0xFF8A5A2A, 0xFF2A2A2A, 0xFF1E1E1E,
    };
    const std::uint32_t base = weaponColour(weapon);
    const std::uint32_t second = finishes[weapon % std::size(finishes)];
    const std::uint32_t steel = weapon == 6 ? 0xFFA8A8B0 : 0xFF4A4E54;
    // h is the side of one quadrant. An even size lets the four quadrants cover the whole skin.
    const std::int32_t s = static_cast<std::int32_t>(size), h = s / 2;
    Canvas skin(size, size, base);
    const auto grain = [&](std::int32_t x0, std::int32_t y0, std::uint32_t colour, std::int32_t step,
                           std::int32_t delta) {
        // Paints one quadrant: base colour, then a checkerboard with cells of step texels, in
        // which the cells with an even sum of indices are shifted by delta, then a darker border
        // on top. With step 8 the cell at the quadrant's corner is shaded and its neighbours are
        // not.
        skin.fill(x0, y0, h, h, colour);
        for (std::int32_t y = 0; y < h; ++y)
            for (std::int32_t x = 0; x < h; ++x)
                if ((x / step + y / step) % 2 == 0) skin.set(x0 + x, y0 + y, shade(colour, delta));
        skin.frame(x0, y0, h, h, shade(colour, -30));
    };
    grain(0, 0, base, 8, 12);    // furniture: panels
    grain(h, 0, steel, 2, 10);   // metal: fine brushing
    grain(0, h, second, 4, 14);  // second finish: grain or texture
    // Runs after grain so that the lines cut through the checkerboard and its border.
    for (std::int32_t x = 0; x < h; ++x)
        if (x % 9 == 0) skin.fill(x, h, 1, h, shade(second, -18));  // wood lines / ribs
    // The plate: the weapon's name, rivets at the corners, brass below.
    skin.fill(h, h, h, h, shade(base, -25));
    skin.frame(h, h, h, h * 3 / 4, shade(base, 40));
    // The rivets sit three texels in from the edges of the plate. At size 256 the plate spans
    // columns 128 to 255 and rows 128 to 223, giving x of 131 and 252 and y of 131 and 220.
    for (const std::int32_t x : {h + 3, s - 4})
        for (const std::int32_t y : {h + 3, h + h * 3 / 4 - 4}) skin.disc(x, y, 1, shade(base, 60));
    // The box is four texels smaller than the plate on each side, which keeps the name off the
    // border.
    skin.textIn(h + 4, h + 4, h - 8, h * 3 / 4 - 8, name, 0xFFF0E0A0);
    // Starts two rows below the plate, leaving a dark gap, and ends at the bottom of the skin: at
    // size 256 it covers rows 226 to 255. The next fill lightens its top two rows.
    skin.fill(h, h + h * 3 / 4 + 2, h, h / 4 - 2, 0xFFC89A3A);
    skin.fill(h, h + h * 3 / 4 + 2, h, 2, 0xFFE8C060);
    return skin;
}

Canvas handsArt(std::uint32_t size) {
    const std::int32_t s = static_cast<std::int32_t>(size);
    Canvas hands(size, size, 0xFFC89070);
    // The sleeve takes the bottom quarter; with a size divisible by 4 it reaches exactly to the
    // last row. The knuckle lines below stop where it begins.
    hands.fill(0, s * 3 / 4, s, s / 4, 0xFF7A6E50);  // khaki sleeve, with seams
    for (std::int32_t x = 0; x < s; x += 6) hands.fill(x, s * 3 / 4, 1, s / 4, 0xFF665A40);
    for (std::int32_t y = 4; y < s * 3 / 4; y += 12) hands.fill(0, y, s, 1, 0xFFB88060);  // knuckle lines
    return hands;
}

Canvas scopeArt(std::uint32_t size) {
    // The lens: clear inside, black outside, with a dark ring. The renderer stretches the picture to
    // 4:3 for the AW50 and 16:9 for the PSG1 and draws the reticles itself; the lens is drawn narrow
    // by 3:4 so that it is round on the AW50 and only a little wide on the PSG1. The renderer
    // magnifies the picture several times: both edges are anti-aliased, or they would show as steps.
    const std::int32_t s = static_cast<std::int32_t>(size);
    const float c = static_cast<float>(s) / 2, ry = static_cast<float>(s * 15 / 32), rx = ry * 3 / 4;
    // The lens edge at 1 and the ring's inner edge at 0.95 of the ellipse's radius; f is the
    // fraction of the radius at a texel's centre, and its gradient turns the difference into texels.
    const auto f = [&](float x, float y) {
        const float dx = (x - c) / rx, dy = (y - c) / ry;
        return std::sqrt(dx * dx + dy * dy);
    };
    // How far past an edge a texel lies, as a ramp 1.5 texels wide (the renderer magnifies the
    // picture about three times, and a one-texel step would still show as a step).
    const auto past = [](float texels) { return std::clamp(0.5f + texels / 1.5f, 0.0f, 1.0f); };
    Canvas scope(size, size, 0x00000000);
    for (std::int32_t y = 0; y < s; ++y)
        for (std::int32_t x = 0; x < s; ++x) {
            const float u = static_cast<float>(x) + 0.5f, v = static_cast<float>(y) + 0.5f;
            const float here = f(u, v);
            const float slope =
                std::max(std::hypot(f(u + 0.5f, v) - f(u - 0.5f, v), f(u, v + 0.5f) - f(u, v - 0.5f)), 1e-6f);
            const float outside = past((here - 1.0f) / slope);
            const float inRing = past((here - 0.95f) / slope) - outside;
            // Black beyond the lens, the ring's 0xC0 alpha of dark grey, clear inside.
            const float alpha = outside * 255.0f + inRing * 192.0f;
            const float grey = alpha > 0 ? inRing * 192.0f * 16.0f / alpha : 0.0f;
            const auto g = static_cast<std::uint32_t>(grey + 0.5f);
            scope.set(x, y, argb(static_cast<std::uint32_t>(alpha + 0.5f), g, g, g));
        }
    return scope;
}

Canvas shellArt(std::uint32_t size) {
    const std::int32_t s = static_cast<std::int32_t>(size);
    Canvas shell(size, size, brass);
    // Each row gets one shade, from -20 at the top to almost +20 at the bottom: at size 256 the
    // last row has 39 - 20 = 19.
    for (std::int32_t y = 0; y < s; ++y) shell.fill(0, y, s, 1, shade(brass, (y * 40 / s) - 20));
    shell.frame(0, 0, s, s, shade(brass, -60));
    // A red plastic hull for the shotgun shell, in a part of the texture the cartridges never use
    // (their sides take the right half, their caps the circle around (0.125, 0.875)).
    for (std::int32_t y = 0; y < s * 3 / 4; ++y) shell.fill(s / 4, y, s / 4, 1, shade(0xFFB02418, (y * 30 / s) - 10));
    return shell;
}

Canvas flashArt(std::uint32_t width, std::uint32_t height, std::uint32_t spikes) {
    Canvas flash(width, height, 0x00000000);
    const float cx = (static_cast<float>(width) - 1) / 2, cy = (static_cast<float>(height) - 1) / 2;
    const float radius = std::min(cx, cy);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const float dx = (static_cast<float>(x) - cx) / radius, dy = (static_cast<float>(y) - cy) / radius;
            // The strength averaged over 4 x 4 points of the texel: the rays are thinner than a
            // texel near their tips, and sampled once per texel they would end in steps.
            float strength = 0;
            for (int j = 0; j < subsamples; ++j)
                for (int i = 0; i < subsamples; ++i) {
                    const float sx = dx + (static_cast<float>(i) + 0.5f - subsamples / 2.0f) / subsamples / radius;
                    const float sy = dy + (static_cast<float>(j) + 0.5f - subsamples / 2.0f) / subsamples / radius;
                    const float r = std::sqrt(sx * sx + sy * sy);
                    float reach = 0.55f;
                    if (spikes > 0) {
                        const float angle = std::atan2(sy, sx);
                        reach += 0.45f * std::pow(std::fabs(std::cos(angle * static_cast<float>(spikes) / 2)), 8.0f);
                    }
                    strength += std::clamp(1 - r / reach, 0.0f, 1.0f);
                }
            strength /= subsamples * subsamples;
            if (strength <= 0) continue;
            const auto a = static_cast<std::uint32_t>(255 * strength);
            const auto g = static_cast<std::uint32_t>(140 + 115 * strength);
            const auto b = static_cast<std::uint32_t>(40 + 200 * strength * strength);
            flash.set(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), argb(a, 255, g, b));
        }
    return flash;
}

Canvas weaponFlashAtlasArt(std::uint32_t height) {
    const std::uint32_t width = height * 4;
    Canvas atlas(width, height, 0x00000000);
    // Copies a finished picture into the atlas from column left onwards, transparent pixels
    // included.
    const auto place = [&](const Canvas& part, std::uint32_t left) {
        for (std::uint32_t y = 0; y < part.height; ++y)
            for (std::uint32_t x = 0; x < part.width; ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * part.width + x) * 4;
                // Reassembles the number that set took apart. The casts come before the shifts
                // because a byte is promoted to int, where a high alpha shifted by 24 would not
                // fit.
                const std::uint32_t colour = static_cast<std::uint32_t>(part.bgra[i + 3]) << 24 |
                                             static_cast<std::uint32_t>(part.bgra[i + 2]) << 16 |
                                             static_cast<std::uint32_t>(part.bgra[i + 1]) << 8 | part.bgra[i];
                atlas.set(static_cast<std::int32_t>(left + x), static_cast<std::int32_t>(y), colour);
            }
    };
    // Twice as wide as high, yet the star keeps its proportions, since flashArt takes its radius
    // from the shorter side. At height 64 the three parts start at columns 0, 128 and 192 of 256.
    place(flashArt(height * 2, height, 4), 0);       // the star, under the model's front faces
    place(flashArt(height, height, 2), height * 2);  // the blades along the barrel
    place(flashArt(height, height, 6), height * 3);  // the sprite of the rightmost quarter
    return atlas;
}

}  // namespace trevik::test
