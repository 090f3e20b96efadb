/*
 * Builds a DTX file image in memory from a description and can write it to disk. dtxImage lays
 * down the header, then appends either the caller's own bytes or the result of encodedLevels,
 * which walks down the mip chain. Each smaller level is halved from the unencoded pixels of the
 * level above, so compression error does not build up from level to level. BC1 and BC3 share
 * encodeBlocks and differ only in the alpha block put before the colour block. The functions keep
 * no state between calls.
 */
#include "support/dtx_writer.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "lithtech/dtx.h"
#include "support/temp_dir.h"

namespace trevik::test {
namespace {

// Stores the low 16 bits in little-endian order whatever the host's byte order; higher bits are
// dropped. The buffer must already reach past at + 1, since nothing is grown here.
void putU16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    out[at] = static_cast<std::uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

void putU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    putU16(out, at, value & 0xFFFF);
    putU16(out, at + 2, value >> 16);
}

// The level < 32 test comes first because shifting a 32-bit value by 32 or more is undefined, and
// a description may ask for that many levels. A side of 20 gives 2 at level 3 and, from level 5
// on, stays at 1.
std::uint32_t levelSide(std::uint32_t side, std::uint32_t level) {
    return level < 32 && (side >> level) > 1 ? side >> level : 1;
}

std::vector<std::uint8_t> patternBgra(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(width) * height * 4);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* pixel = &bgra[(static_cast<std::size_t>(y) * width + x) * 4];
            const bool checker = ((x / 8) + (y / 8)) % 2 != 0;
            // The last column reaches exactly 255; the max keeps a one-pixel-wide image from
            // dividing by zero.
            pixel[0] = static_cast<std::uint8_t>(x * 255 / std::max(1u, width - 1));
            pixel[1] = static_cast<std::uint8_t>(y * 255 / std::max(1u, height - 1));
            pixel[2] = checker ? 224 : 32;
            pixel[3] = 255;
        }
    return bgra;
}

// Pixel at (x, y) with coordinates clamped into the image.
const std::uint8_t* pixelAt(const std::vector<std::uint8_t>& bgra, std::uint32_t width, std::uint32_t height,
                            std::uint32_t x, std::uint32_t y) {
    // Needs an image that is not empty: with a side of 0 the subtraction wraps round and the clamp
    // no longer limits anything.
    return &bgra[(static_cast<std::size_t>(std::min(y, height - 1)) * width + std::min(x, width - 1)) * 4];
}

using Block = std::array<std::array<std::uint8_t, 4>, 16>;

Block blockAt(const std::vector<std::uint8_t>& bgra, std::uint32_t width, std::uint32_t height, std::uint32_t bx,
              std::uint32_t by) {
    Block block{};
    for (std::uint32_t i = 0; i < 16; ++i) {
        // Pixels are taken row by row, the order in which the block formats store their indices: i
        // = 6 is column 2, row 1. Clamping in pixelAt fills the part of a block that hangs over
        // the edge.
        const std::uint8_t* pixel = pixelAt(bgra, width, height, bx * 4 + i % 4, by * 4 + i / 4);
        std::copy(pixel, pixel + 4, block[i].begin());
    }
    return block;
}

