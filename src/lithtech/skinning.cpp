#include "lithtech/skinning.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "lithtech/skinning_kernel.h"
#include "lithtech/vector_path.h"

namespace trevik {
namespace {

Quat conjugate(Quat q) { return {-q.x, -q.y, -q.z, q.w}; }

float length(Vec3 v) { return std::sqrt(dot(v, v)); }

// How much of a hand's turn applies: full within 0.2 units of the rest position, fading out
// linearly to nothing at 0.82 units.
float fitStrength(float distance) { return std::clamp((0.82f - distance) / 0.62f, 0.0f, 1.0f); }

}  // namespace

namespace {

// 4 vertices a register.
struct Sse2Lanes {
    using F = __m128;
    static constexpr std::size_t width = 4;
    static F set1(float v) { return _mm_set1_ps(v); }
    static F load(const float* at) { return _mm_loadu_ps(at); }
    static F add(F a, F b) { return _mm_add_ps(a, b); }
    static F sub(F a, F b) { return _mm_sub_ps(a, b); }
    static F mul(F a, F b) { return _mm_mul_ps(a, b); }
    static F div(F a, F b) { return _mm_div_ps(a, b); }
    static F sqrt(F a) { return _mm_sqrt_ps(a); }
    static F greaterMask(F a, F b) { return _mm_cmpgt_ps(a, b); }
    static F andMask(F a, F mask) { return _mm_and_ps(a, mask); }

    static void gatherBones(const Transform* pose, const std::uint32_t* bone, F& qx, F& qy, F& qz, F& qw, F& tx,
                            F& ty, F& tz) {
        qx = _mm_loadu_ps(&entry(pose, bone[0]).rotation.x);
        qy = _mm_loadu_ps(&entry(pose, bone[1]).rotation.x);
        qz = _mm_loadu_ps(&entry(pose, bone[2]).rotation.x);
        qw = _mm_loadu_ps(&entry(pose, bone[3]).rotation.x);
        _MM_TRANSPOSE4_PS(qx, qy, qz, qw);
        tx = _mm_loadu_ps(&entry(pose, bone[0]).translation.x);
        ty = _mm_loadu_ps(&entry(pose, bone[1]).translation.x);
        tz = _mm_loadu_ps(&entry(pose, bone[2]).translation.x);
        F unused = _mm_loadu_ps(&entry(pose, bone[3]).translation.x);
        _MM_TRANSPOSE4_PS(tx, ty, tz, unused);
    }

    // Position and normal.x as one 16-byte store, normal.y and z (the low or high half of a pair)
    // as one 8-byte store.
    static void store(SkinnedVertex& target, F positionAndNormalX, F normalYZPair, bool high) {
        _mm_storeu_ps(&target.position.x, positionAndNormalX);
        if (high)
            _mm_storeh_pi(reinterpret_cast<__m64*>(&target.normal.y), normalYZPair);
        else
            _mm_storel_pi(reinterpret_cast<__m64*>(&target.normal.y), normalYZPair);
    }

