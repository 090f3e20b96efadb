#pragma once
// glTF to LithTech ABC: the viewmodel of one weapon (one skin) and the single-joint effect models.
//
// Coordinates: glTF is right-handed, y up, the asset's front along +z, in metres. The viewmodel's
// model space is left-handed, x right, y up, z forward (into the screen), in model units of 0.065
// metres (the game's world unit is one metre). So x is mirrored, and lengths are divided by 0.065
// (then multiplied by --scale). A model exported looking along +z therefore points away from the
// player, with glTF's -x on the player's right.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "gltf.h"
#include "support/abc_writer.h"
#include "common/weapon_index.h"

namespace trevik::pack {

struct ModelOptions {
    // Source animation name -> the names it is written as (one source to several targets).
    std::map<std::string, std::vector<std::string>> renames;
    bool retime = false;  // scale a wrong-length required animation's key times to the required length
    bool fill = false;    // a still bind pose of the required length for a missing required animation
    double scale = 1.0;   // on top of the metre conversion
};

// The viewmodel of `weapon`; warnings (more than four influences, filled animations, meshes left
// out) go to `warnings`. Throws std::runtime_error with the fix for every problem.
test::AbcModel viewmodelFromGltf(const GltfAsset& asset, WeaponIndex weapon, const ModelOptions& options,
                                 std::vector<std::string>& warnings);

enum class RigidKind { shell, grenade, flash, flash5 };
std::optional<RigidKind> rigidKindByName(const std::string& name);

// Every triangle of the first mesh in the scene, placed by its node, as a single-joint model
// (version 108 for the shell and the grenade, 106 for the flashes).
test::AbcModel rigidFromGltf(const GltfAsset& asset, RigidKind kind, double scale);

// Metres in glTF space to model units (x mirrored), and a rigid transform likewise.
inline constexpr double modelUnitsPerMetre = 1.0 / 0.065;

}  // namespace trevik::pack
