#pragma once
// Light and glass in front of the viewmodel: the muzzle flash, a few camera-facing quads (or the
// muzzle-flash mesh) at the weapon's muzzle socket in one of five styles, and the sniper scope
// overlay that replaces the viewmodel while the player looks through a scope. drawMuzzleFlash and
// drawScopeOverlay themselves are declared with M4Renderer, whose textures they use.
//
// drawMuzzleFlash draws into the bound target without a depth buffer and never fails the frame.
// drawScopeOverlay draws the scope texture over the full viewport height with black bars and the
// reticle; its caller has bound the target and put the right-HUD background back before, and draws
// the HUD after it. A missing scope texture or any failing call makes it return false.

#include <cstdint>
#include <vector>

#include "platform/d3d9_api.h"

namespace trevik {

// Untextured screen-space vertex for flat rectangles (scope bars and reticle, the plain HUD).
struct FlatScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse;
};
inline constexpr DWORD flatScreenVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;  // 0x44
static_assert(sizeof(FlatScreenVertex) == 20);

// Two triangles covering the pixel rectangle (x, y, w, h), shifted by half a pixel so that exactly
// the pixels whose centres lie inside are covered.
void appendScreenRect(std::vector<FlatScreenVertex>& list, D3DCOLOR argb, float x, float y, float w, float h);

// The flash's state: the viewmodel's projection, no depth, blending into the colour channels only
// (the picture's alpha stays as the game left it), additive unless the style changes the
// destination factor, texture alpha times the vertex alpha. True when the flash's own states took.
bool setFlashState(IDirect3DDevice9* device, std::uint32_t width, std::uint32_t height, float verticalFov,
                   std::int32_t depthConvention, DWORD cullMode, DWORD addressMode);

}  // namespace trevik
