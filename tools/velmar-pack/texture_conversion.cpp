/*
 * Turns image bytes into 8-bit RGBA pixels and those into the bytes of a DTX texture. dtxFromImage
 * settles the format first, has the size checked against it, then encodes the current level and
 * halves it in turn until the chain ends. Each smaller level is made from the one before it, not
 * from the full picture. Pixels stay in RGBA order through decoding and halving; red and blue
 * change places just when an uncompressed level is written. A refused image ends in an exception
 * whose text goes to the user.
 */
#include "texture_conversion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include "commands.h"
#include "lithtech/dtx.h"
#include "stb_libraries.h"
#include "support/dtx_writer.h"

namespace trevik::pack {
namespace {

// The sRGB curve as 16-bit linear values for each 8-bit code. Everything after this table is
// integer arithmetic, so both builds give the same bytes whatever their pow().
struct LinearTable {
    std::array<std::uint32_t, 256> linear{};
    LinearTable() {
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            const double l = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
            linear[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(std::lround(l * 65535.0));
        }
    }
    // The code whose linear value is nearest.
    std::uint8_t code(std::uint32_t value) const {
        // The first entry not below the value. The binary search needs the table in ascending
        // order, which the sRGB curve gives.
        const auto upper = std::lower_bound(linear.begin(), linear.end(), value);
        // Leaves before `upper - 1` would step in front of the table; value 0 ends here.
        if (upper == linear.begin()) return 0;
        if (upper == linear.end()) return 255;
        const auto lower = upper - 1;
        // A tie goes to the lower code. Codes 0 and 1 hold 0 and 20, so 10 gives code 0 and 11
        // gives code 1.
        return static_cast<std::uint8_t>((value - *lower <= *upper - value ? lower : upper) - linear.begin());
    }
};
// Built on the first call and shared from then on; the language makes that first construction
// thread-safe.
const LinearTable& linearTable() {
    static const LinearTable table;
    return table;
}

// The next multiple of 4, or the side itself if it is one already: 5 gives 8 / 4 * 4 = 8, and 8
// gives 11 / 4 * 4 = 8.
std::uint32_t roundUp4(std::uint32_t side) { return (side + 3) / 4 * 4; }

// Expects a settled format: `automatic` would be held to the block rule below. The atlas test
// comes first, so that a wrong atlas is told its one exact size and not a general limit.
void checkSize(const DecodedImage& image, const TextureOptions& options, TextureFormat format) {
    const std::string size = std::to_string(image.width) + " x " + std::to_string(image.height);
    if (options.hudAtlas && (image.width != 512 || image.height != 256))
        throw std::runtime_error("The HUD atlas is " + size + "; it must be exactly 512 x 256: resize the canvas to 512 x 256");
    if (image.width > dtxMaxSide || image.height > dtxMaxSide)
        throw std::runtime_error("The image is " + size + "; a texture side is at most 4096: resize it to " +
                                 std::to_string(std::min<std::uint32_t>(image.width, 4096)) + " x " +
                                 std::to_string(std::min<std::uint32_t>(image.height, 4096)) + " or less");
    // Applies to the top level alone. Smaller levels do fall below 4 pixels, and compressBlocks
    // fills up their blocks.
    if (format != TextureFormat::bgra && (image.width % 4 != 0 || image.height % 4 != 0))
        throw std::runtime_error("The image is " + size + "; Direct3D 9 needs the sides of a BC1/BC3 texture in "
                                 "multiples of 4: resize it to " + std::to_string(std::min(roundUp4(image.width), 4096u)) +
                                 " x " + std::to_string(std::min(roundUp4(image.height), 4096u)) + ", or give --format bgra");
}

std::vector<std::uint8_t> bgraOf(const DecodedImage& image) {
    std::vector<std::uint8_t> out(image.rgba.size());
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        out[i] = image.rgba[i + 2];
        out[i + 1] = image.rgba[i + 1];
        out[i + 2] = image.rgba[i];
        out[i + 3] = image.rgba[i + 3];
    }
    return out;
}

// BC blocks by stb_dxt (high-quality mode); partial blocks at the right and bottom edges of the
// small levels repeat the last column or row.
std::vector<std::uint8_t> compressBlocks(const DecodedImage& image, bool alpha) {
    std::vector<std::uint8_t> out;
    // Rounded up, so a level 2 or 1 pixels wide still gets one whole block.
    const std::uint32_t bw = (image.width + 3) / 4, bh = (image.height + 3) / 4;
    out.reserve(static_cast<std::size_t>(bw) * bh * (alpha ? 16 : 8));
    std::uint8_t block[64];
    std::uint8_t encoded[16];
    for (std::uint32_t by = 0; by < bh; ++by)
        for (std::uint32_t bx = 0; bx < bw; ++bx) {
            for (std::uint32_t y = 0; y < 4; ++y)
                for (std::uint32_t x = 0; x < 4; ++x) {
                    // In a level 2 pixels wide the four columns of the block read columns 0, 1, 1,
                    // 1. A zero side would wrap round here, but then there are no blocks and the
                    // loop body does not run.
                    const std::uint32_t sx = std::min(bx * 4 + x, image.width - 1);
                    const std::uint32_t sy = std::min(by * 4 + y, image.height - 1);
                    std::copy_n(&image.rgba[(static_cast<std::size_t>(sy) * image.width + sx) * 4], 4, &block[(y * 4 + x) * 4]);
                }
            stb_compress_dxt_block(encoded, block, alpha ? 1 : 0, STB_DXT_HIGHQUAL);
            // A BC3 block fills all 16 bytes, a BC1 block the first 8, so the rest of the buffer
            // must not be copied.
            out.insert(out.end(), encoded, encoded + (alpha ? 16 : 8));
        }
    return out;
}

// One pixel with an alpha of 254 is enough to count, which makes the automatic choice BC3 for the
// whole texture.
bool hasAlpha(const DecodedImage& image) {
    for (std::size_t i = 3; i < image.rgba.size(); i += 4)
        if (image.rgba[i] != 255) return true;
    return false;
}

}  // namespace

