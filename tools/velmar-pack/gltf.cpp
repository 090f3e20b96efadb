/*
 * Reads a glTF 2 model, as JSON text or as a GLB container, into plain vectors of nodes, meshes,
 * skins, material names and animations, and supplies the matrix helpers that go with them. The
 * container step finds the JSON and loads the buffers, then a Reader turns accessors into doubles
 * for the mesh, skin and animation readers. Nodes are read first because skins and animations are
 * checked against their number. Problems found on the way, including the JSON library's own
 * exceptions, end as std::runtime_error with no partial asset returned. Matrices are stored column
 * by column, so element (row, c) is at c * 4 + row.
 */
#include "gltf.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

namespace trevik::pack {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Big enough for any viewmodel, small enough that a hostile size field cannot exhaust memory.
constexpr std::uint64_t maxGltfBytes = 256ull << 20;

// Being noreturn, it may stand as the last statement of a function that returns a value, as in
// componentSize and interpolationOf.
[[noreturn]] void fail(const std::string& message) { throw std::runtime_error("Broken glTF: " + message); }

// glTF's indices, counts, sizes and enums are whole numbers. The JSON library turns any number into
// an integer type by a plain cast, which is undefined for a fraction or a number out of the type's
// range, so each one is checked to be a non-negative integer that fits before it is taken.
template <class T>
T wholeNumber(const json& value) {
    // The library keeps parsed non-negative integers as unsigned; the second half covers signed
    // storage and runs its sign test on integers alone. 3.0 is stored as floating point and
    // refused, although its value is whole.
    const bool whole = value.is_number_unsigned() || (value.is_number_integer() && value.get<std::int64_t>() >= 0);
    // The value is compared in 64 bits before the narrowing cast. For a 32-bit unsigned T,
    // 4294967295 passes and 4294967296 fails instead of wrapping to 0.
    if (!whole || value.get<std::uint64_t>() > std::uint64_t{std::numeric_limits<T>::max()})
        fail("an index, count, size or type code is not a whole number of the range glTF allows");
    return static_cast<T>(value.get<std::uint64_t>());
}

std::vector<std::uint8_t> readBytes(const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) throw std::runtime_error("No such file: " + path.filename().string());
    const auto size = fs::file_size(path, error);
    if (error) throw std::runtime_error("Cannot read " + path.filename().string());
    // The size must be tested before the vector below is allocated from it.
    if (size > maxGltfBytes) fail(path.filename().string() + " is larger than 256 MiB");
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // A file that has become shorter since its size was taken fails here, so the tail of the
    // vector is not passed on as zeros.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        throw std::runtime_error("Cannot read " + path.filename().string());
    return bytes;
}

// Putting the value together from bytes makes it independent of the host's byte order and of the
// pointer's alignment. The bytes 01 02 00 00 give 513.
std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

// Base64 of a data URI (RFC 4648 alphabet, padding optional).
std::vector<std::uint8_t> decodeBase64(std::string_view text) {
    std::vector<std::uint8_t> out;
    std::uint32_t accumulator = 0;
    int bits = 0;
    // Characters add 6 bits each, and a byte leaves as soon as 8 are held. For "TQ==", T is 19 and
    // Q is 16, so the accumulator holds 19 * 64 + 16 = 1232 in 12 bits; shifted right by 4 that is
    // 77, the letter M. The '=' then ends the loop and the 4 spare bits are dropped.
    for (const char c : text) {
        int value;
        if (c >= 'A' && c <= 'Z') value = c - 'A';
        else if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
        else if (c >= '0' && c <= '9') value = c - '0' + 52;
        else if (c == '+') value = 62;
        else if (c == '/') value = 63;
        else if (c == '=') break;
        else fail("a data URI holds a character that is not base64");
        // Bits already written out are not cleared. They move up and fall off the unsigned 32-bit
        // value, and the cast to a byte below cuts off what remains of them.
        accumulator = (accumulator << 6) | static_cast<std::uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>(accumulator >> bits));
        }
    }
    return out;
}

