#include "render/flash_drawing.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "render/m4_renderer.h"
#include "render/viewmodel_placement.h"

namespace trevik {
namespace {

constexpr float pi = 3.14159265358979323846f;

// ---------------------------------------------------------------------------------------------
// Flash quads: flat in a plane parallel to the screen through the flash centre.

// The flash's vertex colour: the style's colour, its alpha the flash's strength times the layer's.
D3DCOLOR flashColor(float q, float alphaFactor, std::uint32_t rgb) {
    const auto alpha = static_cast<std::uint32_t>(std::clamp(q * 255.0f * alphaFactor, 0.0f, 255.0f));
    return (alpha << 24) | (rgb & 0x00FFFFFF);
}

struct LocalCorner {
    float x;
    float y;
};

// How a quad's corner (u, v) maps into its texture: mirrored in u, and, for the weapons' own flash
// atlases, squeezed into the atlas's rightmost quarter, which holds the sprite.
struct TextureMapping {
    bool mirrorU = false;
    float uOffset = 0.0f;
    float uScale = 1.0f;
};

constexpr std::array<std::array<float, 2>, 4> quadCorners{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};

// Corners (0, 0), (1, 0), (1, 1), (0, 1) as the triangles (0, 1, 2) and (0, 2, 3). A quad whose
// texture cannot be bound is left out rather than drawn with whatever texture the device holds.
void drawQuad(IDirect3DDevice9* device, IDirect3DTexture9* texture, Vec3 centre, const std::array<LocalCorner, 4>& local,
              D3DCOLOR color, const TextureMapping& mapping) {
    if (FAILED(device->SetTexture(0, texture))) return;
    std::array<ViewmodelVertex, 4> corners{};
    for (std::size_t i = 0; i < 4; ++i) {
        const float u = quadCorners[i][0];
        const float v = quadCorners[i][1];
        const float textureU = mapping.uOffset + mapping.uScale * (mapping.mirrorU ? 1.0f - u : u);
        corners[i] = {centre.x + local[i].x, centre.y + local[i].y, centre.z, color, textureU, v};
    }
    const std::array<ViewmodelVertex, 6> vertices{corners[0], corners[1], corners[2],
                                                  corners[0], corners[2], corners[3]};
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, vertices.data(), sizeof(ViewmodelVertex));
}

// Where a style draws: the centre in view space and the size factor S of its quads.
struct FlashSpot {
    Vec3 centre;
    float size;
};

// A quad reaching from x0 to x1 along its own x axis, turned by `angle` about the view axis.
void drawFlashQuad(IDirect3DDevice9* device, const FlashSpot& spot, float q, IDirect3DTexture9* texture, float angle,
                   float x0, float x1, float halfHeight, float alphaFactor, std::uint32_t rgb,
                   const TextureMapping& mapping = {}) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    std::array<LocalCorner, 4> local{};
    for (std::size_t i = 0; i < 4; ++i) {
        const float x = spot.size * (x0 + quadCorners[i][0] * (x1 - x0));
        const float y = spot.size * (1.0f - 2.0f * quadCorners[i][1]) * halfHeight;
        local[i] = {x * c - y * s, x * s + y * c};
    }
    drawQuad(device, texture, spot.centre, local, flashColor(q, alphaFactor, rgb), mapping);
}

// An unturned quad centred `xOffset` to the side of the flash centre.
void drawOffsetFlashQuad(IDirect3DDevice9* device, const FlashSpot& spot, float q, IDirect3DTexture9* texture,
                         float xOffset, float halfWidth, float halfHeight, float alphaFactor, std::uint32_t rgb,
                         bool mirrorU = false) {
    std::array<LocalCorner, 4> local{};
    for (std::size_t i = 0; i < 4; ++i)
        local[i] = {spot.size * ((2.0f * quadCorners[i][0] - 1.0f) * halfWidth + xOffset),
                    spot.size * (1.0f - 2.0f * quadCorners[i][1]) * halfHeight};
    drawQuad(device, texture, spot.centre, local, flashColor(q, alphaFactor, rgb), {.mirrorU = mirrorU});
}

