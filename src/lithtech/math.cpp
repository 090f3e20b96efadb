/*
 * Scales vectors and quaternions to unit length; a vector too short to give a direction becomes
 * zero, whereas a quaternion that short throws.
 */
#include "lithtech/math.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace trevik {

Vec3 normalized(Vec3 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Written so that a NaN length fails the test too.
    if (!(length > 1e-5f)) return {0.0f, 0.0f, 0.0f};
    const float r = 1.0f / length;
    return {v.x * r, v.y * r, v.z * r};
}

Quat quatNormalized(Quat q) {
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // A NaN length fails the first comparison and an infinite one exceeds the float maximum, so
    // both throw.
    if (!(std::fabs(length) <= std::numeric_limits<float>::max()) || !(length > 1e-5f))
        throw std::runtime_error("Invalid model quaternion");
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

}  // namespace trevik