// A buffer's URI: a base64 data URI, or a relative file name beside the asset. Absolute paths
// and other schemes are refused: a model file decides nothing about where else to read.
std::vector<std::uint8_t> bufferFromUri(const std::string& uri, const fs::path& directory) {
    if (uri.starts_with("data:")) {
        // The comma parts the header from the data, and ";base64" is looked for in the header
        // alone, so the data cannot supply it.
        const std::size_t comma = uri.find(',');
        if (comma == std::string::npos || uri.substr(0, comma).find(";base64") == std::string::npos)
            fail("a data URI is not base64");
        return decodeBase64(std::string_view(uri).substr(comma + 1));
    }
    // Percent-escapes, as exporters write spaces.
    std::string name;
    for (std::size_t i = 0; i < uri.size(); ++i) {
        // Two characters must follow the '%'. "my%20gun.bin" turns into "my gun.bin", while the
        // '%' in "a%2" is copied as it stands.
        if (uri[i] == '%' && i + 2 < uri.size()) {
            name.push_back(static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            name.push_back(uri[i]);
        }
    }
    // The tests run on the decoded name, so an escaped colon, "%3A", is refused just like a plain
    // one.
    const fs::path relative(name);
    if (name.empty() || relative.is_absolute() || relative.has_root_name() || name.find(':') != std::string::npos)
        fail("the buffer URI \"" + uri + "\" is not a file name relative to the model");
    return readBytes(directory / relative);
}

// The cases are glTF's own type codes. 5124 is missing because glTF has no signed 32-bit
// component, so it ends in the error with the unknown ones.
std::uint32_t componentSize(int type) {
    switch (type) {
        case 5120: case 5121: return 1;
        case 5122: case 5123: return 2;
        case 5125: case 5126: return 4;
        default: fail("unknown accessor component type " + std::to_string(type));
    }
}

// Types that no reader here asks for, such as MAT2 and MAT3, are refused along with unknown names.
std::uint32_t componentCount(const std::string& type) {
    if (type == "SCALAR") return 1;
    if (type == "VEC2") return 2;
    if (type == "VEC3") return 3;
    if (type == "VEC4") return 4;
    if (type == "MAT4") return 16;
    fail("unsupported accessor type " + type);
}

// The JSON is held by reference, so the root must outlive the Reader; the buffers are its own.
// They must be fully loaded beforehand, since accessor only looks them up.
struct Reader {
    const json& root;
    std::vector<std::vector<std::uint8_t>> buffers;

    // Every element of an accessor as doubles, `count` x `components`, normalised integers scaled.
    std::vector<double> accessor(std::size_t index, std::uint32_t wantComponents) const {
        const json& accessors = root.at("accessors");
        if (index >= accessors.size()) fail("accessor " + std::to_string(index) + " does not exist");
        const json& a = accessors[index];
        if (a.contains("sparse")) fail("sparse accessors are not supported");
        const int type = wholeNumber<int>(a.at("componentType"));
        const std::uint32_t size = componentSize(type);
        const std::uint32_t components = componentCount(a.at("type").get<std::string>());
        // Callers step through the flat result with a fixed width, so a VEC3 where four components
        // are expected must stop here.
        if (components != wantComponents)
            fail("accessor " + std::to_string(index) + " has " + std::to_string(components) + " components, expected " +
                 std::to_string(wantComponents));
        const std::uint64_t count = wholeNumber<std::uint64_t>(a.at("count"));
        const bool normalized = a.value("normalized", false);
        std::vector<double> out;
        // An accessor without a buffer view stands for zeros. No buffer limits its count in this
        // case, so the count is capped before memory is taken.
        if (!a.contains("bufferView")) {
            if (count > maxGltfBytes) fail("accessor count too large");
            out.assign(count * components, 0.0);
            return out;
        }
        const json& views = root.at("bufferViews");
        const std::size_t viewIndex = wholeNumber<std::size_t>(a.at("bufferView"));
        if (viewIndex >= views.size()) fail("buffer view " + std::to_string(viewIndex) + " does not exist");
        const json& view = views[viewIndex];
        const std::size_t bufferIndex = wholeNumber<std::size_t>(view.at("buffer"));
        if (bufferIndex >= buffers.size()) fail("buffer " + std::to_string(bufferIndex) + " does not exist");
        const std::vector<std::uint8_t>& buffer = buffers[bufferIndex];
        const std::uint64_t viewOffset = view.value("byteOffset", std::uint64_t{0});
        const std::uint64_t viewLength = wholeNumber<std::uint64_t>(view.at("byteLength"));
        // Subtracting in place of adding offset and length avoids a sum that could wrap. With a
        // 100-byte buffer and offset 90, a length of 20 exceeds the 10 bytes left and fails. The
        // first test keeps the subtraction from going below zero.
        if (viewOffset > buffer.size() || viewLength > buffer.size() - viewOffset)
            fail("buffer view " + std::to_string(viewIndex) + " lies outside its buffer");
        const std::uint64_t element = std::uint64_t{size} * components;
        const std::uint64_t stride = view.value("byteStride", element);
        // This also guarantees a stride of at least one byte, which the division below relies on.
        // A stride above the element size is normal for interleaved data.
        if (stride < element) fail("buffer view " + std::to_string(viewIndex) + " has a stride below its element size");
        const std::uint64_t offset = a.value("byteOffset", std::uint64_t{0});
        // The last element needs its own size, not a whole stride. Three elements of 12 bytes in a
        // 36-byte view pass at offset 0, as 2 * 12 + 12 = 36; at offset 4 just 32 bytes are left
        // and they fail. The division comes first and bounds count - 1, so the multiplication
        // after it cannot overflow. A count of 0 reads nothing and skips the test.
        if (count > 0 && (offset > viewLength || (count - 1) > (viewLength - offset) / stride ||
                          (count - 1) * stride + element > viewLength - offset))
            fail("accessor " + std::to_string(index) + " reads past its buffer view");
        out.resize(count * components);
        const std::uint8_t* base = buffer.data() + viewOffset + offset;
        for (std::uint64_t i = 0; i < count; ++i)
            for (std::uint32_t c = 0; c < components; ++c) {
                // Elements lie a stride apart, but the components within one are packed.
                const std::uint8_t* p = base + i * stride + c * size;
                double value = 0;
                switch (type) {
                    // Signed types have one more negative step than positive: -128 / 127 is about
                    // -1.008, so the result is held at -1. The 16-bit case below does the same.
                    case 5120: value = static_cast<std::int8_t>(p[0]); if (normalized) value = std::max(value / 127.0, -1.0); break;
                    case 5121: value = p[0]; if (normalized) value /= 255.0; break;
                    // The bytes are copied because `p` need not be aligned for a 16-bit value.
                    case 5122: { std::int16_t v; std::memcpy(&v, p, 2); value = v; if (normalized) value = std::max(value / 32767.0, -1.0); break; }
                    case 5123: { std::uint16_t v; std::memcpy(&v, p, 2); value = v; if (normalized) value /= 65535.0; break; }
                    case 5125: value = le32(p); break;
                    case 5126: { float v; std::memcpy(&v, p, 4); value = v; break; }
                }
                // Of these types just the float can hold NaN or infinity; stopping it here keeps
                // it out of positions, weights, matrices and key times alike.
                if (!std::isfinite(value)) fail("accessor " + std::to_string(index) + " holds a value that is not finite");
                out[i * components + c] = value;
            }
        return out;
    }
};

// A missing key gives the fallback, but a key with the wrong length is an error and is not filled
// up. An entry that is not a number makes the library throw, which readGltfImage turns into the
// usual error.
template <std::size_t N>
std::array<double, N> numbers(const json& node, const char* key, std::array<double, N> fallback) {
    if (!node.contains(key)) return fallback;
    const json& list = node.at(key);
    if (!list.is_array() || list.size() != N) fail(std::string("\"") + key + "\" must hold " + std::to_string(N) + " numbers");
    std::array<double, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        out[i] = list[i].get<double>();
        if (!std::isfinite(out[i])) fail(std::string("\"") + key + "\" holds a value that is not finite");
    }
    return out;
}