// ---------------------------------------------------------------------------------------------
// The inputs every style works from.

struct FlashScene {
    IDirect3DDevice9* device;
    WeaponIndex weapon;
    Transform muzzle;  // the muzzle socket under the pose, in model space
    const ViewmodelSettings& settings;
    const ViewmodelWalk& walk;
    const MuzzleFlashFrame& flash;
    float q;  // the flash's strength, 0..1
    std::uint32_t width;
    std::uint32_t height;
    std::int32_t depthConvention;
};

// The point `forward` model units out of the muzzle along its own axis, placed like the viewmodel.
Vec3 flashCentre(const FlashScene& scene, float forward) {
    return viewmodelPoint(transformPoint(scene.muzzle, {0.0f, 0.0f, forward}), scene.settings, scene.walk);
}

// The size factor that keeps a flash at one size on screen whatever its distance from the eye.
float screenSizeBase(const FlashScene& scene, Vec3 centre) {
    return std::tan(scene.settings.verticalFov * pi / 360.0f) * std::max(centre.z, 0.24f);
}

bool usable(const FlashSpot& spot) {
    return std::isfinite(spot.centre.x) && std::isfinite(spot.centre.y) && std::isfinite(spot.centre.z) &&
           std::isfinite(spot.size);
}

bool setState(const FlashScene& scene, DWORD cullMode, DWORD addressMode) {
    return setFlashState(scene.device, scene.width, scene.height, scene.settings.verticalFov, scene.depthConvention,
                         cullMode, addressMode);
}

bool isPistol(WeaponIndex w) { return w == m9Index || w == desertEagleIndex; }
bool isShotgun(WeaponIndex w) { return w == spas15Index || w == usas12Index || w == m870Index; }
bool takesSquareFlash(WeaponIndex w) { return w == psg1Index || isShotgun(w); }

// ---------------------------------------------------------------------------------------------
// The five styles.

// Pistols and P90: a two-layer sprite, sized in view-space units rather than kept at screen size.
struct SpriteChoice {
    IDirect3DTexture9* texture = nullptr;  // null: no sprite
    bool quarterAtlas = false;             // the weapon's own atlas, sprite in its rightmost quarter
};

void drawSpriteFlash(const FlashScene& scene, const SpriteChoice& sprite) {
    struct Layer {
        float halfWidth, halfHeight, alphaFactor;
        std::uint32_t rgb;
    };
    constexpr Layer pistolLayers[2] = {{1.78f, 1.66f, 0.34f, 0xFFBA60}, {1.37f, 1.29f, 1.0f, 0xFFFFFF}};
    constexpr Layer p90Layers[2] = {{1.7f, 1.76f, 0.42f, 0xFFC86A}, {1.28f, 1.44f, 1.0f, 0xFFFFFF}};
    const bool p90 = scene.weapon == p90Index;
    const FlashSpot spot{flashCentre(scene, p90 ? 0.9f : 0.7f), scene.q * 0.14f + 0.86f};
    if (!usable(spot) || !std::isfinite(scene.flash.rotation)) return;
    if (!setState(scene, D3DCULL_NONE, D3DTADDRESS_CLAMP)) return;
    const TextureMapping mapping =
        sprite.quarterAtlas ? TextureMapping{.uOffset = 0.75f, .uScale = 0.25f} : TextureMapping{};
    for (const Layer& layer : p90 ? p90Layers : pistolLayers)
        drawFlashQuad(scene.device, spot, scene.q, sprite.texture, scene.flash.rotation, -layer.halfWidth,
                      layer.halfWidth, layer.halfHeight, layer.alphaFactor, layer.rgb, mapping);
}

