#pragma once
// LithTech ABC model files for fixtures and the sample pack, written from a small description.
//
// The common case is a few lines:
//
//     AbcModel model;
//     model.nodes = skeleton({{"root", -1}, {"j_M4", 0}, {"j_safety", 1}});
//     model.pieces = {boxPiece("gun", 1)};
//     model.animations = {{.name = "idle0", .keyTimes = {0, 500}}};
//     model.sockets = std::vector<AbcSocket>{{.node = 1, .name = "barrel_tip", .position = {0, 0, 10}}};
//     writeAbc(dir / "M4.ABC", model);
//
// writes a version 108 viewmodel: "Header", "Nodes" (depth first, child counts derived from the
// parents), "Pieces", "Animation" (identity keys where no frames are given) and "Sockets", chained
// by next-section offsets, the last one -1. `version = 106` gives a muzzle-flash file (16 bytes after
// each piece's texture index instead of 20); rigidModel() and flashModel() build the single-joint
// models directly from triangles.
//
// Every count, index and length the reader checks has an override (a std::optional written instead
// of the true value), so a test can break exactly one thing. For layouts beyond that, take the
// section list from abcSections(), edit it (drop, duplicate, reorder a section, append bytes to its
// data, force its next offset) and chain it with sectionChain().

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "lithtech/math.h"

namespace trevik::test {

// 4x4 bind matrix, row by row; the reader keeps columns 0..2 of the upper-left 3x3.
using AbcMatrix = std::array<float, 16>;
inline constexpr AbcMatrix identityMatrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct AbcNode {
    std::string name{};
    std::uint32_t children = 0;  // child count as stored; nodes are listed depth first
    AbcMatrix matrix = identityMatrix;
    std::optional<std::uint16_t> index{};  // stored node index; its position in the list by default
};

// Nodes from (name, parent) pairs in depth-first order (every parent before its children, every
// subtree contiguous), with the child counts filled in. Throws std::invalid_argument otherwise.
struct AbcBone {
    std::string name{};
    std::int32_t parent = -1;
};
std::vector<AbcNode> skeleton(const std::vector<AbcBone>& bones);

struct AbcInfluence {
    std::uint32_t bone = 0;
    Vec3 offset{0, 0, 0};  // as stored: skinning adds quatRotate(bone rotation, offset) unweighted
    float weight = 1;
};

struct AbcVertex {
    std::vector<AbcInfluence> influences{AbcInfluence{}};  // one influence on node 0 by default
    Vec3 position{0, 0, 0};
    Vec3 normal{0, 0, 1};
    std::optional<std::uint16_t> influenceCount{};  // stored count; influences.size() by default. The
                                                    // influences written are always those listed.
};

struct AbcCorner {
    float u = 0;
    float v = 0;
    std::uint16_t vertex = 0;
};

struct AbcPiece {
    std::string name{};
    std::uint16_t texture = 0;         // 0 weapon texture, 1 hands texture
    std::vector<AbcCorner> corners{};  // three per triangle
    std::vector<AbcVertex> vertices{};
    std::optional<std::uint32_t> triangleCount{};  // stored; corners.size() / 3 by default (the corners
                                                   // written are always those listed)
    std::optional<std::uint32_t> vertexCount{};    // stored; vertices.size() by default
    std::optional<std::uint32_t> textureGap{};     // bytes after the texture index; by file version
};

struct AbcAnimation {
    std::string name{};
    std::vector<std::uint32_t> keyTimes{0};    // milliseconds
    std::vector<std::string> keyStrings{};     // per key, skipped by the reader; empty strings by default
    std::vector<Transform> frames{};           // key-major, keyTimes.size() x node count; missing
                                               // entries are written as identity transforms
    std::vector<std::int32_t> trackKinds{};    // per node; -1 where not given
    std::optional<std::uint32_t> keyCount{};   // stored; keyTimes.size() by default
    std::optional<std::uint32_t> nodeCount{};  // tracks written; the model's node count by default
};

struct AbcSocket {
    std::uint32_t node = 0;
    std::string name{};
    Quat rotation{0, 0, 0, 1};
    Vec3 position{0, 0, 0};
};

struct AbcModel {
    std::int32_t version = 108;                // 106 for a muzzle flash
    std::optional<std::uint32_t> boneCount{};  // stored in "Header"; nodes.size() by default
    std::vector<AbcNode> nodes{AbcNode{.name = "root"}};
    std::vector<AbcPiece> pieces{};
    std::optional<std::uint32_t> pieceCount{};        // stored; pieces.size() by default
    std::vector<AbcAnimation> animations{};           // "Animation" is written when this is non-empty
    std::optional<std::uint32_t> animationCount{};    // stored; setting it also forces the section
    std::optional<std::vector<AbcSocket>> sockets{};  // "Sockets" is written when present
    std::optional<std::uint32_t> socketCount{};       // stored; sockets->size() by default
};

// One section as it goes to disk: uint16 name length, name, uint32 next offset, data.
struct AbcSection {
    std::string name{};
    std::vector<std::uint8_t> data{};
    std::optional<std::uint32_t> next{};  // written instead of the true offset (-1 for the last)
};

// The sections of a description in file order: Header, Nodes, Pieces, [Animation], [Sockets].
std::vector<AbcSection> abcSections(const AbcModel& model);
// The section with that name (the first one); throws std::invalid_argument when there is none.
AbcSection& sectionNamed(std::vector<AbcSection>& sections, const std::string& name);
// The sections chained from file offset 0, each next offset pointing at the following header.
std::vector<std::uint8_t> sectionChain(const std::vector<AbcSection>& sections);

// The file image of a description, and writing it (creating directories).
std::vector<std::uint8_t> abcImage(const AbcModel& model);
void writeAbc(const std::filesystem::path& path, const AbcModel& model);
void writeAbcImage(const std::filesystem::path& path, const std::vector<std::uint8_t>& image);

// Building blocks for content.
// A closed box of 8 vertices and 12 triangles around `center`, bound to `bone` with weight 1.
AbcPiece boxPiece(std::string name, std::uint32_t bone, std::uint16_t texture = 0, Vec3 center = {0, 0, 0},
                  float halfSize = 1);

// One triangle corner of an unanimated model: position, normal, texture coordinates.
struct AbcRigidCorner {
    Vec3 position{0, 0, 0};
    Vec3 normal{0, 0, 1};
    float u = 0;
    float v = 0;
};
// A version 108 single-joint model (grenade, shell) with one piece holding these triangles
// (three corners each, every corner its own vertex).
AbcModel rigidModel(const std::vector<AbcRigidCorner>& corners, std::string pieceName = "mesh");
// A version 106 single-joint muzzle-flash model with one piece holding these triangles.
AbcModel flashModel(const std::vector<AbcRigidCorner>& corners, std::string pieceName = "flash");

}  // namespace trevik::test