// Translation, rotation and scale of a node given as a matrix (glTF allows either).
void decompose(const Matrix4& m, Trs& node) {
    node.translation = {m[12], m[13], m[14]};
    // The length of a column is the scale along that axis, since a rotation's columns have length
    // 1.
    for (int c = 0; c < 3; ++c)
        node.scale[c] = std::sqrt(m[c * 4] * m[c * 4] + m[c * 4 + 1] * m[c * 4 + 1] + m[c * 4 + 2] * m[c * 4 + 2]);
    // A zero column would make the division below produce NaN or infinity.
    if (node.scale[0] <= 0 || node.scale[1] <= 0 || node.scale[2] <= 0) fail("a node matrix is singular");
    double r[9];
    // `r` is indexed by row and `m` by column, hence the swapped indices. Mixing them up would
    // give the inverse rotation.
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row) r[row * 3 + c] = m[c * 4 + row] / node.scale[c];
    // The standard matrix-to-quaternion conversion, by the largest diagonal term.
    const double trace = r[0] + r[4] + r[8];
    Quatd q;
    if (trace > 0) {
        // In this branch s is 4w. The identity has trace 3, so s = sqrt(4) * 2 = 4, w = 1 and the
        // other three are 0. The remaining branches do the same for x, y and z, so that the
        // divisor stays well away from zero when w is small.
        const double s = std::sqrt(trace + 1.0) * 2;
        q = {(r[7] - r[5]) / s, (r[2] - r[6]) / s, (r[3] - r[1]) / s, 0.25 * s};
    } else if (r[0] > r[4] && r[0] > r[8]) {
        const double s = std::sqrt(1.0 + r[0] - r[4] - r[8]) * 2;
        q = {0.25 * s, (r[1] + r[3]) / s, (r[2] + r[6]) / s, (r[7] - r[5]) / s};
    } else if (r[4] > r[8]) {
        const double s = std::sqrt(1.0 + r[4] - r[0] - r[8]) * 2;
        q = {(r[1] + r[3]) / s, 0.25 * s, (r[5] + r[7]) / s, (r[2] - r[6]) / s};
    } else {
        // A half turn about z has the diagonal -1, -1, 1 and lands here: s = sqrt(1 + 1 + 1 + 1) *
        // 2 = 4, so z = 1 and w = 0.
        const double s = std::sqrt(1.0 + r[8] - r[0] - r[4]) * 2;
        q = {(r[2] + r[6]) / s, (r[5] + r[7]) / s, 0.25 * s, (r[3] - r[1]) / s};
    }
    node.rotation = q;
}

