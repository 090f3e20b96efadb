/*
 * Turns 32-bit pixels into a PNG image in memory and can store it on disk. Pixels first become
 * filtered RGB rows, those are compressed into a deflate stream, and that stream, between its zlib
 * header and checksum, becomes the one IDAT chunk. Every chunk goes through the same helper, which
 * adds length, type and CRC. Encoding keeps no state between calls apart from a constant CRC table
 * built on first use.
 */
#include "png_file.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>

namespace trevik::preview {
namespace {

// Table-driven, reflected CRC-32. The result still lacks the final inversion, which lets a caller
// pass it back in as `crc` to continue over more data; appendChunk applies the closing XOR.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0xFFFFFFFFu) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

std::uint32_t adler32(const std::vector<std::uint8_t>& data) {
    std::uint32_t a = 1, b = 0;
    for (const std::uint8_t byte : data) {
        // Reducing both sums at every byte keeps them below 65521, so `b` fits the upper 16 bits
        // of the result and nothing overflows, however long the input. Empty input gives 1.
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

// Bits into bytes, least significant first, as deflate packs them.
class BitWriter {
public:
    void bits(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) put((value >> i) & 1);
    }
    // Huffman codes go most significant bit first.
    void code(std::uint32_t value, int length) {
        for (int i = length - 1; i >= 0; --i) put((value >> i) & 1);
    }
    std::vector<std::uint8_t> finish() {
        // A partly filled last byte goes out with its unused high bits zero. The buffer is moved
        // out, so the writer is spent after this call.
        if (used_ != 0) bytes_.push_back(current_);
        return std::move(bytes_);
    }

private:
    void put(std::uint32_t bit) {
        // `used_` is the next free bit position, 0 to 7. A full byte is flushed at once, so
        // `current_` holds only pending bits.
        current_ = static_cast<std::uint8_t>(current_ | bit << used_);
        if (++used_ == 8) {
            bytes_.push_back(current_);
            current_ = 0;
            used_ = 0;
        }
    }
    std::vector<std::uint8_t> bytes_;
    std::uint8_t current_ = 0;
    int used_ = 0;
};

// The fixed literal/length code of deflate.
void literalOrLength(BitWriter& out, std::uint32_t symbol) {
    // The four ranges have code lengths of 8, 9, 7 and 8 bits. Symbol 143 becomes 0x30 + 143 =
    // 0xBF in 8 bits, while 144 starts the 9-bit codes at 0x190. The end marker 256 is seven zero
    // bits.
    if (symbol < 144)
        out.code(0x30 + symbol, 8);
    else if (symbol < 256)
        out.code(0x190 + symbol - 144, 9);
    else if (symbol < 280)
        out.code(symbol - 256, 7);
    else
        out.code(0xC0 + symbol - 280, 8);
}

// Entry l is the shortest length that symbol 257 + l stands for; lengthExtra[l] is the number of
// bits that carry the remainder. The two tables must stay in step, as must the distance pair
// below.
constexpr std::array<std::uint16_t, 29> lengthBase{3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                   31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> lengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                   2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> distanceBase{1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                                     33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                                     1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> distanceExtra{0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                     6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Writes a back-reference as length symbol, length remainder, distance code, distance remainder,
// the order a decoder expects. Length must be 3 to 258 and distance 1 to 32768; a smaller value
// would run the downward searches past index 0. Length 20 finds base 19 at index 12, giving symbol
// 269 and remainder 1 in 2 bits. Distance 10 finds base 9 at index 6, giving code 6 and remainder
// 1 in 2 bits.
void match(BitWriter& out, std::uint32_t length, std::uint32_t distance) {
    // Searching from the top gives length 258 its own symbol 285 with no extra bits, instead of
    // base 227 plus a remainder of 31.
    std::size_t l = lengthBase.size() - 1;
    while (lengthBase[l] > length) --l;
    literalOrLength(out, static_cast<std::uint32_t>(257 + l));
    out.bits(length - lengthBase[l], lengthExtra[l]);
    std::size_t d = distanceBase.size() - 1;
    while (distanceBase[d] > distance) --d;
    out.code(static_cast<std::uint32_t>(d), 5);
    out.bits(distance - distanceBase[d], distanceExtra[d]);
}

// One fixed-Huffman block with a greedy match search over a hash of the next three bytes.
std::vector<std::uint8_t> deflate(const std::vector<std::uint8_t>& data) {
    constexpr std::size_t window = 32768, hashSize = 1 << 16;
    BitWriter out;
    out.bits(1, 1);  // the last block
    out.bits(1, 2);  // fixed Huffman codes
    // The latest position seen for each hash, or -1 for none. With no chain of older positions,
    // each step tries one candidate at most.
    std::vector<std::int64_t> head(hashSize, -1);
    const auto hashAt = [&](std::size_t i) {
        // Reads three bytes, so callers must check that i + 3 does not pass the end. Different
        // triples can share a slot, which is why a candidate is still compared byte by byte.
        return ((data[i] << 10) ^ (data[i + 1] << 5) ^ data[i + 2]) & (hashSize - 1);
    };
    std::size_t i = 0;
    while (i < data.size()) {
        std::uint32_t bestLength = 0, bestDistance = 0;
        if (i + 3 <= data.size()) {
            const std::size_t h = hashAt(i);
            const std::int64_t candidate = head[h];
            head[h] = static_cast<std::int64_t>(i);
            if (candidate >= 0 && i - static_cast<std::size_t>(candidate) <= window) {
                const std::size_t from = static_cast<std::size_t>(candidate);
                // The match may run past `i` into the bytes it is itself producing, which deflate
                // allows. Seven equal bytes become one literal and then a match of length 6 at
                // distance 1.
                std::uint32_t length = 0;
                while (length < 258 && i + length < data.size() && data[from + length] == data[i + length]) ++length;
                if (length >= 3) {
                    bestLength = length;
                    bestDistance = static_cast<std::uint32_t>(i - from);
                }
            }
        }
        if (bestLength >= 3) {
            match(out, bestLength, bestDistance);
            // Positions inside the match are entered too, so later data can refer to them. The
            // start `i` was already entered above.
            for (std::size_t k = 1; k < bestLength && i + k + 3 <= data.size(); ++k)
                head[hashAt(i + k)] = static_cast<std::int64_t>(i + k);
            i += bestLength;
        } else {
            literalOrLength(out, data[i]);
            ++i;
        }
    }
    // The end-of-block symbol is needed even for empty input, which yields just the block header
    // and this marker.
    literalOrLength(out, 256);
    return out.finish();
}

void appendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void appendChunk(std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& data) {
    appendBigEndian(png, static_cast<std::uint32_t>(data.size()));
    // Taken after the length field, because the CRC covers the type and the data but not the
    // length.
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    appendBigEndian(png, crc32(png.data() + start, png.size() - start) ^ 0xFFFFFFFFu);
}

// The rows with their filter bytes: "Sub" or "Up", whichever leaves the smaller sum of residues.
std::vector<std::uint8_t> filteredRows(std::uint32_t width, std::uint32_t height,
                                       const std::vector<std::uint32_t>& pixels) {
    // Three bytes per pixel. `pixels` must hold at least width * height entries, as the loop below
    // indexes it unchecked.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    // The row above the first one counts as zeros, as PNG defines it, so "Up" leaves the first
    // row's bytes unchanged.
    std::vector<std::uint8_t> previous(rowBytes, 0), row(rowBytes), sub(rowBytes), up(rowBytes), out;
    out.reserve((rowBytes + 1) * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
            row[x * 3] = static_cast<std::uint8_t>(p >> 16);
            row[x * 3 + 1] = static_cast<std::uint8_t>(p >> 8);
            row[x * 3 + 2] = static_cast<std::uint8_t>(p);
        }
        std::uint64_t subCost = 0, upCost = 0;
        for (std::size_t i = 0; i < rowBytes; ++i) {
            // Differences wrap modulo 256 and the decoder's addition wraps back. The first pixel
            // has no left neighbour and is stored as it is.
            sub[i] = static_cast<std::uint8_t>(row[i] - (i >= 3 ? row[i - 3] : 0));
            up[i] = static_cast<std::uint8_t>(row[i] - previous[i]);
            // Residues are weighed as signed bytes, so small steps down cost as little as small
            // steps up: 10 - 12 is stored as 254 and costs 2.
            subCost += static_cast<std::uint64_t>(std::abs(static_cast<std::int8_t>(sub[i])));
            upCost += static_cast<std::uint64_t>(std::abs(static_cast<std::int8_t>(up[i])));
        }
        // A tie goes to "Sub". The byte pushed next is PNG's filter type, 1 for "Sub" and 2 for
        // "Up".
        const bool useUp = upCost < subCost;
        out.push_back(useUp ? 2 : 1);
        const std::vector<std::uint8_t>& chosen = useUp ? up : sub;
        out.insert(out.end(), chosen.begin(), chosen.end());
        // The unfiltered row becomes the reference for the next one; `row` takes the old buffer,
        // which the next pass overwrites completely.
        previous.swap(row);
    }
    return out;
}

}  // namespace

std::vector<std::uint8_t> encodePng(std::uint32_t width, std::uint32_t height,
                                    const std::vector<std::uint32_t>& pixels) {
    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    appendBigEndian(header, width);
    appendBigEndian(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, adaptive filters, no interlace
    appendChunk(png, "IHDR", header);
    const std::vector<std::uint8_t> raw = filteredRows(width, height, pixels);
    std::vector<std::uint8_t> zlib{0x78, 0x01};
    const std::vector<std::uint8_t> deflated = deflate(raw);
    zlib.insert(zlib.end(), deflated.begin(), deflated.end());
    // The zlib checksum covers the uncompressed bytes, here the filtered rows with their filter
    // bytes, not the deflated ones.
    appendBigEndian(zlib, adler32(raw));
    appendChunk(png, "IDAT", zlib);
    appendChunk(png, "IEND", {});
    return png;
}

bool writePng(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height,
              const std::vector<std::uint32_t>& pixels) {
    const std::vector<std::uint8_t> png = encodePng(width, height, pixels);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Stream errors stick, so this one test covers a failed open, a failed write and a failed
    // flush.
    return static_cast<bool>(file.flush());
}

}  // namespace trevik::preview
