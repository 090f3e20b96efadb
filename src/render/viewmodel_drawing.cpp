#include "render/viewmodel_drawing.h"

#include <algorithm>
#include <cmath>

#include "render/com_release.h"
#include "render/flash_drawing.h"
#include "render/hud_drawing.h"
#include "render/m4_renderer.h"
#include "render/viewmodel_placement.h"

namespace trevik {
namespace {

// Room reserved per frame, enough for the supported models, so that appending never reallocates.
constexpr std::size_t weaponListCapacity = 5200;
constexpr std::size_t handsListCapacity = 1150;

constexpr WeaponIndex m4a1 = 0, p90 = 2, m240g = 3, mp5k = 7, ump45 = 8;

// The one fixed light of the viewmodel, used as written (not normalised): from above, slightly
// left and behind the eye. Faces turned away from it keep 78 % of their colour.
constexpr Vec3 viewmodelLight{-0.3f, 0.8f, -0.4f};

// A colour channel from a light value: truncated, 0..255, and 0 for a value that is not a number.
std::uint32_t channel(float value) {
    if (!(value > 0.0f)) return 0;
    if (value >= 255.0f) return 255;
    return static_cast<std::uint32_t>(value);
}

D3DCOLOR viewmodelColour(Vec3 normal, bool tinted) {
    const float l = std::max(0.0f, dot(normal, viewmodelLight)) * 0.22f + 0.78f;
    const std::uint32_t c = channel(l * 255.0f);
    // The M4A1's magazine is a blue-grey polymer in a texture shared with the rest of the weapon.
    if (tinted) return 0xFF000000u | (c * 110 / 255) << 16 | (c * 127 / 255) << 8 | (c * 153 / 255);
    return 0xFF000000u + c * 0x010101u;
}

bool finite(const ViewmodelVertex& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Builds one piece's triangles into `list`.
void appendPiece(const ModelPiece& piece, const std::vector<SkinnedVertex>& skinned, const ViewmodelFrame& placement,
                 bool tinted, bool clamped, float clampSlope, std::vector<ViewmodelVertex>& list) {
    const std::size_t corners = piece.corners.size() - piece.corners.size() % 3;
    for (std::size_t first = 0; first < corners; first += 3) {
        ViewmodelVertex triangle[3];
        bool drawable = true;
        for (std::size_t k = 0; k < 3; ++k) {
            const TriangleCorner& corner = piece.corners[first + k];
            const SkinnedVertex& s = skinned[corner.vertex];
            Vec3 q = placeViewmodelPoint(placement, s.position);
            // The P90's left hand is pulled just below the bottom edge of the view where its
            // vertices lie at the back of the model (as stored in the file).
            if (clamped && piece.vertices[corner.vertex].position.z <= 15.0f)
                q.y = std::min(q.y, -clampSlope * std::max(q.z, 0.24f));
            triangle[k] = {q.x, q.y, q.z, viewmodelColour(s.normal, tinted), corner.u, corner.v};
            drawable = drawable && finite(triangle[k]);
        }
        if (drawable) list.insert(list.end(), std::begin(triangle), std::end(triangle));
    }
}

// The viewmodel's part of the target: the captured viewport when it is usable and inside the
// target, else the whole target.
D3DVIEWPORT9 workingViewport(const D3DVIEWPORT9& captured, const D3DSURFACE_DESC& target) {
    D3DVIEWPORT9 viewport{0, 0, target.Width, target.Height, 0.0f, 1.0f};
    if (captured.Width != 0 && captured.Height != 0 && captured.X <= target.Width &&
        captured.Width <= target.Width - captured.X && captured.Y <= target.Height &&
        captured.Height <= target.Height - captured.Y) {
        viewport = captured;
        viewport.MinZ = 0.0f;
        viewport.MaxZ = 1.0f;
    }
    return viewport;
}

PixelRect rectOf(const D3DVIEWPORT9& viewport) {
    return {static_cast<std::int32_t>(viewport.X), static_cast<std::int32_t>(viewport.Y),
            static_cast<std::int32_t>(viewport.X + viewport.Width),
            static_cast<std::int32_t>(viewport.Y + viewport.Height)};
}

}  // namespace

bool viewmodelPieceShown(std::string_view name, WeaponIndex weapon, std::int32_t beltCount, MagazineAnimation magazine,
                         bool showTopBullet) {
    if (name == "clip0") return magazine == 0 && !(weapon == m240g && beltCount <= 11);
    if (name == "clip1") return magazine == 1;
    if (name == "clip2") return !(weapon == mp5k && magazine == 0);
    if (name == "taclight") return weapon != ump45;
    if (name == "topbullet") return showTopBullet;
    // The M240G's belt: "bull1".."bull9" go one by one as the count falls below 10 - digit, "bull10"
    // at the last cartridge.
    if (weapon == m240g && name.size() >= 4 && name.starts_with("bull")) {
        const std::int32_t threshold =
            name.size() == 6 && name.ends_with("10") ? 0 : 58 - static_cast<unsigned char>(name.back());
        return beltCount > threshold;
    }
    return true;
}

void buildViewmodelLists(const LithTechModel& model, const std::vector<Transform>& pose,
                         const ViewmodelSettings& settings, const HudValues& hud, MagazineAnimation magazine,
                         bool showTopBullet, const ViewmodelWalk& walk, std::vector<SkinnedVertex>& skinned,
                         ViewmodelLists& lists) {
    for (std::vector<ViewmodelVertex>& list : lists) list.clear();
    lists[0].reserve(weaponListCapacity);
    lists[1].reserve(handsListCapacity);
    if (hud.hideViewmodel != 0) return;
    const ViewmodelFrame placement = viewmodelFrame(settings, walk);
    const float clampSlope = std::tan(settings.verticalFov * 3.14159265358979323846f / 360.0f) + 0.02f;
    const WeaponIndex w = hud.weaponIndex;
    for (const ModelPiece& piece : model.pieces) {
        if (!viewmodelPieceShown(piece.name, w, hud.beltCount, magazine, showTopBullet)) continue;
        if (piece.corners.empty()) continue;
        skinPiece(piece, pose, skinned);
        const bool tinted = w == m4a1 && piece.name == "clip0";
        const bool clamped = w == p90 && piece.name == "bHandL_zTex1";
        appendPiece(piece, skinned, placement, tinted, clamped, clampSlope, lists[piece.texture == 0 ? 0 : 1]);
    }
}

bool M4Renderer::drawViewmodelPass(IDirect3DDevice9* device, const D3DVIEWPORT9& viewport,
                                   const ViewmodelSettings& settings, WeaponIndex weapon,
                                   const std::array<std::vector<ViewmodelVertex>, 2>& lists,
                                   const std::vector<CasingPose>& casings) {
    setViewmodelProjection(device, viewport.Width, viewport.Height, settings.verticalFov, depthConvention);
    // Hands and weapon are opaque: no blending, their alpha (255) comes from the vertex colour.
    IDirect3DTexture9* const textures[2] = {weapon == m4a1 ? weaponTexture : weaponTextures[weapon], handsTexture};
    for (std::size_t slot = 0; slot < 2; ++slot) {
        const std::vector<ViewmodelVertex>& list = lists[slot];
        if (list.empty()) continue;
        device->SetTexture(0, textures[slot]);
        if (FAILED(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(list.size() / 3), list.data(),
                                           sizeof(ViewmodelVertex))))
            return false;
    }
    // Casings share the viewmodel's projection and depth buffer; their outcome is not the pass's.
    drawCasings(device, weapon, casings);
    return true;
}

// The Direct3D objects one draw makes; draw releases them on every path.
struct M4Renderer::FrameSurfaces {
    IDirect3DSurface9* backBuffer = nullptr;
    IDirect3DTexture9* offscreenTexture = nullptr;
    IDirect3DSurface9* offscreenSurface = nullptr;
    IDirect3DSurface9* offscreenDepth = nullptr;
};

// The right-HUD area captured before the game drew its HUD goes back under everything this frame
// adds; a capture that no longer fits the target (another size) is discarded. Either way it is
// released: it lives in the default pool and must not outlive the frame.
void M4Renderer::restoreHudBackground(IDirect3DDevice9* device, const D3DSURFACE_DESC& target, bool& restored) {
    if (hudBackground == nullptr) return;
    if (hudBackgroundRect.right >= 0 && hudBackgroundRect.bottom >= 0 &&
        static_cast<UINT>(hudBackgroundRect.right) <= target.Width &&
        static_cast<UINT>(hudBackgroundRect.bottom) <= target.Height)
        restored = blitTexture(device, hudBackground, hudBackgroundRect, !hudBackgroundWholeSurface, false);
    releaseHudBackground();
}

// The HUD is the last layer; its outcome does not change the frame's.
void M4Renderer::drawHudLayer(IDirect3DDevice9* device, const D3DVIEWPORT9& viewport, const ViewmodelSettings& settings,
                              const HudValues& hud) {
    if (settings.orsaHud && hudTexture != nullptr)
        drawOrsaHud(device, viewport, hudTexture, settings.hudScale, settings.showHudStats, hud);
    else
        drawPlainHud(device, viewport, settings, hud);
}

// The viewmodel and its casings into an off-screen image with a depth buffer of its own, so that
// the game's world can never cut it. Any failure here only means drawing it directly.
bool M4Renderer::drawOffscreenViewmodel(IDirect3DDevice9* device, DeviceStateSnapshot& snapshot,
                                        FrameSurfaces& surfaces, const D3DSURFACE_DESC& targetDesc,
                                        const D3DVIEWPORT9& viewport, const DepthState& depth,
                                        const ViewmodelSettings& settings, WeaponIndex weapon,
                                        const std::vector<CasingPose>& casings) {
    D3DSURFACE_DESC offscreenDesc{};
    if (SUCCEEDED(device->CreateTexture(targetDesc.Width, targetDesc.Height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                        D3DPOOL_DEFAULT, &surfaces.offscreenTexture, nullptr)) &&
        SUCCEEDED(surfaces.offscreenTexture->GetSurfaceLevel(0, &surfaces.offscreenSurface)) &&
        SUCCEEDED(surfaces.offscreenSurface->GetDesc(&offscreenDesc)) &&
        createMatchingDepthSurface(device, offscreenDesc, &surfaces.offscreenDepth) &&
        bindRenderTarget(device, snapshot, surfaces.offscreenSurface, surfaces.offscreenDepth, viewport) &&
        SUCCEEDED(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 0.0f, 0)) &&
        prepareViewmodelDepth(device, depth))
        return drawViewmodelPass(device, viewport, settings, weapon, viewmodelLists, casings);
    return false;
}