std::vector<GltfNode> readNodes(const json& root) {
    std::vector<GltfNode> nodes;
    if (!root.contains("nodes")) return nodes;
    const json& list = root.at("nodes");
    // Sizing the list first lets children refer to nodes further on, and keeps the reference
    // `node` valid throughout the loop.
    nodes.resize(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& n = list[i];
        GltfNode& node = nodes[i];
        node.name = n.value("name", "node" + std::to_string(i));
        if (n.contains("matrix")) {
            const Trs trs = decomposeMatrix(numbers<16>(n, "matrix", {}));
            node.translation = trs.translation;
            node.rotation = trs.rotation;
            node.scale = trs.scale;
        }
        // The values set so far serve as fallbacks: those from the matrix if there was one,
        // otherwise the node's defaults. A node with both forms therefore takes its separate
        // fields over the matrix.
        node.translation = numbers<3>(n, "translation", node.translation);
        node.rotation = numbers<4>(n, "rotation", node.rotation);
        node.scale = numbers<3>(n, "scale", node.scale);
        // -1 stands for no mesh and no skin. Whether other numbers exist is tested in readJson,
        // once those lists are loaded.
        node.mesh = n.value("mesh", -1);
        node.skin = n.value("skin", -1);
        if (n.contains("children"))
            for (const json& child : n.at("children")) {
                const std::size_t c = wholeNumber<std::size_t>(child);
                if (c >= list.size() || c == i) fail("node " + std::to_string(i) + " has an invalid child");
                node.children.push_back(static_cast<std::uint32_t>(c));
            }
    }
    // Parents are filled in after the whole list is read. A child listed twice under the same node
    // is also caught as having two parents.
    for (std::size_t i = 0; i < nodes.size(); ++i)
        for (const std::uint32_t c : nodes[i].children) {
            if (nodes[c].parent >= 0) fail("node " + std::to_string(c) + " has two parents");
            nodes[c].parent = static_cast<std::int32_t>(i);
        }
    // A cycle would leave some node without a way up to a root.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        std::size_t steps = 0;
        // A way up through n nodes takes at most n steps, so one more proves a loop. With nodes 0
        // and 1 naming each other as children, the walk from 0 reaches its third step and fails.
        // Code that follows parents later can rely on reaching a root.
        for (std::int32_t at = static_cast<std::int32_t>(i); at >= 0; at = nodes[static_cast<std::size_t>(at)].parent)
            if (++steps > nodes.size()) fail("the node hierarchy has a cycle");
    }
    return nodes;
}

