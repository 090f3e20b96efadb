/*
 * Accepts or refuses a texture file as raw bytes, without decoding a pixel. checkDtx runs its
 * checks in a fixed order, later ones relying on earlier ones: the kind check proves that the
 * header is there to read, the dimension check bounds the sides and levels, and the size check
 * then sums the levels. loadDtx passes a file through readAsset and checkDtx before its bytes
 * replace the caller's image.
 */
#include "lithtech/dtx.h"

#include <stdexcept>

#include "lithtech/asset_reading.h"

namespace trevik {
namespace {

// Header offsets of the fields that are read; everything else in the 164 bytes is stepped over.
constexpr std::size_t versionOffset = 4;
constexpr std::size_t widthOffset = 8;
constexpr std::size_t heightOffset = 10;
constexpr std::size_t levelsOffset = 12;
constexpr std::size_t formatOffset = 26;

std::uint16_t u16At(const std::vector<std::uint8_t>& image, std::size_t offset) {
    // Little-endian whatever the host: bytes FB FF give 0xFB | 0xFF00 = 0xFFFB. The caller ensures
    // that offset + 1 lies inside the image.
    return static_cast<std::uint16_t>(image[offset] | (image[offset + 1] << 8));
}

bool isKnownFormat(std::uint8_t value) {
    return value == static_cast<std::uint8_t>(DtxFormat::bgra) || value == static_cast<std::uint8_t>(DtxFormat::bc1) ||
           value == static_cast<std::uint8_t>(DtxFormat::bc3);
}

void checkKind(const std::vector<std::uint8_t>& image) {
    // The length test comes first, so that short-circuiting keeps the reads after it inside the
    // image.
    if (image.size() < dtxHeaderSize || u16At(image, versionOffset) != dtxVersion ||
        !isKnownFormat(image[formatOffset]))
        throw std::runtime_error("Expected a BGRA, BC1 or BC3 LithTech DTX texture");
}

void checkDimensions(const DtxHeader& header) {
    if (header.width < 1 || header.width > dtxMaxSide || header.height < 1 || header.height > dtxMaxSide ||
        header.levels < 1 || header.levels > dtxMaxLevels)
        throw std::runtime_error("Invalid LithTech texture dimensions");
}

// At most 13 levels of at most 4096 x 4096 x 4 bytes: the sum fits easily in 64 bits.
void checkPixelData(const std::vector<std::uint8_t>& image, const DtxHeader& header) {
    std::uint64_t needed = 0;
    for (std::uint32_t level = 0; level < header.levels; ++level)
        needed += dtxLevelSize(header.format, header.width, header.height, level);
    // checkKind has already ensured at least dtxHeaderSize bytes, so this unsigned subtraction
    // cannot wrap.
    if (image.size() - dtxHeaderSize < needed) throw std::runtime_error("Truncated LithTech DTX texture");
}

}  // namespace

std::uint64_t dtxLevelSize(DtxFormat format, std::uint32_t width, std::uint32_t height, std::uint32_t level) {
    // Shifting a 32-bit value by 32 or more is undefined, hence the test on level; a side shifted
    // down to 0 counts as 1.
    const std::uint64_t w = level < 32 && (width >> level) > 1 ? width >> level : 1;
    const std::uint64_t h = level < 32 && (height >> level) > 1 ? height >> level : 1;
    switch (format) {
        case DtxFormat::bgra:
            return w * h * 4;
        case DtxFormat::bc1:
            // Partial blocks round up: a 10 x 5 level takes 3 x 2 blocks, 48 bytes.
            return ((w + 3) / 4) * ((h + 3) / 4) * 8;
        case DtxFormat::bc3:
            return ((w + 3) / 4) * ((h + 3) / 4) * 16;
    }
    return 0;
}

DtxHeader dtxHeader(const std::vector<std::uint8_t>& image) {
    DtxHeader header;
    header.width = u16At(image, widthOffset);
    header.height = u16At(image, heightOffset);
    header.levels = u16At(image, levelsOffset);
    header.format = static_cast<DtxFormat>(image[formatOffset]);
    return header;
}

void checkDtx(const std::vector<std::uint8_t>& image) {
    checkKind(image);
    const DtxHeader header = dtxHeader(image);
    checkDimensions(header);
    checkPixelData(image, header);
}

void loadDtx(const std::filesystem::path& root, const wchar_t* relativePath, std::uint32_t limit,
             std::vector<std::uint8_t>& image) {
    const std::filesystem::path path = root / relativePath;
    if (!std::filesystem::is_regular_file(path)) return;
    std::vector<std::uint8_t> loaded = readAsset(path, limit);
    checkDtx(loaded);
    image = std::move(loaded);
}

}  // namespace trevik
