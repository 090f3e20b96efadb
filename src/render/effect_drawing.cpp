#include "render/effect_drawing.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "render/com_release.h"
#include "render/m4_renderer.h"

namespace trevik {
namespace {

constexpr WeaponIndex hk69 = 10;

// The grenade model's units are the viewmodel's; in the world it is a 40 mm shell.
constexpr float grenadeScale = 0.032f;
// Fixed light of the grenade, from above (world z up).
constexpr Vec3 grenadeLight{-0.36f, -0.38f, 0.85f};

// Impacts are drawn for four seconds; the mark fades over its last 850 ms, the flash over 280 ms.
constexpr std::uint64_t speckLifeMs = 4000;
constexpr std::uint64_t flashLifeMs = 280;

Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// An alpha byte from a share of `full`, truncated.
std::uint32_t alphaOf(float share, float full) {
    const float value = std::clamp(share, 0.0f, 1.0f) * full;
    return value > 0.0f ? static_cast<std::uint32_t>(value) : 0u;
}

// The state the game's scene is drawn with, for drawing into it: the game's view and projection,
// its depth buffer and its sense of depth. Holds the snapshot that puts everything back.
class GameSceneState {
public:
    GameSceneState(IDirect3DDevice9* device, const D3DMATRIX& view, const D3DMATRIX& projection) {
        // Without a depth buffer the effects could not be hidden by the world: draw nothing.
        if (FAILED(device->GetDepthStencilSurface(&depth_)) || depth_ == nullptr) return;
        snapshot_.emplace(device);
        if (!snapshot_->valid) return;
        DWORD gameDepthTest = D3DCMP_LESSEQUAL;  // kept when the read leaves it untouched
        device->GetRenderState(D3DRS_ZFUNC, &gameDepthTest);
        setIdentityTransforms(device);
        device->SetTransform(D3DTS_VIEW, &view);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        // A game that renders with reversed depth keeps its own sense of the comparison.
        if (gameDepthTest == D3DCMP_GREATER || gameDepthTest == D3DCMP_GREATEREQUAL)
            device->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATEREQUAL);
        ready_ = true;
    }
    ~GameSceneState() {
        if (snapshot_) snapshot_->restore();
        safeRelease(depth_);
    }
    GameSceneState(const GameSceneState&) = delete;
    GameSceneState& operator=(const GameSceneState&) = delete;

    bool ready() const { return ready_; }

private:
    IDirect3DSurface9* depth_ = nullptr;
    std::optional<DeviceStateSnapshot> snapshot_;
    bool ready_ = false;
};

}  // namespace

SpeckLayout surfaceSpeckLayout(const SurfaceImpactFx& impact) {
    const Vec3 n = impact.normal;
    // Any axis not along the normal spans the plane; floors and ceilings take x, walls take z.
    const Vec3 a = std::fabs(n.z) > 0.85f ? Vec3{1, 0, 0} : Vec3{0, 0, 1};
    const Vec3 tangent = normalized(cross(a, n));
    return {tangent, normalized(cross(n, tangent)), impact.position + n * 0.012f, 0.018f};
}

void appendSpeckDisc(std::vector<SpeckVertex>& list, Vec3 centre, Vec3 tangent, Vec3 bitangent, float radius,
                     D3DCOLOR centreColor, D3DCOLOR rimColor) {
    constexpr float step = 6.28318530717958647692f / 12.0f;
    const auto rim = [&](int i) {
        const float a = static_cast<float>(i) * step;
        const Vec3 p = centre + (tangent * std::cos(a) + bitangent * std::sin(a)) * radius;
        return SpeckVertex{p.x, p.y, p.z, rimColor};
    };
    for (int i = 0; i < 12; ++i)
        list.insert(list.end(), {{centre.x, centre.y, centre.z, centreColor}, rim(i), rim(i + 1)});
}

