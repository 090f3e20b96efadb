#include "lithtech/skinning.h"

#include <algorithm>
#include <cmath>

namespace trevik {
namespace {

Quat conjugate(Quat q) { return {-q.x, -q.y, -q.z, q.w}; }

float length(Vec3 v) { return std::sqrt(dot(v, v)); }

// How much of a hand's turn applies: full within 0.2 units of the rest position, fading out
// linearly to nothing at 0.82 units.
float fitStrength(float distance) { return std::clamp((0.82f - distance) / 0.62f, 0.0f, 1.0f); }

}  // namespace

void skinPiece(const ModelPiece& piece, const std::vector<Transform>& pose, std::vector<SkinnedVertex>& out) {
    out.resize(piece.vertices.size());
    SkinnedVertex* target = out.data();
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
