#include "lithtech/skinning.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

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
        qx = _mm_loadu_ps(&pose[bone[0]].rotation.x);
        qy = _mm_loadu_ps(&pose[bone[1]].rotation.x);
        qz = _mm_loadu_ps(&pose[bone[2]].rotation.x);
        qw = _mm_loadu_ps(&pose[bone[3]].rotation.x);
        _MM_TRANSPOSE4_PS(qx, qy, qz, qw);
        tx = _mm_loadu_ps(&pose[bone[0]].translation.x);
        ty = _mm_loadu_ps(&pose[bone[1]].translation.x);
        tz = _mm_loadu_ps(&pose[bone[2]].translation.x);
        F unused = _mm_loadu_ps(&pose[bone[3]].translation.x);
        _MM_TRANSPOSE4_PS(tx, ty, tz, unused);
    }

    // Position and normal.x as one 16-byte store, normal.y and z as one 8-byte store, per lane.
    static void scatter(SkinnedVertex* out, const std::uint32_t* vertex, std::size_t lanes, F px, F py, F pz, F nx,
                        F ny, F nz) {
        _MM_TRANSPOSE4_PS(px, py, pz, nx);
        const F rows[4] = {px, py, pz, nx};
        const F yz[2] = {_mm_unpacklo_ps(ny, nz), _mm_unpackhi_ps(ny, nz)};
        for (std::size_t j = 0; j < lanes; ++j) {
            SkinnedVertex& target = out[vertex[j]];
            _mm_storeu_ps(&target.position.x, rows[j]);
            if (j % 2 == 0)
                _mm_storel_pi(reinterpret_cast<__m64*>(&target.normal.y), yz[j / 2]);
            else
                _mm_storeh_pi(reinterpret_cast<__m64*>(&target.normal.y), yz[j / 2]);
        }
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

void prepareSkinning(ModelPiece& piece) {
    SkinningLayout layout;
    layout.vertexCount = piece.vertices.size();
    for (const ModelVertex& vertex : piece.vertices)
        if (vertex.influenceCount < 1 || vertex.influenceCount > 4) {
            piece.skinning = SkinningLayout{};
            return;
        }
    // Vertices of each influence count in file order, 8 to a block; a short last block repeats its
    // first vertex in the spare lanes, computed and never stored.
    for (std::uint32_t count = 1; count <= 4; ++count) {
        SkinningBlock* block = nullptr;
        for (std::size_t v = 0; v < piece.vertices.size(); ++v) {
            const ModelVertex& vertex = piece.vertices[v];
            if (vertex.influenceCount != count) continue;
            if (block == nullptr || block->laneCount == 8) {
                layout.blocks.push_back({count, static_cast<std::uint32_t>(layout.slots.size()), 0, {}});
                block = &layout.blocks.back();
                layout.slots.resize(layout.slots.size() + count);
            }
            const std::uint32_t lane = block->laneCount++;
            block->vertex[lane] = static_cast<std::uint32_t>(v);
            for (std::uint32_t k = 0; k < count; ++k) {
                const VertexInfluence& influence = vertex.influences[k];
                SkinningSlot& slot = layout.slots[block->firstSlot + k];
                slot.bone[lane] = influence.bone;
                slot.weight[lane] = influence.weight;
                slot.offset[0][lane] = influence.offset.x;
                slot.offset[1][lane] = influence.offset.y;
                slot.offset[2][lane] = influence.offset.z;
                slot.normal[0][lane] = influence.normal.x;
                slot.normal[1][lane] = influence.normal.y;
                slot.normal[2][lane] = influence.normal.z;
            }
        }
    }
    for (SkinningBlock& block : layout.blocks) {
        for (std::uint32_t lane = block.laneCount; lane < 8; ++lane) {
            block.vertex[lane] = block.vertex[0];
            for (std::uint32_t k = 0; k < block.influenceCount; ++k) {
                SkinningSlot& slot = layout.slots[block.firstSlot + k];
                slot.bone[lane] = slot.bone[0];
                slot.weight[lane] = slot.weight[0];
                for (int c = 0; c < 3; ++c) {
                    slot.offset[c][lane] = slot.offset[c][0];
                    slot.normal[c][lane] = slot.normal[c][0];
                }
            }
        }
    }
    piece.skinning = std::move(layout);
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
