#pragma once
// The playground's own overlay, drawn after the game's frame (just before it is presented) and
// never by the plug-in: lines of text on a dark panel in the top left corner. The text is laid out
// by GDI into a bitmap and drawn as one textured quad; the device's state is saved and put back
// around it, so the game's next frame starts from what it left.

#include <string>
#include <vector>

#include "platform/d3d9_api.h"

namespace trevik::playground {

// Draws `lines` on `device` (a scene of its own); nothing when they are empty.
void drawOverlay(IDirect3DDevice9* device, const std::vector<std::string>& lines);

// Lets go of the overlay's texture (before the device goes).
void releaseOverlay();

}  // namespace trevik::playground
