#pragma once
// The parts of a glTF 2.0 asset a viewmodel is made from: nodes, meshes with their triangle
// primitives, the skin, materials' names and animations, read from a ".gltf" (buffers embedded as
// data URIs or in files beside it) or a ".glb". nlohmann-json parses the JSON; this reads the
// buffers, views and accessors on top of it, every index and range checked. Any fault throws
// std::runtime_error with a message for the modder.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace trevik::pack {

using Matrix4 = std::array<double, 16>;  // column-major, as glTF stores it
using Vec3d = std::array<double, 3>;
using Quatd = std::array<double, 4>;  // x, y, z, w

struct GltfNode {
    std::string name;
    std::int32_t parent = -1;
    std::vector<std::uint32_t> children;
    Vec3d translation{0, 0, 0};
    Quatd rotation{0, 0, 0, 1};
    Vec3d scale{1, 1, 1};
    std::int32_t mesh = -1;
    std::int32_t skin = -1;
};

struct GltfPrimitive {
    std::vector<std::array<float, 3>> positions;
    std::vector<std::array<float, 3>> normals;   // empty when the primitive has none
    std::vector<std::array<float, 2>> uvs;       // empty when the primitive has none
    std::vector<std::array<std::uint32_t, 8>> joints;  // JOINTS_0 then JOINTS_1 (zeros where absent)
    std::vector<std::array<float, 8>> weights;         // WEIGHTS_0 then WEIGHTS_1
    std::vector<std::uint32_t> indices;  // three per triangle (made 0, 1, 2... where not indexed)
    bool triangles = true;               // mode 4; other modes are kept out of the model
    std::int32_t material = -1;
};

struct GltfMesh {
    std::string name;
    std::vector<GltfPrimitive> primitives;
};

struct GltfSkin {
    std::vector<std::uint32_t> joints;
    std::vector<Matrix4> inverseBindMatrices;  // one per joint (identity where not given)
};

enum class GltfInterpolation { linear, step, cubicSpline };
enum class GltfPath { translation, rotation, scale, weights };

struct GltfChannel {
    std::uint32_t node = 0;
    GltfPath path = GltfPath::translation;
    GltfInterpolation interpolation = GltfInterpolation::linear;
    std::vector<float> times;   // seconds, non-decreasing
    std::vector<float> values;  // 3 or 4 per key (three times that for CUBICSPLINE: in, value, out)
};

struct GltfAnimation {
    std::string name;
    std::vector<GltfChannel> channels;
};

struct GltfAsset {
    std::vector<GltfNode> nodes;
    std::vector<GltfMesh> meshes;
    std::vector<GltfSkin> skins;
    std::vector<std::string> materials;  // names
    std::vector<GltfAnimation> animations;
};

// Reads a file: ".glb" by its magic, anything else as JSON text.
GltfAsset readGltf(const std::filesystem::path& path);
// The same from bytes; `directory` is where external buffers are looked for.
GltfAsset readGltfImage(const std::vector<std::uint8_t>& bytes, const std::filesystem::path& directory);

// A matrix's translation, rotation and (positive) scale; throws for a singular one.
struct Trs {
    Vec3d translation{0, 0, 0};
    Quatd rotation{0, 0, 0, 1};
    Vec3d scale{1, 1, 1};
};
Trs decomposeMatrix(const Matrix4& m);

// A node's local matrix from its translation, rotation and scale.
Matrix4 composeMatrix(const Vec3d& translation, const Quatd& rotation, const Vec3d& scale);
Matrix4 multiply(const Matrix4& a, const Matrix4& b);
// The inverse of an affine matrix; throws when it has none.
Matrix4 inverseAffine(const Matrix4& m);

}  // namespace trevik::pack