// The frame's layers into the target, on a valid snapshot: false at the first step that fails.
bool M4Renderer::drawLayers(IDirect3DDevice9* device, DeviceStateSnapshot& snapshot, FrameSurfaces& surfaces,
                            const LithTechModel& model, const std::vector<Transform>& pose,
                            const ViewmodelSettings& settings, const HudValues& hud, MagazineAnimation magazine,
                            bool showTopBullet, const ViewmodelWalk& walk, bool ownScene, bool& hudBackgroundRestored,
                            const MuzzleFlashFrame& flash, const std::vector<CasingPose>& casings) {
    const WeaponIndex w = hud.weaponIndex;
    ViewmodelLists& lists = viewmodelLists;

    // The target: render target 0, or the back buffer when drawing outside the game's scene.
    IDirect3DSurface9* target = snapshot.renderTargets[0];
    if (ownScene && SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surfaces.backBuffer)) &&
        surfaces.backBuffer != nullptr)
        target = surfaces.backBuffer;
    D3DSURFACE_DESC targetDesc{};
    if (FAILED(target->GetDesc(&targetDesc)) || targetDesc.Width == 0 || targetDesc.Height == 0) return false;
    const D3DVIEWPORT9 viewport = workingViewport(snapshot.viewport, targetDesc);

    // Through the scope the viewmodel is not drawn at all: the overlay, then the HUD.
    if (hud.scopeView != 0) {
        if (!bindRenderTarget(device, snapshot, target, nullptr, viewport)) return false;
        restoreHudBackground(device, targetDesc, hudBackgroundRestored);
        if (!drawScopeOverlay(device, *this, w, viewport)) return false;
        drawHudLayer(device, viewport, settings, hud);
        return true;
    }

    if (!depthProbed) runDepthProbe(device, snapshot);
    buildViewmodelLists(model, pose, settings, hud, magazine, showTopBullet, walk, skinned, lists);
    const DepthState depth{depthConvention, depthPreparation};
    const bool offscreenReady =
        drawOffscreenViewmodel(device, snapshot, surfaces, targetDesc, viewport, depth, settings, w, casings);

    // Back to the target, where the right-HUD background goes back first and the flash after it,
    // both behind the viewmodel.
    if (!bindRenderTarget(device, snapshot, target, nullptr, viewport)) return false;
    restoreHudBackground(device, targetDesc, hudBackgroundRestored);
    drawMuzzleFlash(device, *this, w, model, pose, settings, walk, flash, viewport);

    // The viewmodel over both: the off-screen image where it is ready (only its opaque texels),
    // otherwise drawn directly with a depth buffer made for the target.
    if (offscreenReady) {
        if (!blitTexture(device, surfaces.offscreenTexture, rectOf(viewport), false, true)) return false;
    } else {
        IDirect3DSurface9* directDepth = nullptr;
        const bool drawn = createMatchingDepthSurface(device, targetDesc, &directDepth) &&
                           bindRenderTarget(device, snapshot, target, directDepth, viewport) &&
                           prepareViewmodelDepth(device, depth) &&
                           drawViewmodelPass(device, viewport, settings, w, lists, casings);
        safeRelease(directDepth);
        if (!drawn) return false;
    }
    drawHudLayer(device, viewport, settings, hud);
    return true;
}