// Automatic rifles: a soft core, with five spikes late in the flash; the AK47 and UMP45 a double
// square instead. Ordinary alpha blending, so the core reads as a solid flame, not a glow.
void drawStarFlash(const FlashScene& scene, IDirect3DTexture9* spikes, IDirect3DTexture9* core) {
    const WeaponIndex w = scene.weapon;
    const Vec3 centre = flashCentre(scene, 0.2f);
    const float variant = w == m240gIndex ? 1.21f : 1.0f;
    const FlashSpot spot{centre, screenSizeBase(scene, centre) * variant * (scene.q * 0.13f + 0.87f)};
    const bool doubleSquare = w == ak47Index || w == ump45Index;
    // Only the spikes turn with the flash.
    const bool turns = !doubleSquare && scene.flash.fiveSpike;
    if (!usable(spot) || (turns && !std::isfinite(scene.flash.rotation))) return;
    if (!setState(scene, D3DCULL_NONE, D3DTADDRESS_CLAMP)) return;
    if (FAILED(scene.device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA))) return;
    if (doubleSquare) {
        drawFlashQuad(scene.device, spot, scene.q, core, 0.0f, -0.32f, 0.32f, 0.32f, 0.25f, 0xFFEDB0);
        drawFlashQuad(scene.device, spot, scene.q, core, 0.0f, -0.275f, 0.275f, 0.275f, 1.0f, 0xFFF4C8);
        return;
    }
    float coreRadius = 0.19f;
    if (scene.flash.fiveSpike) {
        // The spikes wobble a little from shot to shot instead of turning with the flash.
        const float start = std::sin(scene.flash.rotation) * 0.13f + pi / 2.0f;
        for (int i = 0; i < 5; ++i)
            drawFlashQuad(scene.device, spot, scene.q, spikes, start + static_cast<float>(i) * 1.2566371f, -0.035f,
                          0.46f, 0.108f, 0.98f, 0xFFEFB0, {.mirrorU = true});
        coreRadius = 0.16f;
    }
    drawFlashQuad(scene.device, spot, scene.q, core, 0.0f, -coreRadius, coreRadius, coreRadius, 1.0f, 0xFFF4C8);
}

// PSG1 and the shotguns: three nested squares of the second sprite.
void drawSquareFlash(const FlashScene& scene, IDirect3DTexture9* texture) {
    struct Layer {
        float half, alphaFactor;
        std::uint32_t rgb;
    };
    constexpr Layer psg1Layers[3] = {{0.28f, 0.42f, 0xC0F2FF}, {0.24f, 0.95f, 0xE3FFFF}, {0.2f, 1.0f, 0xFFFFFF}};
    constexpr Layer shotgunLayers[3] = {{0.48f, 0.4f, 0xFFA43D}, {0.39f, 0.9f, 0xFFDC85}, {0.3f, 1.0f, 0xFFFFFF}};
    const bool shotgun = isShotgun(scene.weapon);
    const Vec3 centre = flashCentre(scene, shotgun ? 0.55f : 0.45f);
    const FlashSpot spot{centre, screenSizeBase(scene, centre) * (scene.q * 0.14f + 0.86f)};
    if (!usable(spot)) return;
    if (!setState(scene, D3DCULL_NONE, D3DTADDRESS_CLAMP)) return;
    for (const Layer& layer : shotgun ? shotgunLayers : psg1Layers)
        drawOffsetFlashQuad(scene.device, spot, scene.q, texture, 0.0f, layer.half, layer.half, layer.alphaFactor,
                            layer.rgb);
}

// AW50: the muzzle brake throws the flame sideways, left and right of a pale core.
void drawBrakeFlash(const FlashScene& scene, IDirect3DTexture9* s0, IDirect3DTexture9* s1) {
    const Vec3 centre = flashCentre(scene, 0.2f);
    const FlashSpot spot{centre, screenSizeBase(scene, centre) * (scene.q * 0.1f + 0.9f)};
    if (!usable(spot)) return;
    if (!setState(scene, D3DCULL_NONE, D3DTADDRESS_CLAMP)) return;
    drawOffsetFlashQuad(scene.device, spot, scene.q, s1, 0.0f, 0.39f, 0.42f, 0.34f, 0xB5DDFF);
    for (const float side : {-1.0f, 1.0f}) {
        drawOffsetFlashQuad(scene.device, spot, scene.q, s0, side * 0.68f, 0.84f, 0.37f, 0.85f, 0xFFE7AE, side > 0.0f);
        drawOffsetFlashQuad(scene.device, spot, scene.q, s1, side * 0.72f, 0.76f, 0.3f, 1.0f, 0xFFFFFF);
    }
}

