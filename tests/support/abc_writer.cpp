/*
 * Turns an AbcModel description into the bytes of an ABC file. Each function ending in "Data"
 * builds the payload of one section in its own buffer through the little-endian put helpers,
 * abcSections() collects those payloads, and sectionChain() adds the names and next offsets that
 * join them. Offsets are worked out only at that last step, so a caller can edit the section list
 * in between. An optional field replaces a derived value at the moment it is written; most change
 * just the stored number, while textureGap and an animation's nodeCount change how many bytes
 * follow.
 */
#include "support/abc_writer.h"

#include <cstring>
#include <stdexcept>
#include <utility>

#include "support/temp_dir.h"

namespace trevik::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Low byte first, so 0x1234 becomes 34 12. Bits above the low 16 are dropped, which lets putU32
// and putString pass 32-bit values.
void putU16(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void putU32(Bytes& out, std::uint32_t value) {
    putU16(out, value & 0xFFFF);
    putU16(out, value >> 16);
}

void putFloat(Bytes& out, float value) {
    std::uint32_t bits = 0;
    // Copies the bit pattern instead of converting the number: 1.0f is stored as 0x3F800000, bytes
    // 00 00 80 3F.
    std::memcpy(&bits, &value, sizeof bits);
    putU32(out, bits);
}

void putZeros(Bytes& out, std::size_t count) { out.insert(out.end(), count, 0); }

void putString(Bytes& out, const std::string& text) {
    // The prefix counts bytes and no terminator follows. It holds 16 bits, so text must stay
    // within 65535 bytes for the prefix to match.
    putU16(out, static_cast<std::uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

void putVec3(Bytes& out, Vec3 v) {
    putFloat(out, v.x);
    putFloat(out, v.y);
    putFloat(out, v.z);
}

void putQuat(Bytes& out, Quat q) {
    putFloat(out, q.x);
    putFloat(out, q.y);
    putFloat(out, q.z);
    putFloat(out, q.w);
}

Bytes headerData(const AbcModel& model) {
    Bytes out;
    putU32(out, static_cast<std::uint32_t>(model.version));
    // These bytes put the bone count at offset 12 of a 16-byte payload.
    putZeros(out, 8);
    putU32(out, model.boneCount.value_or(static_cast<std::uint32_t>(model.nodes.size())));
    return out;
}

Bytes nodesData(const AbcModel& model) {
    Bytes out;
    putZeros(out, 4);
    for (std::size_t k = 0; k < model.nodes.size(); ++k) {
        const AbcNode& node = model.nodes[k];
        putString(out, node.name);
        putU16(out, node.index.value_or(static_cast<std::uint16_t>(k)));
        putZeros(out, 5);
        // With 16 floats here, a node takes 77 bytes plus the length of its name.
        for (const float value : node.matrix) putFloat(out, value);
        putU32(out, node.children);
    }
    return out;
}

std::uint32_t textureGapOf(const AbcModel& model, const AbcPiece& piece) {
    // Tests for presence, not value, so an override of 0 writes no gap at all.
    if (piece.textureGap) return *piece.textureGap;
    return model.version == 106 ? 16 : 20;
}

void putPiece(Bytes& out, const AbcModel& model, const AbcPiece& piece) {
    putU16(out, piece.texture);
    putZeros(out, textureGapOf(model, piece));
    putString(out, piece.name);
    // Integer division: 7 listed corners store a count of 2, yet the loop below still writes all
    // 7.
    putU32(out, piece.triangleCount.value_or(static_cast<std::uint32_t>(piece.corners.size() / 3)));
    for (const AbcCorner& corner : piece.corners) {
        putFloat(out, corner.u);
        putFloat(out, corner.v);
        putU16(out, corner.vertex);
    }
    putU32(out, piece.vertexCount.value_or(static_cast<std::uint32_t>(piece.vertices.size())));
    for (const AbcVertex& vertex : piece.vertices) {
        putU16(out, vertex.influenceCount.value_or(static_cast<std::uint16_t>(vertex.influences.size())));
        putZeros(out, 2);
        for (const AbcInfluence& influence : vertex.influences) {
            // An influence takes 20 bytes, so a vertex with one influence takes 48 including its
            // count, padding, position and normal.
            putU32(out, influence.bone);
            putVec3(out, influence.offset);
            putFloat(out, influence.weight);
        }
        putVec3(out, vertex.position);
        putVec3(out, vertex.normal);
    }
}

Bytes piecesData(const AbcModel& model) {
    Bytes out;
    putZeros(out, 4);
    putU32(out, model.pieceCount.value_or(static_cast<std::uint32_t>(model.pieces.size())));
    for (const AbcPiece& piece : model.pieces) putPiece(out, model, piece);
    return out;
}

void putAnimation(Bytes& out, const AbcModel& model, const AbcAnimation& animation) {
    putZeros(out, 12);
    putString(out, animation.name);
    putZeros(out, 8);
    // The listed key times drive both loops below; a keyCount override alters only the stored
    // number.
    const std::size_t keys = animation.keyTimes.size();
    putU32(out, animation.keyCount.value_or(static_cast<std::uint32_t>(keys)));
    for (std::size_t k = 0; k < keys; ++k) {
        putU32(out, animation.keyTimes[k]);
        putString(out, k < animation.keyStrings.size() ? animation.keyStrings[k] : std::string());
    }
    // This count is not stored in the animation. It sets both how many tracks are written and the
    // stride used to look up frames, so an override also changes which frame each track receives.
    const std::size_t nodeCount = animation.nodeCount.value_or(static_cast<std::uint32_t>(model.nodes.size()));
    for (std::size_t n = 0; n < nodeCount; ++n) {
        // The -1 default goes out as 0xFFFFFFFF.
        putU32(out, static_cast<std::uint32_t>(n < animation.trackKinds.size() ? animation.trackKinds[n] : -1));
        for (std::size_t k = 0; k < keys; ++k) {
            // Frames are listed key by key but written node by node. With 3 nodes, key 1 of node 2
            // reads frames[5].
            const std::size_t at = k * nodeCount + n;
            const Transform frame =
                at < animation.frames.size() ? animation.frames[at] : Transform{{0, 0, 0}, {0, 0, 0, 1}};
            putVec3(out, frame.translation);
            putQuat(out, frame.rotation);
            putZeros(out, 8);
        }
    }
}

Bytes animationData(const AbcModel& model) {
    Bytes out;
    putU32(out, model.animationCount.value_or(static_cast<std::uint32_t>(model.animations.size())));
    for (const AbcAnimation& animation : model.animations) putAnimation(out, model, animation);
    return out;
}

Bytes socketsData(const AbcModel& model) {
    Bytes out;
    // Needs model.sockets to be set, even with a socketCount override, because the fallback size
    // is evaluated either way. abcSections() checks this before calling.
    putU32(out, model.socketCount.value_or(static_cast<std::uint32_t>(model.sockets->size())));
    for (const AbcSocket& socket : *model.sockets) {
        putU32(out, socket.node);
        putString(out, socket.name);
        putQuat(out, socket.rotation);
        putVec3(out, socket.position);
    }
    return out;
}

AbcPiece trianglePiece(const std::vector<AbcRigidCorner>& corners, std::string name) {
    AbcPiece piece{.name = std::move(name)};
    for (const AbcRigidCorner& corner : corners) {
        // Must run before the vertex is added: the size at this point is the index the new vertex
        // will get.
        piece.corners.push_back({corner.u, corner.v, static_cast<std::uint16_t>(piece.vertices.size())});
        piece.vertices.push_back({.influences = {{.bone = 0, .offset = corner.position, .weight = 1}},
                                  .position = corner.position,
                                  .normal = corner.normal});
    }
    return piece;
}

}  // namespace

std::vector<AbcNode> skeleton(const std::vector<AbcBone>& bones) {
    std::vector<AbcNode> nodes;
    // The subtree of the most recent node of each depth still open; a node must attach to one of
    // them, or the depth-first order would be broken.
    std::vector<std::size_t> open;
    for (std::size_t k = 0; k < bones.size(); ++k) {
        const AbcBone& bone = bones[k];
        // Any negative parent starts a new root and closes all earlier subtrees.
        if (bone.parent < 0) {
            open.clear();
        } else {
            while (!open.empty() && open.back() != static_cast<std::size_t>(bone.parent)) open.pop_back();
            // Parents -1, 0, 0, 1 fail at the last bone: bone 2 closed the subtree of bone 1, so 1
            // is no longer open. A bone naming itself or a later bone as parent fails the same
            // way.
            if (open.empty()) throw std::invalid_argument("skeleton: bones are not in depth-first order: " + bone.name);
            ++nodes[open.back()].children;
        }
        nodes.push_back({.name = bone.name});
        open.push_back(k);
    }
    return nodes;
}

std::vector<AbcSection> abcSections(const AbcModel& model) {
    std::vector<AbcSection> sections;
    sections.push_back({"Header", headerData(model), {}});
    sections.push_back({"Nodes", nodesData(model), {}});
    sections.push_back({"Pieces", piecesData(model), {}});
    // The override counts by being set, so an animationCount of 0 still writes the section.
    if (!model.animations.empty() || model.animationCount) sections.push_back({"Animation", animationData(model), {}});
    if (model.sockets) sections.push_back({"Sockets", socketsData(model), {}});
    return sections;
}

// The reference points into the caller's vector and is lost once that vector reallocates or the
// section is erased.
AbcSection& sectionNamed(std::vector<AbcSection>& sections, const std::string& name) {
    for (AbcSection& section : sections)
        if (section.name == name) return section;
    throw std::invalid_argument("sectionNamed: no section " + name);
}

std::vector<std::uint8_t> sectionChain(const std::vector<AbcSection>& sections) {
    Bytes out;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const AbcSection& section = sections[i];
        putString(out, section.name);
        // The name is already in the buffer, so what remains is the 4-byte offset field and the
        // data. For a leading "Header" with its 16 data bytes this gives 8 + 4 + 16 = 28.
        const std::size_t following = out.size() + 4 + section.data.size();
        const bool last = i + 1 == sections.size();
        putU32(out, section.next.value_or(last ? 0xFFFFFFFFu : static_cast<std::uint32_t>(following)));
        out.insert(out.end(), section.data.begin(), section.data.end());
    }
    return out;
}

std::vector<std::uint8_t> abcImage(const AbcModel& model) { return sectionChain(abcSections(model)); }

void writeAbcImage(const std::filesystem::path& path, const std::vector<std::uint8_t>& image) {
    writeFile(path, image.data(), image.size());
}

void writeAbc(const std::filesystem::path& path, const AbcModel& model) { writeAbcImage(path, abcImage(model)); }

AbcPiece boxPiece(std::string name, std::uint32_t bone, std::uint16_t texture, Vec3 center, float halfSize) {
    AbcPiece piece{.name = std::move(name), .texture = texture};
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i choose the sign of x, y and z: vertex 5 is (+, -, +). The face
        // table and the texture coordinates below rely on this numbering.
        const Vec3 corner{(i & 1) ? halfSize : -halfSize, (i & 2) ? halfSize : -halfSize,
                          (i & 4) ? halfSize : -halfSize};
        // The offset leaves out the center, which moves only the stored position. Normals point
        // diagonally outwards because three faces share each vertex.
        piece.vertices.push_back({.influences = {{.bone = bone, .offset = corner, .weight = 1}},
                                  .position = center + corner,
                                  .normal = normalized(corner)});
    }
    // Two triangles per face, each face given by its four corners in winding order.
    static constexpr std::uint16_t faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                                  {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& face : faces) {
        // Splits the face along its first and third corners: {0, 2, 3, 1} gives triangles 0, 2, 3
        // and 0, 3, 1.
        for (const std::uint16_t index : {face[0], face[1], face[2], face[0], face[2], face[3]}) {
            const float u = (index & 1) ? 1.0f : 0.0f;
            const float v = (index & 2) ? 1.0f : 0.0f;
            piece.corners.push_back({u, v, index});
        }
    }
    return piece;
}

AbcModel rigidModel(const std::vector<AbcRigidCorner>& corners, std::string pieceName) {
    AbcModel model;
    // The default node list stays, so the single root is the node 0 that each vertex is bound to.
    model.pieces = {trianglePiece(corners, std::move(pieceName))};
    return model;
}

AbcModel flashModel(const std::vector<AbcRigidCorner>& corners, std::string pieceName) {
    AbcModel model = rigidModel(corners, std::move(pieceName));
    // Setting the version afterwards is enough, since the texture gap is chosen only when the
    // piece is written.
    model.version = 106;
    return model;
}

}  // namespace trevik::test
