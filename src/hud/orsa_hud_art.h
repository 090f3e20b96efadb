#pragma once
// Where each piece of the HUD sits in the atlas "hud/OrsaHud.DTX" (512 x 256 texels). The loader
// refuses an atlas of any other size, so these rectangles always lie inside the texture.

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/weapon_index.h"

namespace trevik {

// A rectangle of the atlas, in texels from its top-left corner.
struct AtlasRect {
    std::int32_t x;
    std::int32_t y;
    std::int32_t width;
    std::int32_t height;
};

namespace orsa_hud_art {

// The compass strip, 352 texels around: north half first, then the south half.
inline constexpr AtlasRect compassNorth{312, 93, 176, 22};
inline constexpr AtlasRect compassSouth{2, 123, 176, 22};

// Cartridge icons of the weapon panel's column.
inline constexpr AtlasRect pistolBullet{285, 164, 21, 8};  // pistols and sub-machine guns
inline constexpr AtlasRect sniperBullet{308, 164, 64, 8};  // AW50 and PSG1
inline constexpr AtlasRect bullet{239, 164, 44, 8};        // the other guns

// Fire-mode labels.
inline constexpr AtlasRect semi{180, 123, 36, 18};
inline constexpr AtlasRect automatic{218, 123, 153, 18};

// The small font "oracle", 13 texels high: the digits 0..9, then ":", "-" and one glyph for every
// other character.
inline constexpr std::array<AtlasRect, 13> oracle{{
    {63, 147, 7, 13}, {72, 147, 7, 13}, {81, 147, 7, 13}, {90, 147, 7, 13}, {99, 147, 7, 13},
    {108, 147, 7, 13}, {117, 147, 7, 13}, {126, 147, 7, 13}, {135, 147, 7, 13}, {144, 147, 7, 13},
    {153, 147, 4, 13}, {159, 147, 5, 13}, {166, 147, 6, 13},
}};
inline constexpr std::size_t oracleColon = 10;
inline constexpr std::size_t oracleMinus = 11;
inline constexpr std::size_t oracleOther = 12;

// The large font "generis", digits 0..9 only, 15 texels high; its digits differ in width.
inline constexpr std::array<AtlasRect, 10> generis{{
    {422, 123, 14, 15}, {438, 123, 8, 15}, {448, 123, 13, 15}, {463, 123, 13, 15}, {478, 123, 12, 15},
    {492, 123, 13, 15}, {2, 147, 14, 15}, {18, 147, 12, 15}, {32, 147, 14, 15}, {48, 147, 13, 15},
}};

// One small opaque white area, stretched and tinted for every solid shape (crosshair, bars).
inline constexpr AtlasRect plainTexel{374, 164, 2, 2};

// Panels and frames.
inline constexpr AtlasRect weaponPanel{2, 2, 96, 89};
inline constexpr AtlasRect barFrame{2, 93, 205, 28};
inline constexpr AtlasRect clockPanel{209, 93, 101, 27};
inline constexpr AtlasRect moneyPanel{284, 2, 101, 43};
inline constexpr AtlasRect compassFrame{100, 2, 182, 46};

// Weapon-class icons of the weapon panel.
inline constexpr AtlasRect shotgunShell{2, 184, 45, 16};
inline constexpr AtlasRect rifleIcon{373, 123, 47, 15};
inline constexpr AtlasRect grenadeIcon{84, 184, 64, 64};

// The name label of each weapon, by WeaponIndex, 12 texels high but for the grenade and knife,
// whose label is their 64 x 64 icon. Some weapons share a rectangle.
inline constexpr std::array<AtlasRect, weaponCount> weaponLabelRects{{
    {174, 147, 71, 12}, {247, 147, 71, 12}, {320, 147, 69, 12}, {391, 147, 71, 12}, {2, 164, 59, 12},
    {63, 164, 17, 12},  {82, 164, 17, 12},  {2, 164, 59, 12},   {63, 164, 17, 12},  {101, 164, 43, 12},
    {146, 164, 43, 12}, {191, 164, 46, 12}, {391, 147, 71, 12}, {49, 184, 33, 12},  {49, 184, 33, 12},
    {49, 184, 33, 12},  {84, 184, 64, 64},  {84, 184, 64, 64},
}};

}  // namespace orsa_hud_art
}  // namespace trevik
