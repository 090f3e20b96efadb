/*
 * Splits the viewmodel's transform in two: the sines and cosines are worked out once per frame, so
 * each point costs only multiplications and additions.
 */
#include "render/viewmodel_placement.h"

#include <cmath>

namespace trevik {

ViewmodelFrame viewmodelFrame(const ViewmodelSettings& settings, const ViewmodelWalk& walk) {
    constexpr float radiansPerDegree = 3.14159265358979323846f / 180.0f;
    const float yaw = (walk.yawDegrees + settings.yawDegrees) * radiansPerDegree;
    const float pitch = (walk.pitchDegrees + settings.pitchDegrees) * radiansPerDegree;
    const float roll = walk.rollDegrees * radiansPerDegree;
    return {std::cos(yaw),  std::sin(yaw),  std::cos(pitch), std::sin(pitch),
            std::cos(roll), std::sin(roll), settings.offset, walk.walkOffset};
}

Vec3 placeViewmodelPoint(const ViewmodelFrame& placement, Vec3 point) {
    const Vec3 p = point - viewmodelPivot;
    const ViewmodelFrame& a = placement;
    // At a yaw of 90 degrees a point one unit ahead of the pivot (p.z = 1) gives x1 = 1 and z1 =
    // 0, so positive yaw turns forward towards the right.
    const float x1 = p.x * a.cosYaw + p.z * a.sinYaw;
    const float z1 = p.z * a.cosYaw - p.x * a.sinYaw;
    const float y2 = p.y * a.cosPitch - z1 * a.sinPitch;
    const float z2 = p.y * a.sinPitch + z1 * a.cosPitch;
    const float x3 = x1 * a.cosRoll - y2 * a.sinRoll;
    const float y3 = x1 * a.sinRoll + y2 * a.cosRoll;
    return Vec3{x3, y3, z2} + viewmodelPivot + a.offset + a.walkOffset;
}

}  // namespace trevik
