#include "render/casing_drawing.h"

#include <algorithm>
#include <cmath>

#include "lithtech/math.h"
#include "render/m4_renderer.h"

namespace trevik {
namespace {

// The casings' light, used as written (not normalised; its length is about 0.879).
constexpr Vec3 casingLight{-0.4f, 0.7f, -0.35f};

constexpr float twoPi = 6.28318530717958647692f;

// The shell model's size in the view: its file units are larger than the viewmodel's.
constexpr float shellScale = 0.105f;

// Grey from 180 (turned away from the light) to 245 (facing it), opaque.
D3DCOLOR casingShade(Vec3 direction) {
    const float value = std::max(0.0f, dot(direction, casingLight)) * 75.0f + 180.0f;
    // Axes longer than unit length (never given by the emitter) must not carry into other channels.
    const std::uint32_t c = value >= 255.0f ? 255u : value > 0.0f ? static_cast<std::uint32_t>(value) : 180u;
    return 0xFF000000u + c * 0x010101u;
}

Vec3 ringCentre(const CasingPose& pose, const CartridgeRing& ring) { return pose.position + pose.axisX * ring.offset; }

Vec3 radial(const CasingPose& pose, float theta) { return pose.axisY * std::cos(theta) + pose.axisZ * std::sin(theta); }

bool finite(const ViewmodelVertex& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Drops everything appended after `start` unless every vertex is finite.
void keepIfFinite(std::vector<ViewmodelVertex>& out, std::size_t start) {
    if (!std::all_of(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), finite)) out.resize(start);
}

bool drawList(IDirect3DDevice9* device, IDirect3DTexture9* texture, const std::vector<ViewmodelVertex>& list) {
    if (list.empty()) return true;
    device->SetTexture(0, texture);
    return SUCCEEDED(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(list.size() / 3), list.data(),
                                             sizeof(ViewmodelVertex)));
}

}  // namespace

ViewmodelVertex cartridgeSideVertex(const CasingPose& pose, const CartridgeRing& ring, int k) {
    const float t = static_cast<float>(k) * 0.125f;
    const Vec3 d = radial(pose, t * twoPi);
    const Vec3 p = ringCentre(pose, ring) + d * ring.radius;
    return {p.x, p.y, p.z, casingShade(d), (t * 61.0f + 65.0f) / 128.0f, ring.v};
}

ViewmodelVertex cartridgeCapVertex(const CasingPose& pose, const CartridgeRing& ring, int k, bool mouth) {
    const float theta = static_cast<float>(k) * twoPi * 0.125f;
    const Vec3 p = ringCentre(pose, ring) + radial(pose, theta) * ring.radius;
    return {p.x,
            p.y,
            p.z,
            mouth ? 0xFF4D412Au : 0xFFE0E0E0u,
            (std::cos(theta) * 14.0f + 16.0f) / 128.0f,
            (std::sin(theta) * 14.0f + 112.0f) / 128.0f};
}

void buildCartridgeCasings(const std::vector<CasingPose>& casings, std::vector<ViewmodelVertex>& out) {
    out.clear();
    out.reserve(casings.size() * cartridgeVertexCount);
    const CartridgeRing& head = cartridgeProfile.front();
    const CartridgeRing& mouth = cartridgeProfile.back();
    for (const CasingPose& pose : casings) {
        const std::size_t start = out.size();
        const Vec3 headCentre = pose.position + pose.axisX * head.offset;
        const Vec3 mouthCentre = pose.position + pose.axisX * mouth.offset;
        // The centres of both caps sit on the same texel; the open mouth is dark inside.
        const ViewmodelVertex h{headCentre.x, headCentre.y, headCentre.z, 0xFFFFFFFFu, 0.125f, 0.875f};
        const ViewmodelVertex m{mouthCentre.x, mouthCentre.y, mouthCentre.z, 0xFF302514u, 0.125f, 0.875f};
        for (int k = 1; k <= 8; ++k) {
            const int a = k - 1, b = k;
            for (std::size_t j = 0; j + 1 < cartridgeProfile.size(); ++j) {
                const ViewmodelVertex A = cartridgeSideVertex(pose, cartridgeProfile[j], a);
                const ViewmodelVertex B = cartridgeSideVertex(pose, cartridgeProfile[j], b);
                const ViewmodelVertex C = cartridgeSideVertex(pose, cartridgeProfile[j + 1], a);
                const ViewmodelVertex D = cartridgeSideVertex(pose, cartridgeProfile[j + 1], b);
                out.insert(out.end(), {A, B, C, C, B, D});
            }
            out.insert(out.end(),
                       {h, cartridgeCapVertex(pose, head, a, false), cartridgeCapVertex(pose, head, b, false)});
            out.insert(out.end(),
                       {m, cartridgeCapVertex(pose, mouth, b, true), cartridgeCapVertex(pose, mouth, a, true)});
        }
        keepIfFinite(out, start);
    }
}

void buildShotgunShells(const std::vector<CasingPose>& casings, const std::vector<RigidVertex>& shell,
                        std::vector<ViewmodelVertex>& out) {
    out.clear();
    out.reserve(casings.size() * shell.size());
    for (const CasingPose& pose : casings) {
        const std::size_t start = out.size();
        for (const RigidVertex& r : shell) {
            const Vec3 p =
                pose.position +
                (pose.axisX * r.position.x + pose.axisY * r.position.y + pose.axisZ * r.position.z) * shellScale;
            const Vec3 m = normalized(pose.axisX * r.normal.x + pose.axisY * r.normal.y + pose.axisZ * r.normal.z);
            out.push_back({p.x, p.y, p.z, casingShade(m), std::clamp(r.u, 0.0f, 1.0f), std::clamp(r.v, 0.0f, 1.0f)});
        }
        keepIfFinite(out, start);
    }
}

bool drawCartridgeCasings(IDirect3DDevice9* device, IDirect3DTexture9* texture,
                          const std::vector<CasingPose>& casings) {
    // Kept for its capacity, so that a frame allocates nothing; drawing runs on the game's one
    // render thread.
    static std::vector<ViewmodelVertex> vertices;
    vertices.clear();
    buildCartridgeCasings(casings, vertices);
    return drawList(device, texture, vertices);
}

void M4Renderer::drawCasings(IDirect3DDevice9* device, WeaponIndex weapon, const std::vector<CasingPose>& casings) {
    // Without the shell texture there are no casings of either kind; the projection, depth test
    // and opaque vertex colours of the viewmodel pass stay as they are for them.
    if (shellTexture == nullptr || casings.empty()) return;
    const bool shotgun = weapon == 13 || weapon == 14 || weapon == 15;
    if (shotgun && !shotgunShellModel.empty()) {
        static std::vector<ViewmodelVertex> vertices;  // kept for its capacity, as above
        vertices.clear();
        buildShotgunShells(casings, shotgunShellModel, vertices);
        drawList(device, shellTexture, vertices);
        return;
    }
    drawCartridgeCasings(device, shellTexture, casings);
}

}  // namespace trevik
