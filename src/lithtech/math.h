#pragma once
// Positions, directions, bone rotations and rigid transforms, in single precision. Plain values:
// nothing allocates, nothing holds state; only quaternion normalisation can fail.

namespace trevik {

struct Vec3 {
    float x;
    float y;
    float z;
};

// A rotation; `w` is the scalar part and comes last, as in the LithTech files. Identity (0, 0, 0, 1).
struct Quat {
    float x;
    float y;
    float z;
    float w;
};

// A rigid transform mapping p to quatRotate(rotation, p) + translation. Pose entries, animation
// keys, socket offsets and socket results all use it.
struct Transform {
    Vec3 translation;
    Quat rotation;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 v, float s) { return {v.x * s, v.y * s, v.z * s}; }
inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The unit vector along v, or (0, 0, 0) when its length is at most 1e-5 or not a number.
Vec3 normalized(Vec3 v);

// The Hamilton product: rotates by b first, then by a. Composition is written parent first.
inline Quat quatMultiply(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// v rotated by q (q v q^-1 for a unit q): t = 2 (u x v), v + w t + u x t.
inline Vec3 quatRotate(Quat q, Vec3 v) {
    const Vec3 t{2.0f * (q.y * v.z - q.z * v.y), 2.0f * (q.z * v.x - q.x * v.z), 2.0f * (q.x * v.y - q.y * v.x)};
    return {v.x + q.w * t.x + (q.y * t.z - q.z * t.y), v.y + q.w * t.y + (q.z * t.x - q.x * t.z),
            v.z + q.w * t.z + (q.x * t.y - q.y * t.x)};
}

// The unit quaternion along q; throws std::runtime_error("Invalid model quaternion") when its
// length is not finite or at most 1e-5.
Quat quatNormalized(Quat q);

inline Vec3 transformPoint(const Transform& t, Vec3 p) { return quatRotate(t.rotation, p) + t.translation; }

}  // namespace trevik