std::uint16_t pack565(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

std::array<std::int32_t, 3> unpack565(std::uint16_t c) {
    const std::int32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    // Copies the top bits into the empty low ones so that the full range is kept: 31 becomes 248 |
    // 7 = 255, where a plain shift would stop at 248.
    return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

// Colour endpoints from the block's bounding box, four-colour mode (first endpoint the larger),
// each pixel given the nearest of the four palette colours.
void appendColourBlock(std::vector<std::uint8_t>& out, const Block& block) {
    // The bounds start the wrong way round so that the first pixel replaces both. Pixels are
    // stored B, G, R, hence the 2 - c below.
    std::array<std::uint32_t, 3> low{255, 255, 255}, high{0, 0, 0};  // r, g, b
    for (const auto& pixel : block)
        for (int c = 0; c < 3; ++c) {
            low[c] = std::min<std::uint32_t>(low[c], pixel[2 - c]);
            high[c] = std::max<std::uint32_t>(high[c], pixel[2 - c]);
        }
    // No channel of high is below that of low, so c0 is never the smaller number. That order is
    // what selects four-colour mode in BC1.
    const std::uint16_t c0 = pack565(high[0], high[1], high[2]);
    const std::uint16_t c1 = pack565(low[0], low[1], low[2]);
    std::uint32_t indices = 0;
    // Equal endpoints mean three-colour mode in BC1, where index 3 is transparent black. Leaving
    // all indices at 0 picks c0 for the whole block and avoids that.
    if (c0 != c1) {
        const auto e0 = unpack565(c0), e1 = unpack565(c1);
        std::array<std::array<std::int32_t, 3>, 4> palette{};
        for (int c = 0; c < 3; ++c) {
            palette[0][c] = e0[c];
            palette[1][c] = e1[c];
            // Reds of 224 and 32 come back from 565 as 231 and 33, which gives (462 + 33) / 3 =
            // 165 here and (231 + 66) / 3 = 99 below.
            palette[2][c] = (2 * e0[c] + e1[c]) / 3;
            palette[3][c] = (e0[c] + 2 * e1[c]) / 3;
        }
        for (std::uint32_t i = 0; i < 16; ++i) {
            std::uint32_t best = 0;
            std::int32_t bestDistance = -1;
            for (std::uint32_t p = 0; p < 4; ++p) {
                std::int32_t distance = 0;
                for (int c = 0; c < 3; ++c) {
                    const std::int32_t d = palette[p][c] - block[i][2 - c];
                    distance += d * d;
                }
                // A negative distance means no candidate yet. The strict comparison keeps the
                // lower index on a tie.
                if (bestDistance < 0 || distance < bestDistance) best = p, bestDistance = distance;
            }
            // Pixel 0 sits in the lowest two bits; pixel 5 with index 3 adds 3 << 10.
            indices |= best << (2 * i);
        }
    }
    for (const std::uint32_t value : {std::uint32_t{c0}, std::uint32_t{c1}}) {
        out.push_back(static_cast<std::uint8_t>(value & 0xFF));
        out.push_back(static_cast<std::uint8_t>(value >> 8));
    }
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>((indices >> shift) & 0xFF));
}

// Eight-value alpha mode: endpoints the block's largest and smallest alpha, 3-bit nearest indices.
void appendAlphaBlock(std::vector<std::uint8_t>& out, const Block& block) {
    std::int32_t a0 = 0, a1 = 255;
    for (const auto& pixel : block)
        a0 = std::max<std::int32_t>(a0, pixel[3]), a1 = std::min<std::int32_t>(a1, pixel[3]);
    // Sixteen 3-bit indices take 48 bits, too many for a 32-bit value; only the low six bytes are
    // written out.
    std::uint64_t indices = 0;
    // A first endpoint above the second selects the eight-value mode. With equal alphas the
    // decoder uses the six-value mode, but index 0 still means a0, so zero indices stay correct.
    if (a0 != a1) {
        std::array<std::int32_t, 8> palette{a0, a1};
        // Six steps between the endpoints: for 255 and 0 they run from 1530 / 7 = 218 down to 255
        // / 7 = 36.
        for (std::int32_t k = 1; k <= 6; ++k) palette[k + 1] = ((7 - k) * a0 + k * a1) / 7;
        for (std::uint32_t i = 0; i < 16; ++i) {
            std::uint64_t best = 0;
            std::int32_t bestDistance = 256;
            for (std::uint32_t p = 0; p < 8; ++p) {
                const std::int32_t d = std::abs(palette[p] - block[i][3]);
                if (d < bestDistance) best = p, bestDistance = d;
            }
            indices |= best << (3 * i);
        }
    }
    out.push_back(static_cast<std::uint8_t>(a0));
    out.push_back(static_cast<std::uint8_t>(a1));
    for (int shift = 0; shift < 48; shift += 8) out.push_back(static_cast<std::uint8_t>((indices >> shift) & 0xFF));
}

// Block counts round up, so a side of 5 takes two blocks and a 1x1 level still fills a whole one:
// 8 bytes without alpha, 16 with it.
std::vector<std::uint8_t> encodeBlocks(const std::vector<std::uint8_t>& bgra, std::uint32_t width, std::uint32_t height,
                                       bool withAlpha) {
    std::vector<std::uint8_t> out;
    for (std::uint32_t by = 0; by < (height + 3) / 4; ++by)
        for (std::uint32_t bx = 0; bx < (width + 3) / 4; ++bx) {
            const Block block = blockAt(bgra, width, height, bx, by);
            if (withAlpha) appendAlphaBlock(out, block);
            appendColourBlock(out, block);
        }
    return out;
}

std::vector<std::uint8_t> encodedLevels(const DtxDescription& d) {
    std::vector<std::uint8_t> out;
    // Zero sides are valid in a description but have no pixels to encode, and the clamping in
    // pixelAt could not cope with them.
    if (d.width == 0 || d.height == 0) return out;
    std::vector<std::uint8_t> level = d.bgra.empty() ? patternBgra(d.width, d.height) : d.bgra;
    // Makes the buffer match the stated sides: a short image is padded with zero bytes and a long
    // one cut, so later reads stay inside it.
    level.resize(static_cast<std::size_t>(d.width) * d.height * 4, 0);
    for (std::uint32_t i = 0; i < d.levels; ++i) {
        const std::uint32_t w = levelSide(d.width, i), h = levelSide(d.height, i);
        // halveBgra takes the sides of the level being shrunk, hence i - 1. Its result matches w
        // and h because repeated halving rounds down just as the shift does. Levels past 1x1
        // repeat the single pixel.
        if (i > 0) level = halveBgra(level, levelSide(d.width, i - 1), levelSide(d.height, i - 1));
        const std::vector<std::uint8_t> encoded = d.format == 4   ? encodeBc1(level, w, h)
                                                  : d.format == 6 ? encodeBc3(level, w, h)
                                                                  : level;
        out.insert(out.end(), encoded.begin(), encoded.end());
    }
    return out;
}

}  // namespace

