/*
 * Turns an in-memory ABC model into a glTF file, and BGRA pixels into a PNG. The two model
 * exporters gather vertex, skin and animation arrays in one BufferBuilder, which hands back
 * accessor indices for the JSON to refer to, and then pass the JSON and the buffer to finish,
 * which packs them in the chosen layout. Geometry and transforms go through toGltfPoint and
 * toGltfRotation, so that meshes, bind pose and animation agree on the mirrored x axis and the
 * metre scale. The skinned export puts the model's nodes first in the node list, because joints,
 * sockets and animation channels use the model's own node numbers.
 */
#include "gltf_export.h"

#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>
#include <tuple>

#include <nlohmann/json.hpp>

#include "gltf.h"
#include "model_conversion.h"
#include "stb_libraries.h"

namespace trevik::pack {
namespace {

using nlohmann::json;

// Applies to positions and translations but not to normals or rotations: 100 model units become
// 6.5 m.
constexpr double metresPerUnit = 0.065;

// Binary data and the accessors that view it.
struct BufferBuilder {
    // The bytes behind each view. Offsets in the views point into it, so it may grow at the end
    // but must not be reordered.
    std::vector<std::uint8_t> data;
    // Grows in step with accessors, one view for each accessor, so both have the same index.
    json views = json::array();
    json accessors = json::array();

    // Appends one array and returns the index of its accessor. The start is padded to a multiple
    // of 4, since glTF wants accessor data aligned to its component size and vertex attributes to
    // 4 bytes: after 6 bytes, two zeros are added and the next array starts at 8. The padding
    // belongs to no view.
    std::size_t add(const void* bytes, std::size_t size, std::size_t count, int componentType, const char* type,
                    json extra = json::object()) {
        while (data.size() % 4 != 0) data.push_back(0);
        const std::size_t offset = data.size();
        data.insert(data.end(), static_cast<const std::uint8_t*>(bytes), static_cast<const std::uint8_t*>(bytes) + size);
        views.push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", size}});
        json accessor = {{"bufferView", views.size() - 1}, {"componentType", componentType}, {"count", count}, {"type", type}};
        // Merges optional keys such as min and max into the accessor; a key already there would be
        // overwritten.
        accessor.update(extra);
        accessors.push_back(accessor);
        return accessors.size() - 1;
    }
    // Stores values as 32-bit floats in groups of width. With bounds set, it also records the
    // smallest and largest value of each component, which glTF requires for POSITION and for
    // animation times. For width 3, the values 1, 5, 2, 3, 0, 4 give min 1, 0, 2 and max 3, 5, 4.
    // Empty input gets no bounds, as there is no first group to start from.
    std::size_t floats(const std::vector<float>& values, std::size_t width, const char* type, bool bounds = false) {
        json extra = json::object();
        if (bounds && !values.empty()) {
            std::vector<float> lo(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(width)), hi = lo;
            for (std::size_t i = 0; i < values.size(); ++i) {
                lo[i % width] = std::min(lo[i % width], values[i]);
                hi[i % width] = std::max(hi[i % width], values[i]);
            }
            extra = {{"min", lo}, {"max", hi}};
        }
        return add(values.data(), values.size() * 4, values.size() / width, 5126, type, extra);
    }
};

// Each 3 bytes become 4 characters of 6 bits; missing bytes at the end count as zero and their
// characters become '='. The single byte 0x4D gives n = 0x4D0000, so the indices are 19 and 16 and
// the result is "TQ==".
std::string base64(const std::vector<std::uint8_t>& data) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < data.size(); i += 3) {
        const std::uint32_t n = std::uint32_t{data[i]} << 16 | (i + 1 < data.size() ? std::uint32_t{data[i + 1]} << 8 : 0) |
                                (i + 2 < data.size() ? data[i + 2] : 0);
        out.push_back(alphabet[n >> 18 & 63]);
        out.push_back(alphabet[n >> 12 & 63]);
        out.push_back(i + 1 < data.size() ? alphabet[n >> 6 & 63] : '=');
        out.push_back(i + 2 < data.size() ? alphabet[n & 63] : '=');
    }
    return out;
}

