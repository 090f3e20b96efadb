#pragma once
// The fixed synthetic game picture the preview draws the first-person frame over, standing in for
// what the game has rendered when the plug-in's hooks run: a sky gradient, a paved ground, and a
// wall close to the camera on the right. The wall is in the game's depth buffer too, so a viewmodel
// that was wrongly depth-tested against the world would show cut by it.
//
// The game's camera stands at the eye, 1.7 world units above the ground, and looks along the
// world's +y axis (world z up), with a 70 degree vertical field of view.

#include <cstdint>
#include <vector>

#include "lithtech/math.h"
#include "platform/d3d9_api.h"
#include "common/draw_inputs.h"

namespace trevik::preview {

struct GameCamera {
    D3DMATRIX view;
    D3DMATRIX projection;
    CasingCamera casingCamera;  // the same camera as the casing emitter sees it
};

GameCamera gameCamera(std::uint32_t width, std::uint32_t height);

// Draws the picture into the bound render target and depth surface (clearing both first), with
// the game's own kind of state: depth test and writes on, no lighting. False when a call fails.
bool drawGameWorld(IDirect3DDevice9* device, const GameCamera& camera, std::uint32_t width, std::uint32_t height);

// Bullet marks on the wall and the ground at a spread of ages, and HK69 grenades in flight in
// front of the camera, at the plug-in's clock `nowMs`.
std::vector<SurfaceImpactFx> sceneImpacts(std::uint64_t nowMs);
std::vector<Hk69Projectile> sceneGrenades();

}  // namespace trevik::preview
