#pragma once
// One weapon viewmodel (arms, hands and weapon) from a LithTech ABC version 108 file: skeleton,
// skinned pieces, animations, the muzzle and casing sockets, the bones the plug-in turns itself and,
// for the M4A1, the records that fit the hands to the weapon.
//
// Loading reads "Header" (int32 version 108, skip 8, uint32 bone count 1..256), "Nodes", "Pieces",
// "Animation" (animation.h) and the optional "Sockets"; every read is bounds-checked against its
// section and a failure throws std::runtime_error with one fixed message.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "lithtech/animation.h"
#include "lithtech/math.h"
#include "lithtech/sections.h"

namespace trevik {

struct SkeletonNode {
    std::string name;
    std::int32_t parent = -1;      // index of the parent node, always below this node's own; -1 for a root
    std::array<Vec3, 3> bindAxes;  // columns 0..2 of the bind matrix's rotation, model space; the
                                   // matrix's translation is not kept
};

// One bone's share of a vertex.
struct VertexInfluence {
    std::uint32_t bone;  // node index, below the node count
    float weight;
    Vec3 offset;  // as stored; already carries the weight (skinning does not scale it)
    Vec3 normal;  // the vertex normal in the bone's bind frame, times the weight
};

struct ModelVertex {
    std::array<VertexInfluence, 4> influences;
    std::uint32_t influenceCount;  // 1..4: how many of `influences` are used
    Vec3 position;                 // model-space position as stored (the rigid readers use it)
};

// Three consecutive corners form a triangle.
struct TriangleCorner {
    float u;
    float v;
    std::uint16_t vertex;  // index into the piece's vertices, below their count
};

// The vertices of a piece regrouped for skinning, beside the file's records: blocks of 8 vertices
// with the same influence count, each influence's fields in arrays of 8, so that skinPiece deforms
// 4 or 8 vertices at once. Made by prepareSkinning (skinning.h), which the loader calls.
struct SkinningSlot {
    // Left uninitialised: every slot is written whole as it is made, and zeroing megabytes of them
    // first would cost the loader as much again.
    SkinningSlot() {}
    std::uint32_t boneOffset[8];  // the influence's bone times sizeof(Transform): its pose entry's byte offset
    float weight[8];
    float offset[3][8];  // x, y, z
    float normal[3][8];
};

struct SkinningBlock {
    std::uint32_t influenceCount;  // 1..4: the slots firstSlot .. firstSlot + influenceCount - 1
    std::uint32_t firstSlot;
    std::uint32_t laneCount;  // vertices in the block, 1..8; the lanes after them repeat lane 0
    std::uint32_t vertex[8];  // the lanes' indices in the piece's vertices
};

struct SkinningLayout {
    std::size_t vertexCount = 0;  // the piece's vertex count when made; skinPiece uses the layout
                                  // only while it still matches, and the records otherwise
    std::vector<SkinningBlock> blocks;
    std::vector<SkinningSlot> slots;
};

struct ModelPiece {
    std::string name;
    std::uint16_t texture = 0;            // 0 the weapon texture, 1 the hands texture
    std::vector<ModelVertex> vertices;    // at most 65535
    std::vector<TriangleCorner> corners;  // 3 per triangle, at most 65000 triangles
    SkinningLayout skinning;              // `vertices` regrouped; changing them needs a new one
};

// How the M4A1's hands are kept on the weapon (LithTechModel::fitHands).
struct HandFit {
    std::uint32_t wristBone = 0;
    std::uint32_t subtreeEnd = 0;  // first node index after the wrist's subtree
    Vec3 restOffset{0, 0, 0};      // the wrist in the weapon bone's space in "idle0" at time 0
    Vec3 pivot{0, 0, 0};           // centre of the hand's turn, weapon bone space
    Vec3 axis{0, 0, 0};            // axis of the turn, weapon bone space
    float maxAngle = 0;            // radians, reached while the wrist is near its rest position
};

// The section readers shared by the viewmodel and the single-joint models.
// "Nodes": skip 4, then per node: name, uint16 index (its position), skip 5, 16 floats (bind matrix
// row by row), uint32 child count; depth first, nothing after the last node.
std::vector<SkeletonNode> readNodes(SectionView section, std::uint32_t boneCount);
// "Pieces": skip 4, uint32 count (1..64, exactly 1 when singlePiece), then the pieces; unless
// singlePiece, nothing may follow the last one. `skipAfterTexture` is 20 for version 108 files and
// 16 for version 106. Pieces named "laser" or starting with "cHand" or "dHand" are dropped, as are
// "silencer" and "scope0" unless kept.
std::vector<ModelPiece> readPieces(SectionView section, const std::vector<SkeletonNode>& nodes,
                                   std::uint32_t skipAfterTexture, bool keepSilencer, bool singlePiece, bool keepScope);

struct LithTechModel {
    // An attachment point: an offset from a node, in the node's space.
    struct Socket {
        std::uint32_t node = 0xFFFFFFFF;  // node index; 0xFFFFFFFF (or any value not below the node
                                          // count) means the model has no such socket
        Vec3 position{0, 0, 0};
        Quat rotation{0, 0, 0, 1};
    };