// Everything else: the muzzle-flash model itself, turned about the barrel and placed at the muzzle.
void drawMeshList(const FlashScene& scene, const std::vector<MuzzleVertex>& list, IDirect3DTexture9* texture,
                  float scale, float scaleZ) {
    if (list.empty() || texture == nullptr) return;
    const float c = std::cos(scene.flash.rotation);
    const float s = std::sin(scene.flash.rotation);
    const D3DCOLOR color = flashColor(scene.q, 1.0f, 0xFFFFFF);
    const ViewmodelFrame frame = viewmodelFrame(scene.settings, scene.walk);
    // Kept for its capacity, so that a frame allocates nothing; drawing runs on the game's one
    // render thread.
    static std::vector<ViewmodelVertex> vertices;
    vertices.clear();
    vertices.reserve(list.size());
    for (const MuzzleVertex& m : list) {
        const Vec3 local{(m.position.x * c - m.position.y * s) * scale, (m.position.x * s + m.position.y * c) * scale,
                         m.position.z * scaleZ};
        const Vec3 p = placeViewmodelPoint(frame, transformPoint(scene.muzzle, local));
        // One stray value would smear a triangle across the screen.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
        vertices.push_back({p.x, p.y, p.z, color, m.u, m.v});
    }
    if (FAILED(scene.device->SetTexture(0, texture))) return;
    scene.device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(vertices.size() / 3), vertices.data(),
                                  sizeof(ViewmodelVertex));
}

void drawMeshFlash(const FlashScene& scene, const std::array<MuzzleMesh, 2>& meshes, IDirect3DTexture9* mainTexture,
                   IDirect3DTexture9* sideTexture, DWORD addressMode) {
    const bool five = scene.flash.fiveSpike && !meshes[1].main.empty();
    const MuzzleMesh& mesh = meshes[five ? 1 : 0];
    const float scale = scene.flash.fiveSpike ? 0.097f : 0.098f;
    const float scaleZ = scene.flash.fiveSpike ? 0.083f : 0.055f;
    if (!setState(scene, D3DCULL_CW, addressMode)) return;
    drawMeshList(scene, mesh.main, mainTexture, scale, scaleZ);
    drawMeshList(scene, mesh.side, sideTexture, scale, scaleZ);
}

// ---------------------------------------------------------------------------------------------
// The scope overlay.

constexpr D3DCOLOR scopeBlack = 0xFF000000;
constexpr D3DCOLOR reticleRed = 0xFFED2020;

struct ScopeFrame {
    float x, y, width, height;  // the viewport
    float scopeWidth;           // the scope picture's width: its aspect, or the viewport's if narrower
    float cx, cy;               // the viewport's centre
    float left, right;          // the scope picture's edges
};

ScopeFrame scopeFrame(WeaponIndex w, const D3DVIEWPORT9& viewport) {
    ScopeFrame f{};
    f.x = static_cast<float>(viewport.X);
    f.y = static_cast<float>(viewport.Y);
    f.width = static_cast<float>(viewport.Width);
    f.height = static_cast<float>(viewport.Height);
    const float aspect = w == psg1Index ? 16.0f / 9.0f : 4.0f / 3.0f;
    f.scopeWidth = std::min(f.width, aspect * f.height);
    f.cx = f.x + f.width / 2.0f;
    f.cy = f.y + f.height / 2.0f;
    f.left = f.cx - f.scopeWidth / 2.0f;
    f.right = f.cx + f.scopeWidth / 2.0f;
    return f;
}

