#pragma once
// PNG files of rendered frames: 8-bit RGB, each row filtered ("Up" or "Sub", whichever is smaller)
// and deflated with the fixed Huffman code and a small LZ77 match search. The same pixels give
// the same bytes on every run and in both builds.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace trevik::preview {

// The PNG bytes of `pixels` (A8R8G8B8, row by row from the top; alpha is dropped).
std::vector<std::uint8_t> encodePng(std::uint32_t width, std::uint32_t height,
                                    const std::vector<std::uint32_t>& pixels);

// Writes encodePng's bytes to `path`; false when the file cannot be written completely.
bool writePng(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height,
              const std::vector<std::uint32_t>& pixels);

}  // namespace trevik::preview