    std::vector<SkeletonNode> nodes;
    std::vector<ModelPiece> pieces;  // the kept pieces, in file order
    std::vector<Animation> animations;
    bool fitsHands = false;          // the skeleton holds "j_M4": `hands` is set and fitHands acts
    Vec3 selectorAxis{0, 0, 1};      // in the selector bone's own space
    std::uint32_t selectorBone = 0;  // the fire-selector bone; the node count when there is none
    std::uint32_t weaponBone = 0;    // the weapon's root bone
    Socket muzzleSocket;             // "barrel_tip" ("barrel_tip2" on the P14)
    Socket caseSocket;               // "case_eject" (on the P90 a default on the weapon bone)
    std::array<HandFit, 2> hands;    // left, right; M4A1 only

    // Loads a viewmodel file (at most 16 MiB). On success every member is replaced; on a throw this
    // object is left exactly as it was.
    void load(const std::filesystem::path& path);
    // The same from a file image already in memory.
    void loadFromMemory(const std::vector<std::uint8_t>& file);

    // Index of the first node with exactly this name; throws "The viewmodel skeleton is missing a
    // bone" when there is none. A linear search, for loading.
    std::uint32_t boneIndex(std::string_view name) const;
    bool hasBone(std::string_view name) const;

    // The first animation with exactly this name; throws "M4A1 animation is missing: " + name.
    const Animation& animation(std::string_view name) const;
    // Its last key time in milliseconds; throws like animation().
    std::uint32_t duration(std::string_view name) const;
    // Samples the animation at `timeMs` (clamped to its keys, no looping), turns the selector bone
    // by `selectorDegrees` about `selectorAxis`, and writes the model-space pose to `out`, resized to
    // the node count (no allocation once it has that size). Throws like animation(), or "Invalid
    // model quaternion" for a degenerate interpolation.
    void pose(std::string_view name, float timeMs, float selectorDegrees, std::vector<Transform>& out) const;

    // Turns the M4A1's hands onto the weapon in place (skinning.cpp). Does nothing unless
    // `fitsHands`, or when `pose` has fewer entries than the skeleton has nodes.
    void fitHands(std::vector<Transform>& pose) const;
    // The socket's model-space transform in `pose`. False, with `out` untouched, when the socket's
    // node is not an index of `pose` (this covers a missing socket).
    static bool socketTransform(const Socket& socket, const std::vector<Transform>& pose, Transform& out);
    bool muzzleTransform(const std::vector<Transform>& pose, Transform& out) const {
        return socketTransform(muzzleSocket, pose, out);
    }
    bool caseTransform(const std::vector<Transform>& pose, Transform& out) const {
        return socketTransform(caseSocket, pose, out);
    }
};

}  // namespace trevik