// Adds up dtxLevelSize instead of running the encoder, so no pixels are needed; zero levels give
// 0.
std::size_t dtxPixelBytes(std::uint8_t format, std::uint32_t width, std::uint32_t height, std::uint32_t levels) {
    std::size_t total = 0;
    for (std::uint32_t i = 0; i < levels; ++i)
        total += static_cast<std::size_t>(dtxLevelSize(static_cast<DtxFormat>(format), width, height, i));
    return total;
}

// Averages 2x2 pixels per channel. An odd side loses its last column or row, as 5 becomes 2, while
// a side of 1 samples the same pixel twice through the clamp. Adding 2 before dividing rounds to
// nearest: 1, 2, 2, 2 gives 9 / 4 = 2.
std::vector<std::uint8_t> halveBgra(const std::vector<std::uint8_t>& bgra, std::uint32_t width, std::uint32_t height) {
    const std::uint32_t w = std::max(1u, width / 2), h = std::max(1u, height / 2);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            for (std::uint32_t c = 0; c < 4; ++c) {
                std::uint32_t sum = 0;
                for (std::uint32_t k = 0; k < 4; ++k)
                    sum += pixelAt(bgra, width, height, 2 * x + k % 2, 2 * y + k / 2)[c];
                out[(static_cast<std::size_t>(y) * w + x) * 4 + c] = static_cast<std::uint8_t>((sum + 2) / 4);
            }
    return out;
}

std::vector<std::uint8_t> encodeBc1(const std::vector<std::uint8_t>& bgra, std::uint32_t width, std::uint32_t height) {
    return encodeBlocks(bgra, width, height, false);
}

std::vector<std::uint8_t> encodeBc3(const std::vector<std::uint8_t>& bgra, std::uint32_t width, std::uint32_t height) {
    return encodeBlocks(bgra, width, height, true);
}

std::vector<std::uint8_t> dtxImage(const DtxDescription& description) {
    std::vector<std::uint8_t> image(dtxHeaderSize, 0);
    putU32(image, 0, 0);  // resource type
    putU32(image, 4, static_cast<std::uint32_t>(description.version));
    // Sides and level count go in as given, even when pixelData holds something that does not
    // match them.
    putU16(image, 8, description.width);
    putU16(image, 10, description.height);
    putU16(image, 12, description.levels);
    putU16(image, 14, 0);  // sections
    image[26] = description.format;
    const std::vector<std::uint8_t> pixels =
        description.pixelData ? *description.pixelData : encodedLevels(description);
    image.insert(image.end(), pixels.begin(), pixels.end());
    image.resize(image.size() + description.trailingBytes, 0);
    // Cutting comes last, so the length counts header, pixels and trailing bytes together. A
    // length at or beyond the end changes nothing.
    if (description.truncateTo && *description.truncateTo < image.size()) image.resize(*description.truncateTo);
    return image;
}

void writeDtx(const std::filesystem::path& path, const DtxDescription& description) {
    const std::vector<std::uint8_t> image = dtxImage(description);
    writeFile(path, image.data(), image.size());
}

}  // namespace trevik::test
