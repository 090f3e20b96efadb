#pragma once
// World effects that belong to the game's 3D scene rather than to the viewmodel: the plug-in's HK69
// grenades in flight and the specks bullets leave on surfaces. Both are drawn from the game's
// effects pass, inside its scene, with the game's own view and projection and against its own depth
// buffer, so that world geometry hides them as it hides everything else. The drawing entry points
// are M4Renderer::drawHk69Projectiles and M4Renderer::drawSurfaceHitEffects.

#include <cstdint>
#include <span>
#include <vector>

#include "lithtech/math.h"
#include "lithtech/rigid_models.h"
#include "platform/d3d9_api.h"
#include "render/drawing_state.h"
#include "common/draw_inputs.h"

namespace trevik {

// World-space vertex with a colour, for the specks.
struct SpeckVertex {
    float x, y, z;
    D3DCOLOR diffuse;
};
inline constexpr DWORD speckVertexFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;  // 0x42
static_assert(sizeof(SpeckVertex) == 16);

// Where an impact's discs lie: two unit axes spanning the surface, the centre lifted off it so that
// the surface does not hide the disc, and the base radius.
struct SpeckLayout {
    Vec3 tangent;
    Vec3 bitangent;
    Vec3 centre;
    float size;
};

SpeckLayout surfaceSpeckLayout(const SurfaceImpactFx& impact);

// A disc of 12 triangles fanned around `centre`, `centreColor` in the middle fading to `rimColor`.
void appendSpeckDisc(std::vector<SpeckVertex>& list, Vec3 centre, Vec3 tangent, Vec3 bitangent, float radius,
                     D3DCOLOR centreColor, D3DCOLOR rimColor);

// The specks of every impact that is active and younger than 4000 ms at `nowMs`: a dark mark that
// fades out over its last 850 ms, and for the first 280 ms a pale flash that grows and fades over
// it. Appended to `list` (emptied first). An impact whose geometry does not come out finite is
// left out.
void buildSurfaceSpecks(std::span<const SurfaceImpactFx> impacts, std::uint64_t nowMs, std::vector<SpeckVertex>& list);

// One grenade in flight: the model scaled by 0.032 with its z axis along the flight, lit from a fixed
// direction, in `out` (replaced). False, with `out` empty, when the projectile is free or its
// vertices do not come out finite.
bool buildHk69Grenade(const Hk69Projectile& projectile, const std::vector<RigidVertex>& model,
                      std::vector<ViewmodelVertex>& out);

}  // namespace trevik
