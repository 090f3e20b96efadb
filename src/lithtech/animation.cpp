#include "lithtech/animation.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "lithtech/model.h"
#include "lithtech/sse_transform.h"

namespace trevik {
namespace {

// Bytes of one node's track per key: translation, rotation, 8 skipped.
constexpr std::uint32_t keyRecordSize = 36;

float dot4(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

// Component-wise a + (b - a) t, renormalised; b is taken the shorter way round.
Quat interpolate(Quat a, Quat b, float t) {
    if (dot4(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
    return quatNormalized({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
}

// Key times, and the check that they never go back.
void readKeyTimes(SectionCursor& cursor, std::uint32_t keyCount, std::vector<std::uint32_t>& times) {
    times.reserve(std::min(keyCount, cursor.remaining() / 6));
    for (std::uint32_t k = 0; k < keyCount; ++k) {
        times.push_back(cursor.u32());
        cursor.skip(cursor.u16());
    }
    for (std::size_t k = 1; k < times.size(); ++k)
        if (times[k] < times[k - 1]) throw std::runtime_error("LithTech animation times are out of order");
}

// Four consecutive keys of one node's track, from `at` (records of keyRecordSize bytes), into
// `frames` every `stride` entries: the translation as stored, the rotation divided by its length
// as quatNormalized does it, lane by lane in its order. False, with nothing written, when one
// rotation is one quatNormalized refuses (the caller then goes key by key, to throw at it).
bool readFourKeys(const std::uint8_t* at, Transform* frames, std::size_t stride) {
    __m128 x = _mm_loadu_ps(reinterpret_cast<const float*>(at + 12));
    __m128 y = _mm_loadu_ps(reinterpret_cast<const float*>(at + 12 + keyRecordSize));
    __m128 z = _mm_loadu_ps(reinterpret_cast<const float*>(at + 12 + 2 * keyRecordSize));
    __m128 w = _mm_loadu_ps(reinterpret_cast<const float*>(at + 12 + 3 * keyRecordSize));
    transpose(x, y, z, w);
    const __m128 length = _mm_sqrt_ps(_mm_add_ps(
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z)), _mm_mul_ps(w, w)));
    // A square root is never below -0, so the absolute value quatNormalized takes changes nothing.
    const __m128 valid =
        _mm_and_ps(_mm_cmple_ps(length, _mm_set1_ps(FLT_MAX)), _mm_cmpgt_ps(length, _mm_set1_ps(1e-5f)));
    if (_mm_movemask_ps(valid) != 0xF) return false;
    x = _mm_div_ps(x, length);
    y = _mm_div_ps(y, length);
    z = _mm_div_ps(z, length);
    w = _mm_div_ps(w, length);
    transpose(x, y, z, w);
    const __m128 rotations[4] = {x, y, z, w};
    for (std::size_t k = 0; k < 4; ++k, at += keyRecordSize)
        // The first 16 bytes carry the translation and the stored rotation's x, which the
        // rotation's store then replaces.
        storeTransform(frames[k * stride], _mm_loadu_ps(reinterpret_cast<const float*>(at)), rotations[k]);
    return true;
}

// The per-node tracks, stored node after node in the file and key-major in memory.
void readTracks(SectionCursor& cursor, std::uint32_t nodeCount, Animation& animation) {
    const std::uint32_t keyCount = static_cast<std::uint32_t>(animation.keyTimes.size());
    // Frames are sized only when the section holds all tracks; a file that claims more than it has
    // is still read through (for its first error) but into scratch, so it cannot make us allocate
    // far more than it is long.
    const std::uint64_t needed = std::uint64_t{nodeCount} * (4 + std::uint64_t{keyCount} * keyRecordSize);
    const bool complete = cursor.remaining() >= needed;
    if (complete) animation.frames.resize(std::size_t{keyCount} * nodeCount);
    if (complete) {
        // Every track is there: one checked span per node.
        const std::uint32_t trackSize = 4 + keyCount * keyRecordSize;
        for (std::uint32_t n = 0; n < nodeCount; ++n) {
            const std::uint8_t* at = cursor.take(trackSize);
            if (static_cast<std::int32_t>(loadU32(at)) != -1)
                throw std::runtime_error("Unsupported LithTech animation track");
            at += 4;
            std::uint32_t k = 0;
            for (; k + 4 <= keyCount; k += 4, at += 4 * keyRecordSize)
                if (!readFourKeys(at, &animation.frames[std::size_t{k} * nodeCount + n], nodeCount)) break;
            for (; k < keyCount; ++k, at += keyRecordSize) {
                Transform& frame = animation.frames[std::size_t{k} * nodeCount + n];
                frame.translation = loadVec3(at);
                frame.rotation = quatNormalized(loadQuat(at + 12));
            }
        }
        return;
    }
    Transform scratch{};
    for (std::uint32_t n = 0; n < nodeCount; ++n) {
        if (cursor.i32() != -1) throw std::runtime_error("Unsupported LithTech animation track");
        for (std::uint32_t k = 0; k < keyCount; ++k) {
            scratch.translation = cursor.vec3();
            scratch.rotation = quatNormalized(cursor.quat());
            cursor.skip(8);
        }
    }
}

}  // namespace

std::vector<Animation> readAnimations(SectionView section, std::uint32_t nodeCount) {
    SectionCursor cursor(section);
    const std::uint32_t count = cursor.u32();
    if (count < 1 || count > 128) throw std::runtime_error("Invalid LithTech animation count");
    std::vector<Animation> animations;
    for (std::uint32_t i = 0; i < count; ++i) {
        Animation animation;
        cursor.skip(12);
        animation.name = cursor.string();
        cursor.skip(8);
        const std::uint32_t keyCount = cursor.u32();
        if (keyCount < 1 || keyCount > 2000) throw std::runtime_error("Invalid LithTech animation length");
        readKeyTimes(cursor, keyCount, animation.keyTimes);
        readTracks(cursor, nodeCount, animation);
        animations.push_back(std::move(animation));
    }
    if (!cursor.atEnd()) throw std::runtime_error("Unexpected trailing animation data");
    return animations;
}

const Animation& LithTechModel::animation(std::string_view name) const {
    // std::string == string_view compares the lengths before any byte.
    for (const Animation& candidate : animations)
        if (candidate.name == name) return candidate;
    throw std::runtime_error("M4A1 animation is missing: " + std::string(name));
}

std::uint32_t LithTechModel::duration(std::string_view name) const { return animation(name).keyTimes.back(); }

namespace {

// The bracketing keys of a time and the fraction between them. Times outside the keys give the
// first or the last key; there is no looping.
struct KeyPair {
    std::size_t prev;
    std::size_t next;
    float alpha;
};

KeyPair keysAround(const Animation& sampled, float timeMs) {
    const std::size_t keyCount = sampled.keyTimes.size();
    const auto after = std::upper_bound(sampled.keyTimes.begin(), sampled.keyTimes.end(), timeMs,
                                        [](float time, std::uint32_t key) { return time < static_cast<float>(key); });
    const std::size_t next = std::min(static_cast<std::size_t>(after - sampled.keyTimes.begin()), keyCount - 1);
    const std::size_t prev = next > 0 ? next - 1 : 0;
    const std::uint32_t prevTime = sampled.keyTimes[prev];
    const std::uint32_t nextTime = sampled.keyTimes[next];
    float alpha = 0.0f;
    if (prevTime < nextTime)
        alpha =
            std::clamp((timeMs - static_cast<float>(prevTime)) / static_cast<float>(nextTime - prevTime), 0.0f, 1.0f);
    return {prev, next, alpha};
}

// Bone by bone, as the operations are defined: interpolate, turn the selector, compose onto the
// parent. For skeletons beyond the vector form's scratch, and to throw exactly where a degenerate
// interpolation stops it.
void poseBoneByBone(const std::vector<SkeletonNode>& nodes, const Transform* from, const Transform* to, float alpha,
                    std::size_t selectorBone, Quat selectorTurn, std::vector<Transform>& out) {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Transform& a = from[i];
        const Transform& b = to[i];
        const Vec3 translation = a.translation + (b.translation - a.translation) * alpha;
        Quat rotation = interpolate(a.rotation, b.rotation, alpha);
        if (i == selectorBone) rotation = quatMultiply(rotation, selectorTurn);
        // A parent's index is always smaller, so its model-space transform is already final.
        const std::int32_t parent = nodes[i].parent;
        if (parent < 0) {
            out[i] = {translation, rotation};
        } else {
            const Transform& p = out[static_cast<std::size_t>(parent)];
            out[i] = {p.translation + quatRotate(p.rotation, translation), quatMultiply(p.rotation, rotation)};
        }
    }
}

// One bone in SSE registers: translation (x, y, z, 0), rotation (x, y, z, w).
struct alignas(16) BoneLanes {
    __m128 translation;
    __m128 rotation;
};

// The most bones the vector form poses (the loader's limit); its scratch lives on the stack.
constexpr std::size_t maxVectorBones = 256;

// Four bones at a time into the scratch, relative to their parents; false when one would throw.
bool interpolateAll(const Transform* from, const Transform* to, std::size_t count, float alpha, BoneLanes* local) {
    const __m128 t = _mm_set1_ps(alpha);
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128 translations[4];
        __m128 rotations[4];
        if (!interpolateFour(from + i, to + i, t, translations, rotations)) return false;
        for (std::size_t k = 0; k < 4; ++k) local[i + k] = {translations[k], rotations[k]};
    }
    for (; i < count; ++i) {
        const Transform& a = from[i];
        const Transform& b = to[i];
        const Vec3 translation = a.translation + (b.translation - a.translation) * alpha;
        // What quatNormalized does, with its refusal as a result.
        Quat b2 = b.rotation;
        if (dot4(a.rotation, b2) < 0.0f) b2 = {-b2.x, -b2.y, -b2.z, -b2.w};
        const __m128 lerped = _mm_setr_ps(a.rotation.x + (b2.x - a.rotation.x) * alpha,
                                          a.rotation.y + (b2.y - a.rotation.y) * alpha,
                                          a.rotation.z + (b2.z - a.rotation.z) * alpha,
                                          a.rotation.w + (b2.w - a.rotation.w) * alpha);
        alignas(16) float q[4];
        _mm_store_ps(q, lerped);
        const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
        if (!(std::fabs(length) <= std::numeric_limits<float>::max()) || !(length > 1e-5f)) return false;
        local[i] = {_mm_setr_ps(translation.x, translation.y, translation.z, 0.0f),
                    _mm_div_ps(lerped, _mm_set1_ps(length))};
    }
    return true;
}

}  // namespace

void LithTechModel::pose(std::string_view name, float timeMs, float selectorDegrees,
                         std::vector<Transform>& out) const {
    const Animation& sampled = animation(name);
    const std::size_t nodeCount = nodes.size();
    const KeyPair keys = keysAround(sampled, timeMs);

    // The selector lever's turn about its own axis: half the angle, in radians.
    const float half = selectorDegrees * 3.14159265358979f / 360.0f;
    const float s = std::sin(half);
    const Quat selectorTurn{selectorAxis.x * s, selectorAxis.y * s, selectorAxis.z * s, std::cos(half)};

    out.resize(nodeCount);
    const Transform* from = sampled.frames.data() + keys.prev * nodeCount;
    const Transform* to = sampled.frames.data() + keys.next * nodeCount;

    // The interpolations do not depend on each other and go four at a time; the composition onto
    // the parents then runs down the skeleton in the scratch, so that a parent is read back from
    // an aligned register image rather than from the 28-byte record just stored.
    BoneLanes scratch[maxVectorBones];
    if (nodeCount > maxVectorBones || !interpolateAll(from, to, nodeCount, keys.alpha, scratch)) {
        poseBoneByBone(nodes, from, to, keys.alpha, selectorBone, selectorTurn, out);
        return;
    }
    const __m128 turn = quatLanes(selectorTurn);
    for (std::size_t i = 0; i < nodeCount; ++i) {
        BoneLanes& bone = scratch[i];
        if (i == selectorBone) bone.rotation = multiplySse(bone.rotation, turn);
        const std::int32_t parent = nodes[i].parent;
        if (parent >= 0) {
            const BoneLanes& p = scratch[static_cast<std::size_t>(parent)];
            bone.translation = _mm_add_ps(p.translation, rotateSse(p.rotation, bone.translation));
            bone.rotation = multiplySse(p.rotation, bone.rotation);
        }
        storeTransform(out[i], bone.translation, bone.rotation);
    }
}

void blendPose(const std::vector<Transform>& from, std::vector<Transform>& to, float t) {
    if (from.size() != to.size() || to.empty()) return;
    const std::size_t count = to.size();
    const __m128 lanesT = _mm_set1_ps(t);
    std::size_t i = 0;
    // Four bones at a time; a group where one would throw is done bone by bone below, which
    // writes the bones before it and throws where the scalar form throws.
    for (; i + 4 <= count; i += 4) {
        __m128 translations[4];
        __m128 rotations[4];
        if (!interpolateFour(from.data() + i, to.data() + i, lanesT, translations, rotations)) break;
        for (std::size_t k = 0; k < 4; ++k) storeTransform(to[i + k], translations[k], rotations[k]);
    }
    for (; i < count; ++i) {
        const Transform& a = from[i];
        Transform& b = to[i];
        b.translation = a.translation + (b.translation - a.translation) * t;
        b.rotation = interpolate(a.rotation, b.rotation, t);
    }
}

}  // namespace trevik