bool drawScopePicture(IDirect3DDevice9* device, IDirect3DTexture9* scope, const ScopeFrame& f) {
    const std::array<ColorScreenVertex, 4> vertices{{
        {f.left - 0.5f, f.y - 0.5f, 0.0f, 1.0f, 0xFFFFFFFF, 0.0f, 0.0f},
        {f.right - 0.5f, f.y - 0.5f, 0.0f, 1.0f, 0xFFFFFFFF, 1.0f, 0.0f},
        {f.left - 0.5f, f.y + f.height - 0.5f, 0.0f, 1.0f, 0xFFFFFFFF, 0.0f, 1.0f},
        {f.right - 0.5f, f.y + f.height - 0.5f, 0.0f, 1.0f, 0xFFFFFFFF, 1.0f, 1.0f},
    }};
    resetDrawState(device);
    bool ok = SUCCEEDED(device->SetTexture(0, scope));
    ok = SUCCEEDED(device->SetFVF(colorScreenVertexFvf)) && ok;
    ok = SUCCEEDED(device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE)) && ok;
    ok = SUCCEEDED(device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD)) && ok;
    ok = SUCCEEDED(device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA)) && ok;
    ok = SUCCEEDED(device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA)) && ok;
    ok = SUCCEEDED(device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1)) && ok;
    ok = SUCCEEDED(device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE)) && ok;
    ok = SUCCEEDED(device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1)) && ok;
    ok = SUCCEEDED(device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE)) && ok;
    ok = SUCCEEDED(device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP)) && ok;
    ok = SUCCEEDED(device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP)) && ok;
    ok = SUCCEEDED(device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR)) && ok;
    ok = SUCCEEDED(device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR)) && ok;
    ok = SUCCEEDED(device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE)) && ok;
    if (!ok) return false;
    return SUCCEEDED(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices.data(), sizeof(ColorScreenVertex)));
}

// The PSG1's reticle: thick posts from the left, right and bottom edges, thin lines towards the
// centre with a gap around it, and a red dot in the middle.
void appendPsg1Reticle(std::vector<FlatScreenVertex>& list, const ScopeFrame& f) {
    const float h = f.height;
    const float t1 = std::max(0.003f * h, 1.0f);
    const float t2 = std::max(0.009f * h, 2.0f);
    const float t3 = std::max(0.014f * h, 2.0f);
    const float t4 = std::min(0.029f * h, 0.03f * f.scopeWidth);
    const float t5 = 0.019f * h;
    const float t6 = 0.095f * h;
    const float g = std::min(0.14f * h, 0.2f * f.scopeWidth);
    const float cx = f.cx;
    const float cy = f.cy;
    appendScreenRect(list, scopeBlack, f.left, cy - t2 / 2.0f, cx - g - f.left, t2);
    appendScreenRect(list, scopeBlack, cx + g, cy - t2 / 2.0f, f.right - cx - g, t2);
    appendScreenRect(list, scopeBlack, cx - g, cy - t1 / 2.0f, g - t4, t1);
    appendScreenRect(list, scopeBlack, cx + t4, cy - t1 / 2.0f, g - t4, t1);
    appendScreenRect(list, scopeBlack, cx - t1 / 2.0f, f.y, t1, cy - t5 - f.y);
    appendScreenRect(list, scopeBlack, cx - t1 / 2.0f, cy + t5, t1, t6 - t5);
    appendScreenRect(list, scopeBlack, cx - t3 / 2.0f, cy + t6, t3, f.y + h - cy - t6);
    const float r = std::max(0.0045f * h, 2.0f);
    for (int i = 0; i < 20; ++i) {
        const float a0 = static_cast<float>(i) * 2.0f * pi / 20.0f;
        const float a1 = static_cast<float>(i + 1) * 2.0f * pi / 20.0f;
        list.push_back({cx - 0.5f, cy - 0.5f, 0.0f, 1.0f, reticleRed});
        list.push_back({cx - 0.5f + r * std::cos(a0), cy - 0.5f + r * std::sin(a0), 0.0f, 1.0f, reticleRed});
        list.push_back({cx - 0.5f + r * std::cos(a1), cy - 0.5f + r * std::sin(a1), 0.0f, 1.0f, reticleRed});
    }
}

