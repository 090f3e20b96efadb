#include "weapons/casing_emitter.h"

#include <cmath>

namespace trevik {

CasingEmitter casingEmitter;
std::uint32_t lastEmittedShot = 0;

namespace {

constexpr float modelUnitsPerWorldUnit = 15.384616f;  // 1 / casingWorldScale
constexpr float casingFall = 1.18f;                   // world units per second squared, along world -z
constexpr float nearestViewDepth = 0.4f;              // model units: nearer casings are inside the eye
constexpr float farthestViewDepth = 76.0f;

// A vector given along the camera's axes, in world space.
Vec3 alongCamera(const CasingCamera& camera, float right, float up, float forward) {
    return camera.right * right + camera.up * up + camera.forward * forward;
}

// A world vector expressed along the camera's axes.
Vec3 inViewAxes(const CasingCamera& camera, Vec3 world) {
    return {dot(world, camera.right), dot(world, camera.up), dot(world, camera.forward)};
}

Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

}  // namespace

void CasingEmitter::emit(const CasingCamera& camera, Vec3 localPoint, std::uint64_t nowMs, std::uint32_t seed,
                         bool downward) {
    // Seven speed variants and nine start angles, so successive casings do not fly as one.
    const float variant = static_cast<float>(seed % 7u) * 0.12f;
    // Model units per second along the camera axes: the P90 and M240G drop the case under the
    // weapon; every other weapon throws it out to the right and up, slightly backwards.
    const Vec3 speed = downward ? Vec3{variant, -5.2f - variant, -0.9f} : Vec3{2.0f * variant + 9.2f,
                                                                              2.5f * variant + 6.0f, -1.8f};
    EjectedCasing& slot = slots[nextSlot % casingSlotCount];
    slot.position = camera.position + alongCamera(camera, localPoint.x, localPoint.y, localPoint.z) * casingWorldScale;
    slot.velocity = alongCamera(camera, speed.x, speed.y, speed.z) * casingWorldScale;
    slot.startMs = nowMs;
    slot.spin = static_cast<float>(seed % 9u) * 0.9f;
    nextSlot = (nextSlot + 1) % casingSlotCount;
}

void CasingEmitter::poses(const CasingCamera& camera, std::uint64_t nowMs, std::vector<CasingPose>& out) const {
    out.clear();
    for (const EjectedCasing& casing : slots) {
        if (casing.startMs == 0 || casing.startMs > nowMs || nowMs - casing.startMs > casingLifeMs) continue;
        const float t = static_cast<float>(nowMs - casing.startMs) * 0.001f;
        // The fall is along the world's z axis whatever the camera's pitch: the case drops to the
        // ground, not to the bottom of the screen.
        const Vec3 world = casing.position + casing.velocity * t + Vec3{0.0f, 0.0f, -casingFall * t * t};
        const Vec3 view = inViewAxes(camera, world - camera.position) * modelUnitsPerWorldUnit;
        if (!(view.z > nearestViewDepth && view.z < farthestViewDepth)) continue;
        // Tumbling about two axes at 19 and 16.5 radians per second.
        const float a1 = casing.spin + 19.0f * t;
        const float a2 = 0.6f * casing.spin + 0.5f + 16.5f * t;
        const Vec3 a{std::cos(a1) * std::cos(a2), std::sin(a1) * std::cos(a2), std::sin(a2)};
        const Vec3 b{-std::sin(a1), std::cos(a1), 0.0f};
        const Vec3 c = cross(a, b);
        out.push_back({view, inViewAxes(camera, a), inViewAxes(camera, b), inViewAxes(camera, c)});
    }
}

}  // namespace trevik