// The embedded layout carries the buffer inside the JSON, the external one returns it in
// file.buffer for the caller to store under externalName, and the binary one leaves out the uri,
// which in a .glb means the data is in the binary chunk.
GltfFile finish(json root, const BufferBuilder& buffer, GltfLayout layout, const std::string& externalName) {
    root["asset"] = {{"version", "2.0"}, {"generator", "velmar-samplepack"}};
    root["bufferViews"] = buffer.views;
    root["accessors"] = buffer.accessors;
    GltfFile file;
    json b = {{"byteLength", buffer.data.size()}};
    if (layout == GltfLayout::embedded) b["uri"] = "data:application/octet-stream;base64," + base64(buffer.data);
    if (layout == GltfLayout::external) {
        b["uri"] = externalName;
        file.buffer = buffer.data;
    }
    root["buffers"] = json::array({b});
    // dump throws when a string, such as a node or piece name, is not valid UTF-8.
    std::string text = root.dump(1);
    if (layout != GltfLayout::binary) {
        file.bytes.assign(text.begin(), text.end());
        return file;
    }
    while (text.size() % 4 != 0) text.push_back(' ');
    // Both chunks must end on a 4-byte boundary: the JSON is filled with spaces so that it still
    // parses, the data with zeros. byteLength in the JSON keeps the unpadded size.
    std::vector<std::uint8_t> bin = buffer.data;
    while (bin.size() % 4 != 0) bin.push_back(0);
    // Writes the low byte first whatever the host's byte order.
    const auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) file.bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    put32(0x46546C67);
    put32(2);
    // Total length: a 12-byte header, then 8 bytes before each chunk. A text padded to 12 and data
    // padded to 8 give 12 + 8 + 12 + 8 + 8 = 48.
    put32(static_cast<std::uint32_t>(12 + 8 + text.size() + 8 + bin.size()));
    put32(static_cast<std::uint32_t>(text.size()));
    put32(0x4E4F534A);
    file.bytes.insert(file.bytes.end(), text.begin(), text.end());
    put32(static_cast<std::uint32_t>(bin.size()));
    put32(0x004E4942);
    file.bytes.insert(file.bytes.end(), bin.begin(), bin.end());
    return file;
}

// Model space to glTF: x mirrored, model units to metres.
std::array<double, 3> toGltfPoint(Vec3 p) { return {-p.x * metresPerUnit, p.y * metresPerUnit, p.z * metresPerUnit}; }
// Mirroring x keeps the sense of a turn about x and reverses turns about y and z, hence the two
// negated components.
std::array<double, 4> toGltfRotation(Quat q) { return {q.x, -q.y, -q.z, q.w}; }

// The bind rotation of an ABC node from its matrix (columns 0..2 are the bone's axes).
Transform bindOf(const test::AbcNode& node) {
    // The matrix is stored by rows with the translation in elements 3, 7 and 11, so it is
    // transposed here into the column-major order of Matrix4.
    const test::AbcMatrix& m = node.matrix;
    Matrix4 matrix{m[0], m[4], m[8], 0, m[1], m[5], m[9], 0, m[2], m[6], m[10], 0, m[3], m[7], m[11], 1};
    const Trs trs = decomposeMatrix(matrix);
    // The scale from the decomposition is dropped. The translation stays in model units, as
    // conversion comes later in trsOf or toGltfPoint.
    return {{m[3], m[7], m[11]},
            {static_cast<float>(trs.rotation[0]), static_cast<float>(trs.rotation[1]), static_cast<float>(trs.rotation[2]),
             static_cast<float>(trs.rotation[3])}};
}

// Expresses child in parent's frame, both being given in model space. The conjugate serves as the
// inverse, which holds for unit quaternions. With an unrotated parent at (0, 10, 0) and a child at
// (0, 25, 0), the result is (0, 15, 0).
Transform relative(const Transform& parent, const Transform& child) {
    const Quat back{-parent.rotation.x, -parent.rotation.y, -parent.rotation.z, parent.rotation.w};
    return {quatRotate(back, child.translation - parent.translation), quatMultiply(back, child.rotation)};
}

