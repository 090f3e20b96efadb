#pragma once
// The unanimated single-joint LithTech models: the HK69 grenade and the shotgun shell (ABC version
// 108) and the muzzle flash (ABC version 106), flattened into plain triangle lists for drawing.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "lithtech/math.h"

namespace trevik {

// Three consecutive vertices form a triangle.
struct RigidVertex {
    Vec3 position;
    Vec3 normal;  // unit length, or (0, 0, 0) where the file's normal is degenerate
    float u;
    float v;
};

struct MuzzleVertex {
    Vec3 position;
    float u;
    float v;
};

struct MuzzleMesh {
    std::vector<MuzzleVertex> main;  // every triangle not in `side`
    std::vector<MuzzleVertex> side;  // the triangles whose three corners all have u >= 1.73 in the file
};

// A version 108 file with one joint and one piece (bytes after the piece are ignored), at most
// 256 KiB. Throws the section, node and piece messages, "Expected a LithTech ABC version 108
// projectile" and "Expected a single-joint projectile".
std::vector<RigidVertex> readRigidModel(const std::filesystem::path& path);
std::vector<RigidVertex> readRigidModelFromMemory(const std::vector<std::uint8_t>& file);

// A version 106 file with one joint and 1 to 64 pieces, nothing after the last, at most 256 KiB.
// The file lays three images side by side along u (below 0.65, 1.0 to 1.72, 1.74 to 2.0); unless
// `keepUv`, each triangle's coordinates are mapped onto its own image, clamped to [0, 1]. Throws the
// section, node and piece messages, "Expected a LithTech ABC version 106 muzzle flash" and "Expected
// a single-joint muzzle flash model".
MuzzleMesh readMuzzleMesh(const std::filesystem::path& path, bool keepUv);
MuzzleMesh readMuzzleMeshFromMemory(const std::vector<std::uint8_t>& file, bool keepUv);

}  // namespace trevik