// Regroups a flat list into rows of floats. `offset` and `width` allow filling part of a row, and
// offset + width must not exceed N; the calls in readPrimitive leave both at their defaults and
// fill whole rows.
template <std::size_t N>
void take(const std::vector<double>& values, std::vector<std::array<float, N>>& out, std::size_t offset = 0,
          std::size_t width = N) {
    const std::size_t count = values.size() / width;
    // A list that already has rows is written into and not resized, so it must be at least as long
    // as the data.
    if (out.empty()) out.assign(count, {});
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t c = 0; c < width; ++c) out[i][offset + c] = static_cast<float>(values[i * width + c]);
}

GltfPrimitive readPrimitive(const Reader& reader, const json& p, std::size_t meshIndex) {
    GltfPrimitive primitive;
    const int mode = p.value("mode", 4);
    // Mode 4, also the default, is a triangle list. Primitives of other modes are still read, and
    // this flag is how a user of the asset tells them apart.
    primitive.triangles = mode == 4;
    primitive.material = p.value("material", -1);
    const json& attributes = p.at("attributes");
    if (!attributes.contains("POSITION")) fail("mesh " + std::to_string(meshIndex) + " has a primitive without positions");
    take(reader.accessor(wholeNumber<std::size_t>(attributes.at("POSITION")), 3), primitive.positions);
    // The number of positions is the measure for the other attributes and for the index range.
    const std::size_t count = primitive.positions.size();
    const auto sameCount = [&](std::size_t got, const char* what) {
        if (got != count) fail(std::string(what) + " and POSITION counts differ in mesh " + std::to_string(meshIndex));
    };
    if (attributes.contains("NORMAL")) {
        take(reader.accessor(wholeNumber<std::size_t>(attributes.at("NORMAL")), 3), primitive.normals);
        sameCount(primitive.normals.size(), "NORMAL");
    }
    if (attributes.contains("TEXCOORD_0")) {
        take(reader.accessor(wholeNumber<std::size_t>(attributes.at("TEXCOORD_0")), 2), primitive.uvs);
        sameCount(primitive.uvs.size(), "TEXCOORD_0");
    }
    // Two sets of four make up to eight influences per vertex: set 0 fills slots 0 to 3 and set 1
    // slots 4 to 7. A set that lacks its joints or its weights is skipped as a whole.
    for (int set = 0; set < 2; ++set) {
        const std::string joints = "JOINTS_" + std::to_string(set), weights = "WEIGHTS_" + std::to_string(set);
        if (!attributes.contains(joints) || !attributes.contains(weights)) continue;
        const std::vector<double> j = reader.accessor(wholeNumber<std::size_t>(attributes.at(joints)), 4);
        const std::vector<double> w = reader.accessor(wholeNumber<std::size_t>(attributes.at(weights)), 4);
        sameCount(j.size() / 4, joints.c_str());
        sameCount(w.size() / 4, weights.c_str());
        // Rows start at zero, so the slots of a set that is not there carry weight 0 and have no
        // influence.
        if (primitive.joints.empty()) primitive.joints.assign(count, {});
        if (primitive.weights.empty()) primitive.weights.assign(count, {});
        for (std::size_t i = 0; i < count; ++i)
            for (int c = 0; c < 4; ++c) {
                const double joint = j[i * 4 + c];
                // The accessor returns doubles of whatever type the file chose, so the range is
                // checked before the cast to an unsigned integer.
                if (joint < 0 || joint > 65535) fail("a joint index is out of range in mesh " + std::to_string(meshIndex));
                primitive.joints[i][set * 4 + c] = static_cast<std::uint32_t>(joint);
                primitive.weights[i][set * 4 + c] = static_cast<float>(w[i * 4 + c]);
            }
    }
    if (p.contains("indices")) {
        for (const double index : reader.accessor(wholeNumber<std::size_t>(p.at("indices")), 1)) {
            // Indices count from 0, so one equal to the vertex count is already too large: 24
            // vertices allow up to 23.
            if (index >= static_cast<double>(count)) fail("a triangle index is out of range in mesh " + std::to_string(meshIndex));
            primitive.indices.push_back(static_cast<std::uint32_t>(index));
        }
    } else {
        // Without indices the vertices are used in order. Writing that out as 0, 1, 2 and so on
        // gives users of the primitive one form to handle.
        for (std::size_t i = 0; i < count; ++i) primitive.indices.push_back(static_cast<std::uint32_t>(i));
    }
    // Seven indices leave one over and fail. Other modes have no such rule and are let through.
    if (primitive.triangles && primitive.indices.size() % 3 != 0)
        fail("a triangle list of mesh " + std::to_string(meshIndex) + " does not hold whole triangles");
    return primitive;
}