// Writes no scale, so a reader takes the glTF default of 1.
json trsOf(const Transform& t) {
    const auto p = toGltfPoint(t.translation);
    const auto q = toGltfRotation(t.rotation);
    return {{"translation", {p[0], p[1], p[2]}}, {"rotation", {q[0], q[1], q[2], q[3]}}};
}

// The parents of depth-first nodes from their child counts.
std::vector<std::int32_t> parentsOf(const std::vector<test::AbcNode>& nodes) {
    // Nodes left at -1 are roots.
    std::vector<std::int32_t> parents(nodes.size(), -1);
    std::vector<std::pair<std::int32_t, std::uint32_t>> open;  // node, children still to come
    // The top of the stack is the nearest node still waiting for children; finished ones are
    // popped first. Child counts 2, 1, 0, 0 give parents -1, 0, 1, 0: before node 3, nodes 2 and 1
    // have no children left and are popped, which leaves node 0.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        while (!open.empty() && open.back().second == 0) open.pop_back();
        if (!open.empty()) {
            parents[i] = open.back().first;
            --open.back().second;
        }
        open.push_back({static_cast<std::int32_t>(i), nodes[i].children});
    }
    return parents;
}

// One glTF primitive of an ABC piece: a vertex per distinct (vertex, u, v) of its corners.
json primitiveOf(const test::AbcPiece& piece, BufferBuilder& buffer, bool skinned, std::size_t material) {
    // Maps a corner to its output vertex. A vertex on a texture seam has different u, v in
    // different corners and needs one copy for each, since glTF uses one index for all attributes.
    std::map<std::tuple<std::uint16_t, float, float>, std::uint32_t> seen;
    std::vector<float> positions, normals, uvs, weights;
    std::vector<std::uint16_t> joints;
    std::vector<std::uint32_t> indices;
    for (const test::AbcCorner& corner : piece.corners) {
        const auto key = std::make_tuple(corner.vertex, corner.u, corner.v);
        auto found = seen.find(key);
        if (found == seen.end()) {
            // at() throws std::out_of_range for a corner that names a missing vertex.
            const test::AbcVertex& v = piece.vertices.at(corner.vertex);
            const auto p = toGltfPoint(v.position);
            for (const double c : p) positions.push_back(static_cast<float>(c));
            normals.insert(normals.end(), {-v.normal.x, v.normal.y, v.normal.z});
            uvs.insert(uvs.end(), {corner.u, corner.v});
            if (skinned) {
                // JOINTS_0 and WEIGHTS_0 hold four slots per vertex; unused ones get joint 0 with
                // weight 0 and so have no effect.
                for (std::size_t k = 0; k < 4; ++k) {
                    const bool used = k < v.influences.size();
                    joints.push_back(used ? static_cast<std::uint16_t>(v.influences[k].bone) : 0);
                    weights.push_back(used ? v.influences[k].weight : 0.0f);
                }
            }
            // The new index is the map's size before insertion, which matches the vertex just
            // appended to the arrays.
            found = seen.emplace(key, static_cast<std::uint32_t>(seen.size())).first;
        }
        indices.push_back(found->second);
    }
    json attributes = {{"POSITION", buffer.floats(positions, 3, "VEC3", true)},
                       {"NORMAL", buffer.floats(normals, 3, "VEC3")},
                       {"TEXCOORD_0", buffer.floats(uvs, 2, "VEC2")}};
    if (skinned) {
        // Two bytes per joint, four joints per vertex. The bone numbers need no remapping because
        // the skin lists node i as joint i.
        attributes["JOINTS_0"] = buffer.add(joints.data(), joints.size() * 2, joints.size() / 4, 5123, "VEC4");
        attributes["WEIGHTS_0"] = buffer.floats(weights, 4, "VEC4");
    }
    return {{"attributes", attributes},
            {"indices", buffer.add(indices.data(), indices.size() * 4, indices.size(), 5125, "SCALAR")},
            {"material", material},
            {"mode", 4}};
}

}  // namespace