std::vector<FlatScreenVertex> scopeMask(WeaponIndex w, const ScopeFrame& f) {
    std::vector<FlatScreenVertex> list;
    list.reserve(64 + 60);
    // Bars where the viewport is wider than the scope picture.
    if (f.left > f.x) {
        appendScreenRect(list, scopeBlack, f.x, f.y, f.left - f.x, f.height);
        appendScreenRect(list, scopeBlack, f.right, f.y, f.x + f.width - f.right, f.height);
    }
    if (w == psg1Index) {
        appendPsg1Reticle(list, f);
    } else {
        // The AW50: a thin cross, one pixel at 1080 lines.
        const float t = std::max(f.height / 1080.0f, 1.0f);
        const float l = std::min(0.34f * f.scopeWidth, 0.47f * f.height);
        appendScreenRect(list, scopeBlack, f.cx - l, f.cy - t / 2.0f, 2.0f * l, t);
        appendScreenRect(list, scopeBlack, f.cx - t / 2.0f, f.cy - l, t, 2.0f * l);
    }
    return list;
}

bool drawScopeMask(IDirect3DDevice9* device, const std::vector<FlatScreenVertex>& list) {
    resetDrawState(device);
    bool ok = SUCCEEDED(device->SetTexture(0, nullptr));
    ok = SUCCEEDED(device->SetFVF(flatScreenVertexFvf)) && ok;
    ok = SUCCEEDED(device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1)) && ok;
    ok = SUCCEEDED(device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE)) && ok;
    if (!ok) return false;
    return SUCCEEDED(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(list.size() / 3), list.data(),
                                            sizeof(FlatScreenVertex)));
}

}  // namespace

void appendScreenRect(std::vector<FlatScreenVertex>& list, D3DCOLOR argb, float x, float y, float w, float h) {
    const float left = x - 0.5f;
    const float top = y - 0.5f;
    const float right = x + w - 0.5f;
    const float bottom = y + h - 0.5f;
    list.push_back({left, top, 0.0f, 1.0f, argb});
    list.push_back({right, top, 0.0f, 1.0f, argb});
    list.push_back({left, bottom, 0.0f, 1.0f, argb});
    list.push_back({right, top, 0.0f, 1.0f, argb});
    list.push_back({right, bottom, 0.0f, 1.0f, argb});
    list.push_back({left, bottom, 0.0f, 1.0f, argb});
}

bool setFlashState(IDirect3DDevice9* device, std::uint32_t width, std::uint32_t height, float verticalFov,
                   std::int32_t depthConvention, DWORD cullMode, DWORD addressMode) {
    setViewmodelProjection(device, width, height, verticalFov, depthConvention);
    bool ok = SUCCEEDED(device->SetRenderState(D3DRS_CULLMODE, cullMode));
    ok = SUCCEEDED(device->SetRenderState(D3DRS_ZENABLE, FALSE)) && ok;
    ok = SUCCEEDED(device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE)) && ok;
    ok = SUCCEEDED(device->SetRenderState(D3DRS_COLORWRITEENABLE, 7)) && ok;
    ok = SUCCEEDED(device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE)) && ok;
    ok = SUCCEEDED(device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD)) && ok;
    ok = SUCCEEDED(device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA)) && ok;
    ok = SUCCEEDED(device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE)) && ok;
    ok = SUCCEEDED(device->SetSamplerState(0, D3DSAMP_ADDRESSU, addressMode)) && ok;
    ok = SUCCEEDED(device->SetSamplerState(0, D3DSAMP_ADDRESSV, addressMode)) && ok;
    ok = SUCCEEDED(device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE)) && ok;
    ok = SUCCEEDED(device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE)) && ok;
    ok = SUCCEEDED(device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE)) && ok;
    return ok;
}