GltfInterpolation interpolationOf(const std::string& text) {
    if (text == "LINEAR") return GltfInterpolation::linear;
    if (text == "STEP") return GltfInterpolation::step;
    if (text == "CUBICSPLINE") return GltfInterpolation::cubicSpline;
    fail("unknown interpolation " + text);
}

GltfAnimation readAnimation(const Reader& reader, const json& a, std::size_t index, std::size_t nodeCount) {
    GltfAnimation animation;
    animation.name = a.value("name", "animation" + std::to_string(index));
    const json& samplers = a.at("samplers");
    for (const json& c : a.at("channels")) {
        const json& target = c.at("target");
        if (!target.contains("node")) continue;  // an extension's target
        GltfChannel channel;
        channel.node = wholeNumber<std::uint32_t>(target.at("node"));
        if (channel.node >= nodeCount) fail("animation " + animation.name + " targets a node that does not exist");
        const std::string path = target.at("path").get<std::string>();
        // This is set by the paths that carry on to the accessor calls; a weights channel leaves
        // the loop before it is needed.
        std::uint32_t width;
        // A weights channel is kept with its node and path but without times or values, so users
        // of the animation must look at the path before they look for keys.
        if (path == "translation") channel.path = GltfPath::translation, width = 3;
        else if (path == "rotation") channel.path = GltfPath::rotation, width = 4;
        else if (path == "scale") channel.path = GltfPath::scale, width = 3;
        else if (path == "weights") { channel.path = GltfPath::weights; animation.channels.push_back(channel); continue; }
        else fail("animation " + animation.name + " has an unknown channel path " + path);
        const std::size_t s = wholeNumber<std::size_t>(c.at("sampler"));
        if (s >= samplers.size()) fail("animation " + animation.name + " names a sampler that does not exist");
        const json& sampler = samplers[s];
        channel.interpolation = interpolationOf(sampler.value("interpolation", "LINEAR"));
        for (const double t : reader.accessor(wholeNumber<std::size_t>(sampler.at("input")), 1)) {
            // Equal neighbouring times are accepted, only a step back is refused, so code that
            // divides by the gap between two keys has to allow for 0.
            if (!channel.times.empty() && t < channel.times.back())
                fail("the key times of animation " + animation.name + " are out of order");
            if (t < 0) fail("animation " + animation.name + " has a key before time 0");
            channel.times.push_back(static_cast<float>(t));
        }
        for (const double v : reader.accessor(wholeNumber<std::size_t>(sampler.at("output")), width))
            channel.values.push_back(static_cast<float>(v));
        // A cubic spline key stores an in-tangent, the value and an out-tangent. A rotation with 5
        // such keys needs 5 * 4 * 3 = 60 numbers, with linear keys 20.
        const std::size_t perKey = width * (channel.interpolation == GltfInterpolation::cubicSpline ? 3 : 1);
        // This also rules out a channel with no keys, so users of channels other than weights may
        // read the first and last key without a test.
        if (channel.times.empty() || channel.values.size() != channel.times.size() * perKey)
            fail("animation " + animation.name + " has a sampler whose input and output counts differ");
        animation.channels.push_back(std::move(channel));
    }
    return animation;
}

