#pragma once
// Ejected casings, drawn as the last step of the viewmodel pass into the viewmodel's own target and
// depth buffer: hidden by the hands and weapon where they pass behind them, never by the world.
// Shotguns throw the shell model; every other weapon (and a shotgun without the shell model) a
// bottleneck cartridge built from a six-ring profile, eight segments around. Both are textured with
// the shell texture and lit by one fixed direction through their vertex colour.

#include <array>
#include <vector>

#include "lithtech/rigid_models.h"
#include "platform/d3d9_api.h"
#include "render/drawing_state.h"
#include "common/draw_inputs.h"

namespace trevik {

// One ring of the cartridge profile, along the casing's long axis (axisX), in model units.
struct CartridgeRing {
    float offset;  // position along axisX, head negative
    float radius;
    float v;  // texture v of the ring
};

// Head to mouth: a rim, a body of radius 0.034 and a neck of radius 0.023, 0.316 long.
inline constexpr std::array<CartridgeRing, 6> cartridgeProfile{{
    {-0.158f, 0.038f, 0.9765625f},  // 125/128, the head
    {-0.137f, 0.038f, 0.9296875f},  // 119/128
    {-0.122f, 0.034f, 0.890625f},   // 114/128
    {0.06f, 0.034f, 0.2890625f},    // 37/128
    {0.097f, 0.023f, 0.1640625f},   // 21/128
    {0.158f, 0.023f, 0.0234375f},   // 3/128, the mouth
}};

// Vertices per procedural casing: 8 segments of 5 side quads and two cap triangles.
inline constexpr std::size_t cartridgeVertexCount = 288;

// The side vertex of `ring` at segment boundary k (0..8): lit by the fixed light, the side strip of
// the texture wrapped once around the casing.
ViewmodelVertex cartridgeSideVertex(const CasingPose& pose, const CartridgeRing& ring, int k);
// The rim vertex of a cap at boundary k: unlit light metal at the head, dark brass at the mouth, on a
// circle of the texture around (0.125, 0.875).
ViewmodelVertex cartridgeCapVertex(const CasingPose& pose, const CartridgeRing& ring, int k, bool mouth);

// The procedural cartridges of all poses, 288 vertices each, appended to `out` (emptied first). A
// casing whose vertices do not all come out finite is left out.
void buildCartridgeCasings(const std::vector<CasingPose>& casings, std::vector<ViewmodelVertex>& out);
// The shell model at every pose, scaled by 0.105, appended to `out` (emptied first); texture
// coordinates clamped to 0..1. A shell whose vertices do not all come out finite is left out.
void buildShotgunShells(const std::vector<CasingPose>& casings, const std::vector<RigidVertex>& shell,
                        std::vector<ViewmodelVertex>& out);

// Draws procedural cartridges for every pose in one call with `texture`; true when the draw
// succeeded (or there was nothing to draw).
bool drawCartridgeCasings(IDirect3DDevice9* device, IDirect3DTexture9* texture, const std::vector<CasingPose>& casings);

}  // namespace trevik
