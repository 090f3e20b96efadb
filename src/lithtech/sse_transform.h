#pragma once
// SSE2 forms of the math.h operations, for the pose and skinning kernels. Each lane does exactly
// the scalar function's operations in its order (a - b written as a + (-b) only where IEEE makes
// the two the same), so results are the scalar code's to the bit.
//
// Everything here has internal linkage: the AVX2 files include it too, and a shared inline copy
// compiled for AVX2 must never be the one the linker keeps for SSE2 code.

#include <emmintrin.h>

#include <cfloat>

#include "lithtech/math.h"

namespace trevik {
namespace {

// Lanes (x, y, z, w) of a quaternion, or (x, y, z, 0) of a vector, as in memory.
inline __m128 quatLanes(const Quat& q) { return _mm_loadu_ps(&q.x); }
// The translation and, in lane 3, whatever follows it (a Transform's rotation.x).
inline __m128 vec3Lanes(const Vec3& v) { return _mm_loadu_ps(&v.x); }

template <int x, int y, int z, int w>
inline __m128 lanes(__m128 v) {
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(w, z, y, x));
}

inline __m128 negateLanes(__m128 v, __m128 signs) { return _mm_xor_ps(v, signs); }

// quatRotate: t = 2 (u x v), v + w t + u x t.
inline __m128 rotateSse(__m128 q, __m128 v) {
    const __m128 qYzx = lanes<1, 2, 0, 3>(q);
    const __m128 qZxy = lanes<2, 0, 1, 3>(q);
    const __m128 t = _mm_mul_ps(_mm_set1_ps(2.0f),
                                _mm_sub_ps(_mm_mul_ps(qYzx, lanes<2, 0, 1, 3>(v)), _mm_mul_ps(qZxy, lanes<1, 2, 0, 3>(v))));
    const __m128 w = lanes<3, 3, 3, 3>(q);
    return _mm_add_ps(_mm_add_ps(v, _mm_mul_ps(w, t)),
                      _mm_sub_ps(_mm_mul_ps(qYzx, lanes<2, 0, 1, 3>(t)), _mm_mul_ps(qZxy, lanes<1, 2, 0, 3>(t))));
}

// quatMultiply: per lane aw*b + ax*(bw, -bz, by, -bx) + ay*(bz, bw, -bx, -by) + az*(-by, bx, bw, -bz),
// summed left to right as the scalar form is.
inline __m128 multiplySse(__m128 a, __m128 b) {
    const __m128 t2 = _mm_mul_ps(lanes<0, 0, 0, 0>(a), lanes<3, 2, 1, 0>(b));
    const __m128 t3 = _mm_mul_ps(lanes<1, 1, 1, 1>(a), lanes<2, 3, 0, 1>(b));
    const __m128 t4 = _mm_mul_ps(lanes<2, 2, 2, 2>(a), lanes<1, 0, 3, 2>(b));
    const __m128 r = _mm_add_ps(_mm_mul_ps(lanes<3, 3, 3, 3>(a), b), negateLanes(t2, _mm_set_ps(-0.0f, 0.0f, -0.0f, 0.0f)));
    return _mm_add_ps(_mm_add_ps(r, negateLanes(t3, _mm_set_ps(-0.0f, -0.0f, 0.0f, 0.0f))),
                      negateLanes(t4, _mm_set_ps(-0.0f, 0.0f, 0.0f, -0.0f)));
}

inline void transpose(__m128& r0, __m128& r1, __m128& r2, __m128& r3) { _MM_TRANSPOSE4_PS(r0, r1, r2, r3); }

// Four bones at once, one per lane, each as blendPose and pose interpolate a bone: translation
// a + (b - a) t; rotation b taken the shorter way, a + (b - a) t, divided by its length. False,
// with nothing written, when any rotation's length is not finite or at most 1e-5 (where
// quatNormalized throws). `translations` get (x, y, z, 0) per bone.
inline bool interpolateFour(const Transform* a, const Transform* b, __m128 t, __m128 translations[4],
                            __m128 rotations[4]) {
    __m128 ax = quatLanes(a[0].rotation), ay = quatLanes(a[1].rotation), az = quatLanes(a[2].rotation),
           aw = quatLanes(a[3].rotation);
    __m128 bx = quatLanes(b[0].rotation), by = quatLanes(b[1].rotation), bz = quatLanes(b[2].rotation),
           bw = quatLanes(b[3].rotation);
    transpose(ax, ay, az, aw);
    transpose(bx, by, bz, bw);
    const __m128 dot = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(ax, bx), _mm_mul_ps(ay, by)), _mm_mul_ps(az, bz)),
                                  _mm_mul_ps(aw, bw));
    const __m128 flip = _mm_and_ps(_mm_cmplt_ps(dot, _mm_setzero_ps()), _mm_set1_ps(-0.0f));
    bx = _mm_xor_ps(bx, flip);
    by = _mm_xor_ps(by, flip);
    bz = _mm_xor_ps(bz, flip);
    bw = _mm_xor_ps(bw, flip);
    __m128 x = _mm_add_ps(ax, _mm_mul_ps(_mm_sub_ps(bx, ax), t));
    __m128 y = _mm_add_ps(ay, _mm_mul_ps(_mm_sub_ps(by, ay), t));
    __m128 z = _mm_add_ps(az, _mm_mul_ps(_mm_sub_ps(bz, az), t));
    __m128 w = _mm_add_ps(aw, _mm_mul_ps(_mm_sub_ps(bw, aw), t));
    const __m128 length = _mm_sqrt_ps(_mm_add_ps(
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z)), _mm_mul_ps(w, w)));
    const __m128 valid = _mm_and_ps(_mm_cmple_ps(length, _mm_set1_ps(FLT_MAX)), _mm_cmpgt_ps(length, _mm_set1_ps(1e-5f)));
    if (_mm_movemask_ps(valid) != 0xF) return false;
    x = _mm_div_ps(x, length);
    y = _mm_div_ps(y, length);
    z = _mm_div_ps(z, length);
    w = _mm_div_ps(w, length);
    transpose(x, y, z, w);
    rotations[0] = x;
    rotations[1] = y;
    rotations[2] = z;
    rotations[3] = w;

    __m128 tx = vec3Lanes(a[0].translation), ty = vec3Lanes(a[1].translation),
           tz = vec3Lanes(a[2].translation), unused = vec3Lanes(a[3].translation);
    __m128 ux = vec3Lanes(b[0].translation), uy = vec3Lanes(b[1].translation),
           uz = vec3Lanes(b[2].translation), unusedB = vec3Lanes(b[3].translation);
    transpose(tx, ty, tz, unused);
    transpose(ux, uy, uz, unusedB);
    __m128 px = _mm_add_ps(tx, _mm_mul_ps(_mm_sub_ps(ux, tx), t));
    __m128 py = _mm_add_ps(ty, _mm_mul_ps(_mm_sub_ps(uy, ty), t));
    __m128 pz = _mm_add_ps(tz, _mm_mul_ps(_mm_sub_ps(uz, tz), t));
    __m128 pw = _mm_setzero_ps();
    transpose(px, py, pz, pw);
    translations[0] = px;
    translations[1] = py;
    translations[2] = pz;
    translations[3] = pw;
    return true;
}

// Writes a bone's lanes into a 28-byte Transform: the translation's store also covers
// rotation.x, which the rotation's store then writes again, so the two must go in this order.
inline void storeTransform(Transform& out, __m128 translation, __m128 rotation) {
    _mm_storeu_ps(&out.translation.x, translation);
    _mm_storeu_ps(&out.rotation.x, rotation);
}

}  // namespace
}  // namespace trevik
