#pragma once
// The way back from the plug-in's models to glTF 2.0, the exact inverse of model_conversion's
// coordinate change: velmar-samplepack --sources writes the sample pack's models with it, and
// the tests build their glTF fixtures from small ABC descriptions with it, then break them.

#include <cstdint>
#include <string>
#include <vector>

#include "support/abc_writer.h"

namespace trevik::pack {

enum class GltfLayout {
    embedded,  // ".gltf" with the buffer as a base64 data URI
    external,  // ".gltf" whose buffer is the file `externalName` beside it (returned in `buffer`)
    binary,    // ".glb"
};

struct GltfFile {
    std::vector<std::uint8_t> bytes;   // the .gltf or .glb file
    std::vector<std::uint8_t> buffer;  // the external buffer (GltfLayout::external only)
};

// A skinned viewmodel: one joint node per ABC node (rest pose = bind pose), one mesh per piece
// (material "hands" for texture 1, "weapon" otherwise), the sockets as child nodes "muzzle" and
// "ejection" of their nodes (`muzzleSocket` names the socket written as "muzzle"), and every
// animation with LINEAR translation and rotation channels for every joint.
GltfFile viewmodelGltf(const test::AbcModel& model, const std::string& muzzleSocket, GltfLayout layout,
                       const std::string& externalName = "buffer.bin");

// The single piece of an effect model as an unskinned mesh.
GltfFile rigidGltf(const test::AbcModel& model, GltfLayout layout, const std::string& externalName = "buffer.bin");

// A PNG of a BGRA image (stb_image_write).
std::vector<std::uint8_t> pngOfBgra(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& bgra);

}  // namespace trevik::pack
