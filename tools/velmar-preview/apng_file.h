#pragma once
// Animated PNG files of rendered clips: 8-bit RGB frames, each row filtered ("Sub", "Up" or
// "Paeth", whichever sums smallest) and compressed with zlib, played in a loop at a fixed frame
// rate. Every frame is a whole picture (no regions, no blending with the frame before), so each
// frame of the file is exactly the renderer's frame. A viewer without animation support shows the
// first frame.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace trevik::preview {

struct ApngFile {
    std::ofstream out;
    std::uint32_t width = 0, height = 0;
    std::uint32_t frameCount = 0;  // announced in the header
    std::uint32_t framesWritten = 0;
    std::uint32_t sequence = 0;  // the next chunk sequence number
    std::uint16_t delayNumerator = 1, delayDenominator = 30;
};

// Opens `path` and writes the header for `frameCount` frames of width x height shown for
// `delayNumerator` / `delayDenominator` seconds each. False when the file cannot be written.
bool beginApng(ApngFile& file, const std::filesystem::path& path, std::uint32_t width, std::uint32_t height,
               std::uint32_t frameCount, std::uint16_t delayNumerator, std::uint16_t delayDenominator);

// Appends the next frame (A8R8G8B8, row by row from the top; alpha is dropped). False when more
// frames are given than announced or the file cannot be written.
bool appendApngFrame(ApngFile& file, const std::vector<std::uint32_t>& pixels);

// Ends the file; false unless exactly the announced frames were written and the file is complete.
bool endApng(ApngFile& file);

// The filtered and zlib-compressed image data of one frame, as it goes into IDAT or fdAT.
std::vector<std::uint8_t> compressedFrame(std::uint32_t width, std::uint32_t height,
                                          const std::vector<std::uint32_t>& pixels);

}  // namespace trevik::preview
