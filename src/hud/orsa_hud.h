#pragma once
// The atlas HUD as a list of textured screen rectangles: crosshair, weapon panel, health and armour,
// clock, money, fire mode and compass, cut from "hud/OrsaHud.DTX". Layout only; the renderer draws
// the quads in list order, so later quads lie on top of earlier ones.

#include <cstdint>
#include <string_view>
#include <vector>

#include "common/hud_values.h"
#include "hud/orsa_hud_art.h"

namespace trevik {

// One textured rectangle of the HUD.
struct OrsaHudQuad {
    std::int32_t srcX;        // the atlas rectangle, texels
    std::int32_t srcY;
    std::int32_t srcW;
    std::int32_t srcH;
    float x;                  // the screen rectangle, pixels from the viewport's top-left corner
    float y;
    float width;
    float height;
    std::uint32_t leftColor;  // ARGB of the quad's left edge; 0xFFFFFFFF leaves the texels untinted
    std::uint32_t rightColor; // ARGB of the right edge; the layout always writes leftColor here too
};

inline constexpr std::uint32_t hudUntinted = 0xFFFFFFFF;

// The quads of one frame for a viewport of `width` x `height` pixels. `scale` is 1.1 x the HudScale
// setting; the layout is drawn for 1250 x 1080 and shrinks with the smaller of the two ratios.
// Without `showStats` only the crosshair is built. A weapon index outside the catalogue shows no
// weapon panel.
std::vector<OrsaHudQuad> buildOrsaHud(float width, float height, float scale, bool showStats,
                                      const HudValues& values);
// The same into `quads`, which is emptied first (a frame's caller keeps it for its capacity).
void buildOrsaHud(float width, float height, float scale, bool showStats, const HudValues& values,
                  std::vector<OrsaHudQuad>& quads);

// Appends one quad per character of `text` at (x, y), scaled to at most `maxScale` and shrunk
// further so that the whole text is at most `maxWidth` wide. Digits come from the large font
// (`largeFont`) or the small one; ":", "-" and every other character from the small one. With
// `alignRight` the text ends at `x`.
void appendOrsaNumber(std::vector<OrsaHudQuad>& quads, std::string_view text, float x, float y, float maxScale,
                      float maxWidth, bool alignRight, bool largeFont, std::uint32_t color);

// Appends the atlas rectangle at (x, y), untinted, `scale` times its texel size.
void appendQuad(std::vector<OrsaHudQuad>& quads, float scale, std::int32_t srcX, std::int32_t srcY, std::int32_t srcW,
                std::int32_t srcH, float x, float y);

}  // namespace trevik
