#pragma once
// LithTech DTX textures: the check every texture passes before the renderer sees it, and the load
// of an optional texture. An image is the whole file exactly as stored; pixels are not decoded
// here, the renderer hands BGRA, BC1 and BC3 data to Direct3D as they are (BC1/BC3 as DXT1/DXT5).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace trevik {

// The pixel format byte at offset 26. Every other value is refused.
enum class DtxFormat : std::uint8_t {
    bgra = 3,  // 32 bits per pixel, bytes B, G, R, A
    bc1 = 4,   // 8 bytes per 4 x 4 block
    bc3 = 6,   // 16 bytes per 4 x 4 block
};

// The fixed header in front of the pixel data; the mip levels follow it, largest first.
inline constexpr std::size_t dtxHeaderSize = 164;
// The 16-bit version value at offset 4 (the low half of the file's 32-bit version -5).
inline constexpr std::uint16_t dtxVersion = 0xFFFB;
inline constexpr std::uint16_t dtxMaxSide = 4096;
inline constexpr std::uint16_t dtxMaxLevels = 13;

// The header fields the plug-in relies on, as stored.
struct DtxHeader {
    std::uint16_t width = 0;   // pixels, 1..4096 in a checked image
    std::uint16_t height = 0;  // pixels, 1..4096 in a checked image
    std::uint16_t levels = 0;  // mip levels stored, 1..13 in a checked image
    DtxFormat format = DtxFormat::bgra;
};

// Bytes of mip level `level` (0 = the full image): its sides are max(1, side >> level); BGRA takes
// 4 bytes a pixel, BC1 8 and BC3 16 bytes a started 4 x 4 block.
std::uint64_t dtxLevelSize(DtxFormat format, std::uint32_t width, std::uint32_t height, std::uint32_t level);

// Throws std::runtime_error unless `image` is an acceptable DTX file:
// "Expected a BGRA, BC1 or BC3 LithTech DTX texture" (shorter than the header, version not -5,
// format not 3, 4 or 6), "Invalid LithTech texture dimensions" (a side outside 1..4096, levels
// outside 1..13), "Truncated LithTech DTX texture" (fewer bytes than the header plus every level).
// Bytes after the last level are allowed.
void checkDtx(const std::vector<std::uint8_t>& image);

// The header fields of an image that has passed checkDtx.
DtxHeader dtxHeader(const std::vector<std::uint8_t>& image);

// Loads an optional texture: only when root / relativePath is a regular file, `image` becomes
// readAsset(path, limit) and is checked; otherwise `image` keeps what it held. The errors of
// readAsset and checkDtx propagate (a throw leaves `image` as it was), as does the filesystem
// error for a path that cannot even be queried.
void loadDtx(const std::filesystem::path& root, const wchar_t* relativePath, std::uint32_t limit,
             std::vector<std::uint8_t>& image);

}  // namespace trevik
