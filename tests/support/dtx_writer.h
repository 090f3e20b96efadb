#pragma once
// DTX textures for fixtures and the sample pack, written from a small description.
//
// The common case is one line: `writeDtx(dir / "V_AK47.DTX", {.width = 64, .height = 64, .levels = 7,
// .format = 4})` writes a BC1 texture with a generated pattern and every mip level. Give `bgra` to
// choose the pixels of the full image; the smaller levels are box-filtered from it and every level is
// then encoded in the chosen format. Every other field bends one rule so that a test can break
// exactly one thing: the version field, the format byte, the stored sides and level count (written
// as given, even 0 or above the plug-in's limits), the pixel data itself, extra bytes at the end,
// or a file cut short.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace trevik::test {

struct DtxDescription {
    std::uint16_t width = 4;
    std::uint16_t height = 4;
    std::uint16_t levels = 1;
    std::uint8_t format = 3;           // 3 BGRA, 4 BC1, 6 BC3; any other value is stored as given and its
                                       // levels are written as BGRA data
    std::int32_t version = -5;         // the 32-bit version field at offset 4 (the plug-in reads its low half)
    std::vector<std::uint8_t> bgra{};  // the full image, width x height pixels of B, G, R, A, row by
                                       // row; empty = a generated pattern (gradient with a checker)
    std::optional<std::vector<std::uint8_t>> pixelData{};  // written after the header instead of
                                                           // the encoded levels
    std::size_t trailingBytes = 0;                         // zero bytes after the last level
    std::optional<std::size_t> truncateTo{};               // cut the finished image to this many bytes
};

// The pixel data bytes of `levels` mip levels of a valid texture in that format (3, 4 or 6).
std::size_t dtxPixelBytes(std::uint8_t format, std::uint32_t width, std::uint32_t height, std::uint32_t levels);

// The image of the full-size level, box-filtered down by one level: sides max(1, side / 2).
std::vector<std::uint8_t> halveBgra(const std::vector<std::uint8_t>& bgra, std::uint32_t width, std::uint32_t height);

// Encodes a BGRA image as BC1 (colour only, opaque) or BC3 (colour and 8-bit alpha) blocks; partial
// blocks at the right and bottom edges repeat the last column or row.
std::vector<std::uint8_t> encodeBc1(const std::vector<std::uint8_t>& bgra, std::uint32_t width, std::uint32_t height);
std::vector<std::uint8_t> encodeBc3(const std::vector<std::uint8_t>& bgra, std::uint32_t width, std::uint32_t height);

// The file image of a description: the 164-byte header (resource type 0, version, sides, level
// count, no sections, format byte at offset 26, empty command string), then the pixel data.
std::vector<std::uint8_t> dtxImage(const DtxDescription& description);

// Writes the image of a description to `path`, creating its directories.
void writeDtx(const std::filesystem::path& path, const DtxDescription& description);

}  // namespace trevik::test