GltfAsset readJson(const json& root, std::vector<std::vector<std::uint8_t>> buffers) {
    if (!root.is_object()) fail("the JSON is not an object");
    const std::string version = root.at("asset").at("version").get<std::string>();
    if (!version.starts_with("2.")) fail("glTF version " + version + " is not 2.x");
    // The buffers move into the Reader, while `root` stays with readGltfImage, which keeps it
    // until this function has returned.
    Reader reader{root, std::move(buffers)};
    GltfAsset asset;
    asset.nodes = readNodes(root);
    if (root.contains("meshes"))
        for (std::size_t m = 0; m < root.at("meshes").size(); ++m) {
            const json& mesh = root.at("meshes")[m];
            GltfMesh out{mesh.value("name", "mesh" + std::to_string(m)), {}};
            for (const json& p : mesh.at("primitives")) out.primitives.push_back(readPrimitive(reader, p, m));
            asset.meshes.push_back(std::move(out));
        }
    // The cast to a signed type matters: -1 means no mesh, and in an unsigned comparison it would
    // become a huge number and fail.
    for (const GltfNode& node : asset.nodes)
        if (node.mesh >= static_cast<std::int32_t>(asset.meshes.size())) fail("a node names a mesh that does not exist");
    if (root.contains("skins"))
        for (const json& s : root.at("skins")) {
            GltfSkin skin;
            for (const json& j : s.at("joints")) {
                const std::size_t joint = wholeNumber<std::size_t>(j);
                if (joint >= asset.nodes.size()) fail("a skin names a joint that does not exist");
                skin.joints.push_back(static_cast<std::uint32_t>(joint));
            }
            // Skins without these matrices get one identity per joint, so both lists have the same
            // length either way.
            if (s.contains("inverseBindMatrices")) {
                const std::vector<double> values =
                    reader.accessor(wholeNumber<std::size_t>(s.at("inverseBindMatrices")), 16);
                if (values.size() != skin.joints.size() * 16) fail("a skin has not one inverse bind matrix per joint");
                for (std::size_t j = 0; j < skin.joints.size(); ++j) {
                    Matrix4 m;
                    // glTF stores matrices column by column too, so the 16 values are copied in
                    // order.
                    for (int k = 0; k < 16; ++k) m[k] = values[j * 16 + k];
                    skin.inverseBindMatrices.push_back(m);
                }
            } else {
                skin.inverseBindMatrices.assign(skin.joints.size(), composeMatrix({0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1}));
            }
            asset.skins.push_back(std::move(skin));
        }
    for (const GltfNode& node : asset.nodes)
        if (node.skin >= static_cast<std::int32_t>(asset.skins.size())) fail("a node names a skin that does not exist");
    if (root.contains("materials"))
        for (std::size_t m = 0; m < root.at("materials").size(); ++m)
            asset.materials.push_back(root.at("materials")[m].value("name", "material" + std::to_string(m)));
    if (root.contains("animations"))
        for (std::size_t a = 0; a < root.at("animations").size(); ++a)
            asset.animations.push_back(readAnimation(reader, root.at("animations")[a], a, asset.nodes.size()));
    return asset;
}

}  // namespace

GltfAsset readGltfImage(const std::vector<std::uint8_t>& bytes, const fs::path& directory) {
    // Missing keys and wrong JSON types are not tested one by one further down; the library throws
    // for them, and the handler at the end of this block gives them the form of the other errors.
    try {
        json root;
        std::vector<std::vector<std::uint8_t>> buffers;
        std::optional<std::vector<std::uint8_t>> binChunk;
        // The content decides between GLB and plain JSON; the file's extension plays no part.
        if (bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0) {
            // GLB: a 12-byte header, the JSON chunk, then optionally the BIN chunk.
            if (bytes.size() < 20) fail("the GLB file is cut short");
            if (le32(bytes.data() + 4) != 2) fail("GLB version " + std::to_string(le32(bytes.data() + 4)) + " is not 2");
            // The smaller of the declared and the real length is used: bytes after the declared
            // end are ignored, and a length that is too large cannot lead past the vector.
            const std::uint64_t total = std::min<std::uint64_t>(le32(bytes.data() + 8), bytes.size());
            std::uint64_t at = 12;
            bool first = true;
            while (at + 8 <= total) {
                const std::uint64_t length = le32(bytes.data() + at);
                const std::uint32_t type = le32(bytes.data() + at + 4);
                // The loop condition guarantees at + 8 <= total, so the subtraction cannot wrap.
                if (length > total - at - 8) fail("a GLB chunk runs past the end of the file");
                const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(at + 8);
                const auto end = begin + static_cast<std::ptrdiff_t>(length);
                if (first) {
                    // The type codes are four ASCII letters read as a little-endian number, here
                    // "JSON" and below "BIN" with a zero byte.
                    if (type != 0x4E4F534A) fail("the first GLB chunk is not JSON");
                    root = json::parse(begin, end);
                } else if (type == 0x004E4942 && !binChunk) {
                    // The first BIN chunk is kept; further ones and chunks of unknown type are
                    // stepped over.
                    binChunk = std::vector<std::uint8_t>(begin, end);
                }
                first = false;
                // Moves past the 8-byte chunk header and its data: a JSON chunk of 100 bytes at 12
                // puts the next chunk at 120.
                at += 8 + length;
            }
            if (first) fail("the GLB file has no JSON chunk");
        } else {
            root = json::parse(bytes.begin(), bytes.end());
        }
        if (root.contains("buffers"))
            for (std::size_t b = 0; b < root.at("buffers").size(); ++b) {
                const json& buffer = root.at("buffers")[b];
                std::vector<std::uint8_t> data;
                // A URI takes precedence. The BIN chunk can serve buffer 0 alone, so a later
                // buffer without a URI has no data and is an error.
                if (buffer.contains("uri"))
                    data = bufferFromUri(buffer.at("uri").get<std::string>(), directory);
                else if (b == 0 && binChunk)
                    data = *binChunk;
                else
                    fail("buffer " + std::to_string(b) + " has no data");
                // More data than declared is accepted, because a BIN chunk may carry padding bytes
                // at its end.
                if (data.size() < wholeNumber<std::uint64_t>(buffer.at("byteLength")))
                    fail("buffer " + std::to_string(b) + " is shorter than its byteLength");
                buffers.push_back(std::move(data));
            }
        return readJson(root, std::move(buffers));
    } catch (const json::exception& error) {
        // The library's own words after the id (e.g. "[json.exception.parse_error.101] parse error at ...").
        std::string what = error.what();
        // Cuts off the library's bracketed id so that just its sentence follows the prefix. If
        // there is no such id, the text is used whole.
        const std::size_t close = what.find("] ");
        fail(close == std::string::npos ? what : what.substr(close + 2));
    }
}

