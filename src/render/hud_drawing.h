#pragma once
// The plug-in's HUD on the game's picture: the atlas HUD (textured quads laid out by buildOrsaHud)
// when the atlas is loaded and wanted, otherwise the plain HUD of flat rectangles and a built-in 5x7
// block font. Both draw into the bound render target with the state they set themselves; the caller
// (M4Renderer::draw) holds the device-state snapshot that puts the game's state back.

#include <cstddef>
#include <vector>

#include "common/hud_values.h"
#include "platform/d3d9_api.h"
#include "render/flash_drawing.h"
#include "common/draw_inputs.h"

namespace trevik {

// The atlas HUD for the viewport, `hudScale` being the HudScale setting. True when everything was
// drawn (or there was nothing to draw); false when a state or the draw call failed.
bool drawOrsaHud(IDirect3DDevice9* device, const D3DVIEWPORT9& viewport, IDirect3DTexture9* hudTexture, float hudScale,
                 bool showHudStats, const HudValues& hud);

// The plain HUD: crosshair, and with the stats setting the ammunition, fire-mode, health and armour
// panel at the settings' horizontal anchor.
bool drawPlainHud(IDirect3DDevice9* device, const D3DVIEWPORT9& viewport, const ViewmodelSettings& settings,
                  const HudValues& hud);

// Appends the lit pixels of the first `length` characters of `text` in the block font, each pixel a
// `pixel`-sized square, characters 6 pixels apart. Characters outside the font leave a gap.
void drawBlockText(std::vector<FlatScreenVertex>& list, std::size_t length, const char* text, float x, float y,
                   float pixel, D3DCOLOR argb);

}  // namespace trevik