bool M4Renderer::draw(IDirect3DDevice9* device, const LithTechModel& model, const std::vector<Transform>& pose,
                      const ViewmodelSettings& settings, const HudValues& hud, MagazineAnimation magazine,
                      bool showTopBullet, const ViewmodelWalk& walk, bool ownScene, bool& hudBackgroundRestored,
                      const MuzzleFlashFrame& flash, const std::vector<CasingPose>& casings) {
    // Resources and the weapon's texture. A weapon index outside the tables has no texture to draw
    // with, and is refused like a missing one.
    hudBackgroundRestored = false;
    if (!prepare(device)) return false;
    const WeaponIndex w = hud.weaponIndex;
    if (w >= weaponCount) return false;
    if ((w == m4a1 ? weaponTexture : weaponTextures[w]) == nullptr) return false;

    // Outside the game's scene the frame brackets itself. D3DERR_INVALIDCALL means a scene is
    // already open: draw into it and leave its EndScene to whoever opened it.
    bool openedScene = false;
    if (ownScene) {
        const HRESULT begun = device->BeginScene();
        if (SUCCEEDED(begun))
            openedScene = true;
        else if (begun != D3DERR_INVALIDCALL)
            return false;
    }

    DeviceStateSnapshot snapshot(device);
    FrameSurfaces surfaces;
    const bool result = snapshot.valid && drawLayers(device, snapshot, surfaces, model, pose, settings, hud, magazine,
                                                     showTopBullet, walk, ownScene, hudBackgroundRestored, flash,
                                                     casings);

    // Every Direct3D object this call made goes (the vertex lists stay, for their capacity); the
    // game's state comes back on every path.
    safeRelease(surfaces.offscreenDepth);
    safeRelease(surfaces.offscreenSurface);
    safeRelease(surfaces.offscreenTexture);
    safeRelease(surfaces.backBuffer);
    snapshot.restore();
    if (openedScene) device->EndScene();
    return result;
}

}  // namespace trevik