Trs decomposeMatrix(const Matrix4& m) {
    Trs trs;
    decompose(m, trs);
    return trs;
}

// The model's own folder is passed along as the place where its relative buffer names are looked
// up.
GltfAsset readGltf(const fs::path& path) { return readGltfImage(readBytes(path), path.parent_path()); }

Matrix4 composeMatrix(const Vec3d& t, const Quatd& q, const Vec3d& s) {
    // Quaternions are ordered x, y, z, w and must have length 1; they are not normalised here, and
    // another length would distort the matrix.
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    const double r[9] = {1 - 2 * (y * y + z * z), 2 * (x * y - z * w),     2 * (x * z + y * w),
                         2 * (x * y + z * w),     1 - 2 * (x * x + z * z), 2 * (y * z - x * w),
                         2 * (x * z - y * w),     2 * (y * z + x * w),     1 - 2 * (x * x + y * y)};
    Matrix4 m{};
    // Scaling column c by s[c] means a point is scaled first, then rotated, then moved. decompose
    // takes the same order apart again.
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row) m[c * 4 + row] = r[row * 3 + c] * s[c];
    m[12] = t[0], m[13] = t[1], m[14] = t[2], m[15] = 1;
    return m;
}

// The result applies `b` to a point first and `a` second, so a parent's matrix goes on the left of
// its child's.
Matrix4 multiply(const Matrix4& a, const Matrix4& b) {
    Matrix4 out{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[c * 4 + k];
            out[c * 4 + row] = sum;
        }
    return out;
}

Matrix4 inverseAffine(const Matrix4& m) {
    // The 3 x 3 part by its adjugate, then the translation.
    const double a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6], i = m[10];
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    // Written as "not greater" so that NaN fails as well. The determinant shrinks with the cube of
    // a uniform scale: 0.001 gives 1e-9 and passes, 0.00001 gives 1e-15 and is refused.
    if (!(std::fabs(det) > 1e-12) || !std::isfinite(det)) fail("a matrix cannot be inverted");
    const double r[9] = {(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det,
                         (f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det,
                         (d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det};
    Matrix4 out{};
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) out[col * 4 + row] = r[row * 3 + col];
    // The inverse must undo the move after the rotation and scale, so its translation is the old
    // one taken through the inverted 3 x 3 part and negated. For scale 2 and translation 4 along x
    // this gives 0.5 and -2: the point 1 goes to 6, and 6 * 0.5 - 2 is 1 again. The bottom row of
    // `m` is not read and is taken as 0, 0, 0, 1.
    for (int row = 0; row < 3; ++row)
        out[12 + row] = -(r[row * 3] * m[12] + r[row * 3 + 1] * m[13] + r[row * 3 + 2] * m[14]);
    out[15] = 1;
    return out;
}

}  // namespace trevik::pack