void buildSurfaceSpecks(std::span<const SurfaceImpactFx> impacts, std::uint64_t nowMs, std::vector<SpeckVertex>& list) {
    list.clear();
    list.reserve(impacts.size() * 360);
    for (const SurfaceImpactFx& impact : impacts) {
        if (!impact.active || impact.startMs > nowMs) continue;
        const std::uint64_t age = nowMs - impact.startMs;
        if (age >= speckLifeMs) continue;
        const float t = static_cast<float>(age);
        const SpeckLayout layout = surfaceSpeckLayout(impact);
        if (!finite(layout.centre) || !finite(layout.tangent) || !finite(layout.bitangent) || !finite(impact.normal))
            continue;
        // A dark mark, full strength until 3150 ms, fading to a transparent rim.
        const std::uint32_t markAlpha = alphaOf((4000.0f - t) / 850.0f, 215.0f);
        appendSpeckDisc(list, layout.centre, layout.tangent, layout.bitangent, layout.size * 1.25f,
                        markAlpha << 24 | 0x25211Du, 0x003B362Fu);
        // A pale flash over it that grows and fades during the first 280 ms.
        if (age < flashLifeMs) {
            const std::uint32_t flashAlpha = alphaOf(1.0f - t / 280.0f, 145.0f);
            appendSpeckDisc(list, layout.centre + impact.normal * 0.008f, layout.tangent, layout.bitangent,
                            layout.size * (t / 250.0f + 1.6f), flashAlpha << 24 | 0xCCC3AEu, 0x00CCC3AEu);
        }
    }
}

bool buildHk69Grenade(const Hk69Projectile& projectile, const std::vector<RigidVertex>& model,
                      std::vector<ViewmodelVertex>& out) {
    out.clear();
    if (projectile.lifeMs == 0) return false;
    // The model's z axis along the flight; its x axis horizontal, to the right of the flight.
    const Vec3 d = normalized(projectile.velocity);
    const Vec3 s = d.x * d.x + d.y * d.y > 0.0001f ? normalized(Vec3{d.y, -d.x, 0}) : Vec3{1, 0, 0};
    const Vec3 b{s.y * d.z, -s.x * d.z, s.x * d.y - s.y * d.x};
    for (const RigidVertex& r : model) {
        const Vec3 p = projectile.position + (s * r.position.x + b * r.position.y + d * r.position.z) * grenadeScale;
        const Vec3 m = s * r.normal.x + b * r.normal.y + d * r.normal.z;
        const float light = std::max(0.0f, dot(m, grenadeLight)) * 105.0f + 150.0f;
        const std::uint32_t c = std::isfinite(light) ? static_cast<std::uint32_t>(light) % 256 : 150u;
        if (!finite(p)) {
            out.clear();
            return false;
        }
        out.push_back({p.x, p.y, p.z, 0xFF000000u + c * 0x010101u, r.u, r.v});
    }
    return true;
}

void M4Renderer::drawHk69Projectiles(IDirect3DDevice9* device, const D3DMATRIX& view, const D3DMATRIX& projection,
                                     std::span<const Hk69Projectile> projectiles) {
    if (grenadeModel.empty() || !prepare(device) || weaponTextures[hk69] == nullptr) return;
    const GameSceneState scene(device, view, projection);
    if (!scene.ready()) return;
    device->SetTexture(0, weaponTextures[hk69]);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    // One draw per grenade, from one buffer reused for each.
    std::vector<ViewmodelVertex> vertices;
    vertices.reserve(grenadeModel.size());
    for (const Hk69Projectile& projectile : projectiles) {
        if (!buildHk69Grenade(projectile, grenadeModel, vertices) || vertices.size() < 3) continue;
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(vertices.size() / 3), vertices.data(),
                                sizeof(ViewmodelVertex));
    }
}

void M4Renderer::drawSurfaceHitEffects(IDirect3DDevice9* device, const D3DMATRIX& view, const D3DMATRIX& projection,
                                       std::span<const SurfaceImpactFx> impacts, std::uint64_t nowMs) {
    if (device == nullptr || FAILED(device->TestCooperativeLevel())) return;
    const GameSceneState scene(device, view, projection);
    if (!scene.ready()) return;
    // Tested against the world's depth but not written into it; blended over the surface.
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTexture(0, nullptr);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetFVF(speckVertexFvf);
    std::vector<SpeckVertex> list;
    buildSurfaceSpecks(impacts, nowMs, list);
    if (!list.empty())
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(list.size() / 3), list.data(),
                                sizeof(SpeckVertex));
}

}  // namespace trevik