DecodedImage decodeImage(const std::vector<std::uint8_t>& bytes) {
    int width = 0, height = 0, channels = 0;
    // stb takes the length as an int, so this has to come before the casts below.
    if (bytes.size() > 0x7FFFFFFF) throw std::runtime_error("The image file is too large");
    // Reads just the header for the sides, without decoding the pixels.
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels))
        throw std::runtime_error(std::string("Not a readable PNG, TGA, JPEG or BMP image: ") + stbi_failure_reason());
    // The side check before decoding, so that a huge image is refused without its pixels in memory.
    if (width > 65536 || height > 65536)
        throw std::runtime_error("The image is " + std::to_string(width) + " x " + std::to_string(height) +
                                 "; a texture side is at most 4096: resize it");
    // The last argument asks for four channels whatever the file holds, so a picture without alpha
    // comes back with 255 there. `channels` receives the file's own count and is not used.
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (pixels == nullptr)
        throw std::runtime_error(std::string("Not a readable PNG, TGA, JPEG or BMP image: ") + stbi_failure_reason());
    DecodedImage image;
    image.width = static_cast<std::uint32_t>(width);
    image.height = static_cast<std::uint32_t>(height);
    // The pixels belong to stb and are copied before they are freed. The cast comes first so that
    // the product is formed in size_t, not in int.
    image.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(pixels);
    return image;
}

DecodedImage decodeImageFile(const std::filesystem::path& path) { return decodeImage(readWholeFile(path)); }

DecodedImage halveInLinearLight(const DecodedImage& image) {
    const LinearTable& table = linearTable();
    DecodedImage out;
    out.width = std::max(1u, image.width / 2);
    out.height = std::max(1u, image.height / 2);
    out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
    // A side of 1 has no second sample, so its box is 1 long and the level keeps that side. Longer
    // sides take boxes of 2: a width of 5 gives 2 pixels, from columns 0 to 3.
    const std::uint32_t sx = image.width > 1 ? 2 : 1, sy = image.height > 1 ? 2 : 1;
    for (std::uint32_t y = 0; y < out.height; ++y)
        for (std::uint32_t x = 0; x < out.width; ++x) {
            std::uint32_t sums[4] = {0, 0, 0, 0};
            for (std::uint32_t dy = 0; dy < sy; ++dy)
                for (std::uint32_t dx = 0; dx < sx; ++dx) {
                    const std::uint8_t* p = &image.rgba[((static_cast<std::size_t>(y) * sy + dy) * image.width + x * sx + dx) * 4];
                    for (int c = 0; c < 3; ++c) sums[c] += table.linear[p[c]];
                    sums[3] += p[3];
                }
            const std::uint32_t n = sx * sy;
            std::uint8_t* q = &out.rgba[(static_cast<std::size_t>(y) * out.width + x) * 4];
            // Adding n / 2 rounds to nearest. Two black and two white pixels sum to 131070, which
            // gives 32768 and code 188, where averaging the stored values would give 128.
            for (int c = 0; c < 3; ++c) q[c] = table.code((sums[c] + n / 2) / n);
            q[3] = static_cast<std::uint8_t>((sums[3] + n / 2) / n);
        }
    return out;
}

std::vector<std::uint8_t> dtxFromImage(const DecodedImage& image, const TextureOptions& options, std::string& chosen) {
    TextureFormat format = options.format;
    // Must come before the size check, which is stricter for block formats than for BGRA.
    if (format == TextureFormat::automatic) format = hasAlpha(image) ? TextureFormat::bc3 : TextureFormat::bc1;
    checkSize(image, options, format);
    chosen = format == TextureFormat::bgra ? "BGRA" : format == TextureFormat::bc1 ? "BC1" : "BC3";
    std::vector<std::uint8_t> pixels;
    std::uint16_t levels = 0;
    DecodedImage level = image;
    while (true) {
        const std::vector<std::uint8_t> data =
            format == TextureFormat::bgra ? bgraOf(level) : compressBlocks(level, format == TextureFormat::bc3);
        pixels.insert(pixels.end(), data.begin(), data.end());
        ++levels;
        // Tested after encoding, so there is at least one level. A 512 x 256 image takes 10 levels
        // to reach 1 x 1, unless dtxMaxLevels stops it sooner.
        if (!options.mips || (level.width == 1 && level.height == 1) || levels == dtxMaxLevels) break;
        if (options.linearLight) {
            level = halveInLinearLight(level);
        } else {
            // Needs the sides of the level being halved, so width and height change only after
            // this call.
            level.rgba = test::halveBgra(level.rgba, level.width, level.height);
            level.width = std::max(1u, level.width / 2);
            level.height = std::max(1u, level.height / 2);
        }
    }
    test::DtxDescription description;
    // The header carries the top level's sides, hence `image` and not the shrunken `level`.
    // checkSize has already limited them, so they fit 16 bits.
    description.width = static_cast<std::uint16_t>(image.width);
    description.height = static_cast<std::uint16_t>(image.height);
    description.levels = levels;
    description.format = format == TextureFormat::bgra ? 3 : format == TextureFormat::bc1 ? 4 : 6;
    description.pixelData = std::move(pixels);
    return test::dtxImage(description);
}

}  // namespace trevik::pack