GltfFile viewmodelGltf(const test::AbcModel& model, const std::string& muzzleSocket, GltfLayout layout,
                       const std::string& externalName) {
    BufferBuilder buffer;
    json root;
    json nodes = json::array();
    const std::vector<std::int32_t> parents = parentsOf(model.nodes);
    // Bind transforms in model space, not relative to a parent; both the local transforms and the
    // inverse bind matrices come from them.
    std::vector<Transform> bind;
    for (const test::AbcNode& node : model.nodes) bind.push_back(bindOf(node));
    std::vector<json> children(model.nodes.size(), json::array());
    for (std::size_t i = 0; i < model.nodes.size(); ++i) {
        const Transform local = parents[i] < 0 ? bind[i] : relative(bind[static_cast<std::size_t>(parents[i])], bind[i]);
        json node = trsOf(local);
        node["name"] = model.nodes[i].name;
        nodes.push_back(node);
        if (parents[i] >= 0) children[static_cast<std::size_t>(parents[i])].push_back(i);
    }
    // The sockets, as empties under their nodes.
    if (model.sockets)
        for (const test::AbcSocket& socket : *model.sockets) {
            // A socket matching muzzleSocket becomes "muzzle" even if it is called "case_eject".
            // Sockets with other names, or with a node out of range, are skipped.
            const std::string name = socket.name == muzzleSocket ? "muzzle" : socket.name == "case_eject" ? "ejection" : "";
            if (name.empty() || socket.node >= model.nodes.size()) continue;
            json node = trsOf({socket.position, socket.rotation});
            node["name"] = name;
            nodes.push_back(node);
            children[socket.node].push_back(nodes.size() - 1);
        }
    // Set after the socket loop, because that loop adds to the child lists too.
    for (std::size_t i = 0; i < model.nodes.size(); ++i)
        if (!children[i].empty()) nodes[i]["children"] = children[i];

    // Inverse bind matrices, column-major, in glTF space.
    std::vector<float> inverseBinds;
    for (const Transform& b : bind) {
        const auto t = toGltfPoint(b.translation);
        const auto q = toGltfRotation(b.rotation);
        // Built from the same converted transforms that the nodes carry, so at rest each joint's
        // matrix and its inverse cancel out and the vertices stay where the mesh has them.
        const Matrix4 inverse = inverseAffine(composeMatrix({t[0], t[1], t[2]}, {q[0], q[1], q[2], q[3]}, {1, 1, 1}));
        for (const double v : inverse) inverseBinds.push_back(static_cast<float>(v));
    }
    json joints = json::array();
    for (std::size_t i = 0; i < model.nodes.size(); ++i) joints.push_back(i);
    root["skins"] = json::array({{{"joints", joints}, {"inverseBindMatrices", buffer.floats(inverseBinds, 16, "MAT4")}}});
    // The order matters: pieces refer to these by index, 1 for texture 1 and 0 for any other.
    root["materials"] = json::array({{{"name", "weapon"}}, {{"name", "hands"}}});

    json meshes = json::array();
    json sceneNodes = json::array();
    for (std::size_t i = 0; i < model.nodes.size(); ++i)
        if (parents[i] < 0) sceneNodes.push_back(i);
    for (const test::AbcPiece& piece : model.pieces) {
        meshes.push_back({{"name", piece.name}, {"primitives", json::array({primitiveOf(piece, buffer, true, piece.texture == 1 ? 1 : 0)})}});
        // Mesh nodes come after the joints and sockets, which leaves earlier indices unchanged.
        // They sit at the scene root, since glTF places a skinned mesh by its joints and not by
        // its own node.
        nodes.push_back({{"name", piece.name}, {"mesh", meshes.size() - 1}, {"skin", 0}});
        sceneNodes.push_back(nodes.size() - 1);
    }
    root["meshes"] = meshes;

    json animations = json::array();
    const std::size_t count = model.nodes.size();
    for (const test::AbcAnimation& animation : model.animations) {
        std::vector<float> times;
        // Key times are in milliseconds, glTF's in seconds: 250 becomes 0.25.
        for (const std::uint32_t t : animation.keyTimes) times.push_back(static_cast<float>(t) / 1000.0f);
        // One time accessor is shared by the samplers of this animation.
        const std::size_t input = buffer.floats(times, 1, "SCALAR", true);
        json samplers = json::array(), channels = json::array();
        for (std::size_t n = 0; n < count; ++n) {
            std::vector<float> translations, rotations;
            for (std::size_t k = 0; k < animation.keyTimes.size(); ++k) {
                // Frames are stored key by key, with one transform per node in each key: with 3
                // nodes, node 1 at key 2 is frame 7. A frame beyond the end of the list becomes
                // the identity. Frames are written as local transforms directly, without the
                // relative() step that the bind pose needs.
                const std::size_t at = k * count + n;
                const Transform frame = at < animation.frames.size() ? animation.frames[at] : Transform{{0, 0, 0}, {0, 0, 0, 1}};
                const auto p = toGltfPoint(frame.translation);
                const auto q = toGltfRotation(frame.rotation);
                for (const double c : p) translations.push_back(static_cast<float>(c));
                for (const double c : q) rotations.push_back(static_cast<float>(c));
            }
            samplers.push_back({{"input", input}, {"output", buffer.floats(translations, 3, "VEC3")}, {"interpolation", "LINEAR"}});
            channels.push_back({{"sampler", samplers.size() - 1}, {"target", {{"node", n}, {"path", "translation"}}}});
            samplers.push_back({{"input", input}, {"output", buffer.floats(rotations, 4, "VEC4")}, {"interpolation", "LINEAR"}});
            channels.push_back({{"sampler", samplers.size() - 1}, {"target", {{"node", n}, {"path", "rotation"}}}});
        }
        animations.push_back({{"name", animation.name}, {"samplers", samplers}, {"channels", channels}});
    }
    // Left out when there are none, as glTF does not allow an empty array here.
    if (!animations.empty()) root["animations"] = animations;
    // Copied into root only now, after the mesh nodes have been appended.
    root["nodes"] = nodes;
    root["scenes"] = json::array({{{"nodes", sceneNodes}}});
    root["scene"] = 0;
    return finish(root, buffer, layout, externalName);
}