void drawMuzzleFlash(IDirect3DDevice9* device, const M4Renderer& renderer, WeaponIndex weapon,
                     const LithTechModel& model, const std::vector<Transform>& pose, const ViewmodelSettings& settings,
                     const ViewmodelWalk& walk, const MuzzleFlashFrame& flash, const D3DVIEWPORT9& viewport) {
    if (device == nullptr || weapon >= weaponCount) return;
    const WeaponIndex w = weapon;
    IDirect3DTexture9* const tex = renderer.flashTextures[w];
    IDirect3DTexture9* const s0 = renderer.flashSpriteTextures[0];
    IDirect3DTexture9* const s1 = renderer.flashSpriteTextures[1];

    // Which textures the weapon can use; without any, it shows no flash at all. The pistols and the
    // P90 take a sprite from their own atlas or the second sprite; the others their own atlas on the
    // flash model, unless the square style or the plain sprites serve them.
    if (w == p14Index) return;  // the P14 shows none
    SpriteChoice sprite;
    bool weaponAtlasMesh = false;
    if (isPistol(w) || w == p90Index) {
        if (tex != nullptr)
            sprite = {tex, true};
        else if (s1 != nullptr)
            sprite = {s1, false};
        else if (s0 == nullptr)
            return;
    } else if (takesSquareFlash(w) && s1 != nullptr) {
        // the square style below
    } else if (tex != nullptr && !renderer.weaponFlashMeshes[0].main.empty()) {
        weaponAtlasMesh = true;
    } else if (s0 == nullptr) {
        return;
    }

    // Only in the frames of a shot, and only from a muzzle; a field of view that is not a number
    // has no projection to draw with.
    if (!(flash.intensity > 0.0f) || !std::isfinite(settings.verticalFov)) return;
    Transform muzzle{};
    if (!model.muzzleTransform(pose, muzzle)) return;
    const FlashScene scene{device, w, muzzle, settings, walk, flash,
                           std::min(flash.intensity, 1.0f), viewport.Width, viewport.Height,
                           renderer.depthConvention};

    // The styles by weapon where their textures exist; everything else falls back to the sprite
    // chosen above or to the flash model.
    const bool starWeapon = w == m4a1Index || w == ak47Index || w == m240gIndex || w == mp5kIndex || w == ump45Index;
    IDirect3DTexture9* const soft0 = renderer.softFlashTextures[0];
    IDirect3DTexture9* const soft1 = renderer.softFlashTextures[1];
    if (w == aw50Index && s0 != nullptr && s1 != nullptr)
        drawBrakeFlash(scene, s0, s1);
    else if (starWeapon && s0 != nullptr && s1 != nullptr)
        drawStarFlash(scene, soft0 != nullptr ? soft0 : s0, soft1 != nullptr ? soft1 : s1);
    else if (takesSquareFlash(w) && s1 != nullptr)
        drawSquareFlash(scene, s1);
    else if (sprite.texture != nullptr)
        drawSpriteFlash(scene, sprite);
    else if (!std::isfinite(flash.rotation))
        return;  // the model turns by it
    else if (weaponAtlasMesh)
        drawMeshFlash(scene, renderer.weaponFlashMeshes, tex, tex, D3DTADDRESS_WRAP);
    else
        drawMeshFlash(scene, renderer.flashMeshes, s0, s1, D3DTADDRESS_CLAMP);
}

bool drawScopeOverlay(IDirect3DDevice9* device, const M4Renderer& renderer, WeaponIndex weapon,
                      const D3DVIEWPORT9& viewport) {
    if (device == nullptr || renderer.scopeTexture == nullptr) return false;
    const ScopeFrame frame = scopeFrame(weapon, viewport);
    if (!drawScopePicture(device, renderer.scopeTexture, frame)) return false;
    return drawScopeMask(device, scopeMask(weapon, frame));
}

}  // namespace trevik
