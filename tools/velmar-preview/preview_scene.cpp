#include "preview_scene.h"

#include <cmath>

namespace trevik::preview {
namespace {

constexpr float eyeHeight = 1.7f;

struct WorldVertex {
    float x, y, z;
    D3DCOLOR diffuse;
};
constexpr DWORD worldVertexFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

struct SkyVertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse;
};
constexpr DWORD skyVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

D3DMATRIX identity() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// Two triangles of the corner order a, b, c, d around the quad.
void appendQuad(std::vector<WorldVertex>& list, Vec3 a, Vec3 b, Vec3 c, Vec3 d, D3DCOLOR nearColour,
                D3DCOLOR farColour) {
    const auto v = [](Vec3 p, D3DCOLOR colour) { return WorldVertex{p.x, p.y, p.z, colour}; };
    list.insert(list.end(), {v(a, nearColour), v(b, nearColour), v(c, farColour), v(a, nearColour), v(c, farColour),
                             v(d, farColour)});
}

D3DCOLOR mix(D3DCOLOR a, D3DCOLOR b, float t) {
    const auto channel = [&](int shift) {
        const float x = static_cast<float>((a >> shift) & 0xFF), y = static_cast<float>((b >> shift) & 0xFF);
        return static_cast<D3DCOLOR>(x + (y - x) * t + 0.5f) << shift;
    };
    return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

// Paving slabs of 2 x 2 units out to 60 units, then one plain far ground to the horizon; the slabs
// lighten with distance as haze would.
std::vector<WorldVertex> ground() {
    std::vector<WorldVertex> list;
    constexpr D3DCOLOR slabA = 0xFF6E6A5E, slabB = 0xFF7C776A, haze = 0xFFB4BCC0;
    for (int row = 0; row < 30; ++row)
        for (int column = -15; column < 15; ++column) {
            const float x0 = static_cast<float>(column) * 2, y0 = static_cast<float>(row) * 2;
            const D3DCOLOR base = (row + column) % 2 == 0 ? slabA : slabB;
            const D3DCOLOR nearColour = mix(base, haze, y0 / 70.0f), farColour = mix(base, haze, (y0 + 2) / 70.0f);
            appendQuad(list, {x0, y0, 0}, {x0 + 2, y0, 0}, {x0 + 2, y0 + 2, 0}, {x0, y0 + 2, 0}, nearColour, farColour);
        }
    // Beyond the slabs, plain ground to the horizon on every side.
    const D3DCOLOR edge = mix(slabA, haze, 0.86f);
    appendQuad(list, {-400, 60, 0}, {400, 60, 0}, {400, 400, 0}, {-400, 400, 0}, edge, haze);
    appendQuad(list, {-400, 0, 0}, {-30, 0, 0}, {-30, 60, 0}, {-400, 60, 0}, mix(slabA, haze, 0.3f), edge);
    appendQuad(list, {30, 0, 0}, {400, 0, 0}, {400, 60, 0}, {30, 60, 0}, mix(slabA, haze, 0.3f), edge);
    return list;
}

// A concrete wall facing the camera 1.2 units ahead, from just right of the view's centre, in
// courses of blocks, with its end face towards the left.
std::vector<WorldVertex> wall() {
    std::vector<WorldVertex> list;
    constexpr float front = 1.2f, left = 0.35f, right = 5.0f, depth = 0.3f;
    for (int course = 0; course < 14; ++course) {
        const float z0 = static_cast<float>(course) * 0.25f, z1 = z0 + 0.25f;
        const D3DCOLOR colour = course % 2 == 0 ? 0xFF928A7C : 0xFF9C9486;
        const D3DCOLOR joint = 0xFF7A7366;
        appendQuad(list, {left, front, z0}, {right, front, z0}, {right, front, z0 + 0.02f}, {left, front, z0 + 0.02f},
                   joint, joint);
        appendQuad(list, {left, front, z0 + 0.02f}, {right, front, z0 + 0.02f}, {right, front, z1}, {left, front, z1},
                   colour, colour);
    }
    appendQuad(list, {left, front + depth, 0}, {left, front, 0}, {left, front, 3.5f}, {left, front + depth, 3.5f},
               0xFF6F685D, 0xFF857D70);
    return list;
}

// A shooting target 40 units out, left of the view's centre: a board of squares in turn white
// and red on a post, small at the world's field of view and plain through a scope's.
std::vector<WorldVertex> target() {
    std::vector<WorldVertex> list;
    constexpr float distance = 40.0f, centreX = -3.0f, centreZ = 1.6f;
    appendQuad(list, {centreX - 0.06f, distance + 0.01f, 0}, {centreX + 0.06f, distance + 0.01f, 0},
               {centreX + 0.06f, distance + 0.01f, centreZ}, {centreX - 0.06f, distance + 0.01f, centreZ}, 0xFF5A4630,
               0xFF5A4630);
    // Each square a little nearer than the one around it, so that depth keeps them in order.
    const float halves[] = {0.75f, 0.6f, 0.45f, 0.3f, 0.15f};
    for (int k = 0; k < 5; ++k) {
        const float h = halves[k], y = distance - 0.01f * static_cast<float>(k);
        const D3DCOLOR colour = k % 2 == 0 ? 0xFFEDEDE6 : 0xFFC8281E;
        appendQuad(list, {centreX - h, y, centreZ - h}, {centreX + h, y, centreZ - h}, {centreX + h, y, centreZ + h},
                   {centreX - h, y, centreZ + h}, colour, colour);
    }
    return list;
}

}  // namespace

GameCamera gameCamera(std::uint32_t width, std::uint32_t height, float zoom) {
    GameCamera camera{};
    // World (x right, y forward, z up) into the device's view space (x right, y up, z forward).
    camera.view = D3DMATRIX{};
    camera.view._11 = 1;
    camera.view._23 = 1;
    camera.view._32 = 1;
    camera.view._42 = -eyeHeight;
    camera.view._44 = 1;
    // A left-handed perspective, 70 degrees vertical, near 0.1, far 500.
    constexpr float nearPlane = 0.1f, farPlane = 500.0f;
    const float yScale = zoom / std::tan(70.0f * 3.14159265f / 360.0f);
    camera.projection = D3DMATRIX{};
    camera.projection._11 = yScale * static_cast<float>(height) / static_cast<float>(width);
    camera.projection._22 = yScale;
    camera.projection._33 = farPlane / (farPlane - nearPlane);
    camera.projection._34 = 1;
    camera.projection._43 = -nearPlane * farPlane / (farPlane - nearPlane);
    camera.casingCamera = {.position = {0, 0, eyeHeight}, .right = {1, 0, 0}, .up = {0, 0, 1}, .forward = {0, 1, 0}};
    return camera;
}

bool drawGameWorld(IDirect3DDevice9* device, const GameCamera& camera, std::uint32_t width, std::uint32_t height) {
    bool ok = SUCCEEDED(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF3E6FA8, 1.0f, 0));
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetTexture(0, nullptr);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);

    // The sky: screen-space, behind everything, from deep blue above to a pale horizon.
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // Below the horizon it keeps the horizon's haze, which shows only in the last pixel rows that
    // the ground, ending 500 units out, does not reach.
    constexpr D3DCOLOR zenith = 0xFF3E6FA8, horizon = 0xFFC4D4E2;
    const SkyVertex sky[6] = {{-0.5f, -0.5f, 1, 1, zenith},
                              {w - 0.5f, -0.5f, 1, 1, zenith},
                              {-0.5f, h * 0.5f - 0.5f, 1, 1, horizon},
                              {w - 0.5f, h * 0.5f - 0.5f, 1, 1, horizon},
                              {-0.5f, h - 0.5f, 1, 1, horizon},
                              {w - 0.5f, h - 0.5f, 1, 1, horizon}};
    device->SetFVF(skyVertexFvf);
    ok = ok && SUCCEEDED(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 4, sky, sizeof(SkyVertex)));

    // The ground and the wall, depth-tested and written like the game's world.
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    const D3DMATRIX world = identity();
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetTransform(D3DTS_VIEW, &camera.view);
    device->SetTransform(D3DTS_PROJECTION, &camera.projection);
    device->SetFVF(worldVertexFvf);
    for (const std::vector<WorldVertex>& list : {ground(), wall(), target()})
        ok = ok && SUCCEEDED(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(list.size() / 3),
                                                     list.data(), sizeof(WorldVertex)));
    return ok;
}

