#pragma once
// Pixel art for the synthetic sample pack: a small BGRA canvas with a 3 x 5 pixel font, and the
// pictures of the pack's textures (weapon skins, hands, scope, flashes, casings and the HUD atlas).
// Everything is drawn from integer arithmetic and fixed tables, so the same bytes come out on
// every run.

#include <cstdint>
#include <string_view>
#include <vector>

namespace trevik::test {

// A BGRA image, row by row from the top; colours are given as 0xAARRGGBB.
struct Canvas {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> bgra{};

    Canvas(std::uint32_t w, std::uint32_t h, std::uint32_t colour = 0);
    void set(std::int32_t x, std::int32_t y, std::uint32_t colour);  // outside the image: nothing
    void fill(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t colour);
    void frame(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t colour);
    void disc(std::int32_t cx, std::int32_t cy, std::int32_t radius, std::uint32_t colour);
    // Text in the 3 x 5 font, each font pixel `scale` texels square, one font pixel between letters.
    void text(std::int32_t x, std::int32_t y, std::string_view text, std::int32_t scale, std::uint32_t colour);
    // The text centred in a rectangle at the largest scale that fits.
    void textIn(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::string_view text,
                std::uint32_t colour);
};

// Width in texels of `text` at `scale` (no spacing after the last letter).
std::int32_t textWidth(std::string_view text, std::int32_t scale);

// The 512 x 256 HUD atlas: every rectangle of the HUD layout holds its glyph, icon or panel.
Canvas hudAtlasArt();
// A weapon skin in four quadrants: painted furniture in a colour of its own per weapon, bare metal,
// a second finish (wood, polymer), and a plate with the weapon's name over a brass strip.
Canvas weaponSkinArt(std::uint32_t weapon, std::uint32_t size, std::string_view name);
// Skin tone above, a khaki sleeve below.
Canvas handsArt(std::uint32_t size);
// The scope overlay: clear inside the lens, black outside (the renderer draws the reticles).
Canvas scopeArt(std::uint32_t size);
// Brass with a darker rim, and a red hull area for the shotgun shell.
Canvas shellArt(std::uint32_t size);
// A radial glow with `spikes` rays (0 = round), orange to white.
Canvas flashArt(std::uint32_t width, std::uint32_t height, std::uint32_t spikes);
// A weapon's own flash atlas, 4 x `height` by `height`: a star in the left half, blades in the third
// quarter and, in the rightmost quarter, the round sprite the pistols' and the P90's flash show.
Canvas weaponFlashAtlasArt(std::uint32_t height);

}  // namespace trevik::test