    static void scatter(SkinnedVertex* out, const std::uint32_t* vertex, std::size_t lanes, F px, F py, F pz, F nx,
                        F ny, F nz) {
        _MM_TRANSPOSE4_PS(px, py, pz, nx);
        const F yz[2] = {_mm_unpacklo_ps(ny, nz), _mm_unpackhi_ps(ny, nz)};
        if (lanes == width) {
            // Every group but a piece's last few: the stores written out, so that the rows stay in
            // registers rather than going through an array indexed by lane.
            store(out[vertex[0]], px, yz[0], false);
            store(out[vertex[1]], py, yz[0], true);
            store(out[vertex[2]], pz, yz[1], false);
            store(out[vertex[3]], nx, yz[1], true);
            return;
        }
        const F rows[4] = {px, py, pz, nx};
        for (std::size_t j = 0; j < lanes; ++j) store(out[vertex[j]], rows[j], yz[j / 2], j % 2 != 0);
    }
};

// Vertex by vertex from the file's records, as the operation is defined.
void skinRecords(const ModelPiece& piece, const std::vector<Transform>& pose, SkinnedVertex* target) {
    for (const ModelVertex& vertex : piece.vertices) {
        // The stored offsets already carry their weights; the bone's translation does not.
        Vec3 position{0, 0, 0};
        Vec3 normal{0, 0, 0};
        for (std::uint32_t i = 0; i < vertex.influenceCount; ++i) {
            const VertexInfluence& influence = vertex.influences[i];
            const Transform& bone = pose[influence.bone];
            position = position + (quatRotate(bone.rotation, influence.offset) + bone.translation * influence.weight);
            normal = normal + quatRotate(bone.rotation, influence.normal);
        }
        target->position = position;
        target->normal = normalized(normal);
        ++target;
    }
}

}  // namespace

void skinPiece(const ModelPiece& piece, const std::vector<Transform>& pose, std::vector<SkinnedVertex>& out) {
    out.resize(piece.vertices.size());
    const SkinningLayout& layout = piece.skinning;
    if (layout.vertexCount != piece.vertices.size() || layout.blocks.empty()) {
        skinRecords(piece, pose, out.data());
    } else if (vectorPath() == VectorPath::avx2) {
        skinBlocksAvx2(layout.blocks.data(), layout.blocks.size(), layout.slots.data(), pose.data(), out.data());
    } else {
        SkinningLanes<Sse2Lanes>::skin(layout.blocks.data(), layout.blocks.size(), layout.slots.data(), pose.data(),
                                       out.data());
    }
}

SkinningLayoutBuilder::SkinningLayoutBuilder(std::size_t vertexCapacity) {
    // Room for full blocks of 4 influences and a short block of each count, and never more than a
    // block and 4 slots per vertex: one allocation each, where growing block by block would copy
    // a large piece's layout several times and make a small one's several allocations.
    layout_.blocks.reserve(std::min(vertexCapacity, vertexCapacity / 8 + 4));
    layout_.slots.reserve(std::min(vertexCapacity * 4, vertexCapacity / 8 * 4 + 10));
}

void SkinningLayoutBuilder::add(const ModelVertex& vertex, std::uint32_t index) {
    const std::uint32_t count = vertex.influenceCount;
    if (count < 1 || count > 4) {
        refused_ = true;
        return;
    }
    // All four, a fixed size the compiler copies in registers; the unused ones are never read.
    std::memcpy(stage(count), vertex.influences.data(), sizeof vertex.influences);
    addStaged(count, index);
}

void SkinningLayoutBuilder::addStaged(std::uint32_t count, std::uint32_t index) {
    open_[count][filled_[count]++] = index;
    if (filled_[count] == 8) {
        appendBlock(count, 8);
        filled_[count] = 0;
    }
}

SkinningLayout SkinningLayoutBuilder::finish(std::size_t vertexCount) {
    if (refused_) return SkinningLayout{};
    for (std::uint32_t count = 1; count <= 4; ++count)
        if (filled_[count] > 0) appendBlock(count, filled_[count]);
    layout_.vertexCount = vertexCount;
    // The streaming stores are ordered before anything that follows.
    _mm_sfence();
    return std::move(layout_);
}

namespace {

// One half of a slot's influence fields for 8 vertices: the 16 bytes at `field` (0: bone,
// weight, offset x, y; 4: offset z, normal x, y, z) of each lane's influence, turned by two 4 x 4
// transposes into 4 arrays of 8 and stored in address order, each 64-byte line whole before the
// next (so that streaming stores leave the write-combining buffers as complete lines).
template <bool stream>
void writeSlotHalf(const float* const lanes[8], std::size_t field, float* target) {
    __m128 a0 = _mm_loadu_ps(lanes[0] + field), a1 = _mm_loadu_ps(lanes[1] + field);
    __m128 a2 = _mm_loadu_ps(lanes[2] + field), a3 = _mm_loadu_ps(lanes[3] + field);
    __m128 b0 = _mm_loadu_ps(lanes[4] + field), b1 = _mm_loadu_ps(lanes[5] + field);
    __m128 b2 = _mm_loadu_ps(lanes[6] + field), b3 = _mm_loadu_ps(lanes[7] + field);
    _MM_TRANSPOSE4_PS(a0, a1, a2, a3);
    _MM_TRANSPOSE4_PS(b0, b1, b2, b3);
    if (field == 0) {
        // bone * 28 = bone * 32 - bone * 4, the pose entry's byte offset.
        const auto offsetOf = [](__m128 bones) {
            const __m128i bone = _mm_castps_si128(bones);
            return _mm_castsi128_ps(_mm_sub_epi32(_mm_slli_epi32(bone, 5), _mm_slli_epi32(bone, 2)));
        };
        a0 = offsetOf(a0);
        b0 = offsetOf(b0);
    }
    const __m128 rows[8] = {a0, b0, a1, b1, a2, b2, a3, b3};
    for (int r = 0; r < 8; ++r) {
        if constexpr (stream)
            _mm_stream_ps(target + 4 * r, rows[r]);
        else
            _mm_storeu_ps(target + 4 * r, rows[r]);
    }
}

template <bool stream>
void writeSlot(const float* const lanes[8], SkinningSlot& slot) {
    writeSlotHalf<stream>(lanes, 0, reinterpret_cast<float*>(slot.boneOffset));  // bone offset .. offset y
    writeSlotHalf<stream>(lanes, 4, slot.offset[2]);                              // offset z .. normal z
}

}  // namespace

// The block of the open vertices of `count` influences, its spare lanes repeating the first vertex
// (computed, never stored), from the influences staged as they came in.
void SkinningLayoutBuilder::appendBlock(std::uint32_t count, std::uint32_t laneCount) {
    SkinningBlock& block = layout_.blocks.emplace_back();
    block.influenceCount = count;
    block.firstSlot = static_cast<std::uint32_t>(layout_.slots.size());
    block.laneCount = laneCount;
    for (std::uint32_t lane = 0; lane < 8; ++lane) block.vertex[lane] = open_[count][lane < laneCount ? lane : 0];
    // Influence k of the 8 vertices, 32 bytes each (bone, weight, offset, normal), becomes slot k's
    // 8 arrays of 8.
    static_assert(sizeof(VertexInfluence) == 32 && offsetof(VertexInfluence, weight) == 4 &&
                  offsetof(VertexInfluence, offset) == 8 && offsetof(VertexInfluence, normal) == 20);
    static_assert(sizeof(SkinningSlot) == 256 && offsetof(SkinningSlot, weight) == 32 &&
                  offsetof(SkinningSlot, offset) == 64 && offsetof(SkinningSlot, normal) == 160);
    for (std::uint32_t k = 0; k < count; ++k) {
        const float* lanes[8];
        for (std::uint32_t lane = 0; lane < 8; ++lane)
            lanes[lane] = reinterpret_cast<const float*>(&staged_[count][lane < laneCount ? lane : 0][k]);
        SkinningSlot& slot = layout_.slots.emplace_back();
        // The layout is written once and not read again while loading: where the slot is aligned
        // for them, streaming stores send its megabytes to memory without reading them in first.
        // The Win32 heap aligns to 8 bytes only.
        if (reinterpret_cast<std::uintptr_t>(&slot) % 16 == 0)
            writeSlot<true>(lanes, slot);
        else
            writeSlot<false>(lanes, slot);
    }
}

void prepareSkinning(ModelPiece& piece) {
    SkinningLayoutBuilder builder(piece.vertices.size());
    for (std::size_t v = 0; v < piece.vertices.size(); ++v)
        builder.add(piece.vertices[v], static_cast<std::uint32_t>(v));
    piece.skinning = builder.finish(piece.vertices.size());
}

void LithTechModel::fitHands(std::vector<Transform>& pose) const {
    if (!fitsHands || pose.size() < nodes.size()) return;
    const Quat toWeapon = conjugate(pose[weaponBone].rotation);
    for (const HandFit& hand : hands) {
        // Where the wrist is now, seen from the weapon bone, against where "idle0" holds it.
        const Transform& weapon = pose[weaponBone];
        const Vec3 old = pose[hand.wristBone].translation;
        const Vec3 local = quatRotate(toWeapon, old - weapon.translation);
        const float s = fitStrength(length(local - hand.restOffset));
        if (s == 0.0f) continue;

        // Turn the wrist and everything below it about the hand's pivot (smoothstep of the strength).
        const float angle = s * s * (3.0f - 2.0f * s) * hand.maxAngle;
        const Vec3 axis = quatRotate(weapon.rotation, hand.axis) * std::sin(angle * 0.5f);
        const Quat turn{axis.x, axis.y, axis.z, std::cos(angle * 0.5f)};
        const Vec3 pivot = weapon.translation + quatRotate(weapon.rotation, hand.pivot);
        for (std::uint32_t j = hand.wristBone; j < hand.subtreeEnd; ++j) {
            pose[j].translation = pivot + quatRotate(turn, pose[j].translation - pivot);
            pose[j].rotation = quatMultiply(turn, pose[j].rotation);
        }

        // The forearm follows part of the way; a wrist at the root has none to move.
        const std::int32_t forearm = nodes[hand.wristBone].parent;
        if (forearm >= 0)
            pose[forearm].translation = pose[forearm].translation + (pose[hand.wristBone].translation - old) * 0.27f;
    }
}

bool LithTechModel::socketTransform(const Socket& socket, const std::vector<Transform>& pose, Transform& out) {
    if (socket.node >= pose.size()) return false;
    const Transform& bone = pose[socket.node];
    out.translation = bone.translation + quatRotate(bone.rotation, socket.position);
    out.rotation = quatMultiply(bone.rotation, socket.rotation);
    return true;
}

}  // namespace trevik
