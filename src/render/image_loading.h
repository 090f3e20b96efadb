#pragma once
// The rules of the image list (render/image_files.h) as code: whether a file is read, how it is
// read and what it must be. M4Renderer::loadImages and the pack validator (velmar-check DIR) both
// go through these functions, so the validator reports exactly what the renderer would refuse.
// Standard library and the LithTech loaders only.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "lithtech/rigid_models.h"
#include "render/image_files.h"

namespace trevik {

// What one file of the list holds once read; only the member of its kind is filled.
struct ImageFileContents {
    std::vector<std::uint8_t> image;      // texture: the whole file, checked
    std::vector<RigidVertex> rigidModel;  // rigid model: its triangles, texture coordinates as in the file
    MuzzleMesh muzzleMesh;                // muzzle-flash model: read with each triangle on its own image
};

// A file counts as present when its path is a regular file. Asking may throw the filesystem
// library's error (a std::runtime_error) for a path that cannot be queried at all.
bool imageFilePresent(const std::filesystem::path& root, const ImageFile& file);

// Whether the three files the muzzle-flash sprites need (the flash model and both sprite textures)
// are all present: the sprites are drawn with both textures on that model, never with a part of it.
bool flashSetComplete(const std::filesystem::path& root);

// Whether the load reads `file` at all: a required file always (its absence then fails with the
// reader's message), an optional one or the HUD atlas when present, a file of the flash set when
// the set is complete, the five-spike model when the set is complete and it is present.
bool imageFileIsRead(const std::filesystem::path& root, const ImageFile& file);

// The bytes of a texture file: readAsset under the file's limit.
std::vector<std::uint8_t> readTextureFile(const std::filesystem::path& root, const ImageFile& file);
// What a texture file must be: checkDtx, and for the HUD atlas exactly hudAtlasWidth x
// hudAtlasHeight ("Orsa HUD atlas dimensions do not match").
void checkTextureFile(const std::vector<std::uint8_t>& image, const ImageFile& file);

// Reads and checks one file by its kind (a texture: readTextureFile then checkTextureFile). Throws
// the loader's std::runtime_error.
ImageFileContents readImageFile(const std::filesystem::path& root, const ImageFile& file);

// The HK69 grenade model is drawn with a corner of the HK69's weapon texture: its coordinates are
// moved into that corner.
void mapGrenadeTextureCoordinates(std::vector<RigidVertex>& vertices);

}  // namespace trevik