// Exports the first piece alone as an unskinned mesh on a single node; a model without pieces
// throws std::invalid_argument.
GltfFile rigidGltf(const test::AbcModel& model, GltfLayout layout, const std::string& externalName) {
    if (model.pieces.empty()) throw std::invalid_argument("an effect model has one piece");
    BufferBuilder buffer;
    json root;
    root["materials"] = json::array({{{"name", "effect"}}});
    root["meshes"] = json::array({{{"name", model.pieces[0].name},
                                   {"primitives", json::array({primitiveOf(model.pieces[0], buffer, false, 0)})}}});
    root["nodes"] = json::array({{{"name", model.pieces[0].name}, {"mesh", 0}}});
    root["scenes"] = json::array({{{"nodes", {0}}}});
    root["scene"] = 0;
    return finish(root, buffer, layout, externalName);
}

// bgra must hold width * height * 4 bytes, rows packed without gaps, because the encoder reads
// that many from the converted copy. The pixel 10, 20, 30, 255 becomes 30, 20, 10, 255.
std::vector<std::uint8_t> pngOfBgra(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& bgra) {
    std::vector<std::uint8_t> rgba(bgra.size());
    for (std::size_t i = 0; i + 3 < bgra.size(); i += 4) {
        rgba[i] = bgra[i + 2];
        rgba[i + 1] = bgra[i + 1];
        rgba[i + 2] = bgra[i];
        rgba[i + 3] = bgra[i + 3];
    }
    std::vector<std::uint8_t> png;
    // Appends, so the output may arrive in several pieces. The vector comes in through context
    // because a lambda with captures could not be passed as a plain function pointer.
    const auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
    };
    if (!stbi_write_png_to_func(append, &png, static_cast<int>(width), static_cast<int>(height), 4, rgba.data(),
                                static_cast<int>(width * 4)))
        throw std::runtime_error("PNG encoding failed");
    return png;
}

}  // namespace trevik::pack