std::vector<SurfaceImpactFx> sceneImpacts(std::uint64_t nowMs) {
    const Vec3 wallNormal{0, -1, 0}, groundNormal{0, 0, 1};
    struct Mark {
        Vec3 position, normal;
        std::uint64_t ageMs;
    } const marks[] = {
        {{0.62f, 1.2f, 1.78f}, wallNormal, 60},   {{0.8f, 1.2f, 1.62f}, wallNormal, 900},
        {{0.71f, 1.2f, 1.45f}, wallNormal, 2200}, {{1.05f, 1.2f, 1.9f}, wallNormal, 3600},
        {{-0.55f, 3.0f, 0}, groundNormal, 150},   {{-0.35f, 4.2f, 0}, groundNormal, 1500},
        {{-0.9f, 3.6f, 0}, groundNormal, 3000},
    };
    std::vector<SurfaceImpactFx> impacts;
    std::uint32_t seed = 1;
    for (const Mark& mark : marks)
        impacts.push_back({.position = mark.position,
                           .normal = mark.normal,
                           .startMs = nowMs - mark.ageMs,
                           .seed = seed++,
                           .active = true});
    return impacts;
}

std::vector<Hk69Projectile> sceneGrenades() {
    return {{.position = {-0.22f, 1.6f, 1.58f}, .velocity = {-1.0f, 51.0f, -2.0f}, .lifeMs = 4400},
            {.position = {-0.5f, 4.5f, 1.45f}, .velocity = {-2.0f, 50.0f, -6.0f}, .lifeMs = 4300}};
}

}  // namespace trevik::preview
