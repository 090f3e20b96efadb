/*
 * Writes an animated PNG chunk by chunk, compressing each picture as it comes. The calls go in
 * order: beginApng once, appendApngFrame exactly frameCount times, then endApng. ApngFile carries
 * the stream, the frame count and the sequence number from call to call, and a failed write stays
 * visible in the stream's state until the end.
 */
#include "apng_file.h"

#include <zlib.h>

#include <array>
#include <cstdlib>

namespace trevik::preview {
namespace {

// PNG stores numbers with the highest byte first: 1280 becomes 00 00 05 00.
void putU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void putU16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

// One chunk: length, type, data, and the CRC of type and data (zlib's crc32).
bool writeChunk(std::ofstream& out, const char (&type)[5], const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> chunk;
    // The 12 bytes are length, type and CRC, four each. The length field counts the data alone, so
    // an empty chunk is written with length 0.
    chunk.reserve(data.size() + 12);
    putU32(chunk, static_cast<std::uint32_t>(data.size()));
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    // Starts at offset 4 because the CRC leaves out the length field.
    const uLong crc = crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4));
    putU32(chunk, static_cast<std::uint32_t>(crc));
    out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
    return static_cast<bool>(out);
}

// Picks whichever of left (a), above (b) and upper left (c) is nearest to a + b - c. For 50, 60
// and 40 the estimate is 70, the distances are 20, 10 and 30, and the result is 60. Ties must go
// to a, then b, then c, since the reader repeats the same choice.
int paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// The row filtered by the filter of the smallest sum of absolute (signed) differences, the usual
// heuristic; the filter type byte first.
void appendFilteredRow(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& row,
                       const std::vector<std::uint8_t>& above) {
    std::array<std::vector<std::uint8_t>, 3> candidates;
    std::array<long, 3> sums{};
    const std::size_t n = row.size();
    for (std::size_t f = 0; f < 3; ++f) {
        candidates[f].resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            // Three bytes back is the same colour channel of the pixel to the left; before the
            // first pixel the format counts 0.
            const int left = i >= 3 ? row[i - 3] : 0, up = above[i], upLeft = i >= 3 ? above[i - 3] : 0;
            const int predicted = f == 0 ? left : f == 1 ? paeth(left, up, upLeft) : up;
            // The difference wraps modulo 256, and the reader's addition wraps back. 10 predicted
            // as 20 is stored as 246, which the sum below counts as 10.
            const auto value = static_cast<std::uint8_t>(row[i] - predicted);
            candidates[f][i] = value;
            sums[f] += value < 128 ? value : 256 - value;
        }
    }
    // PNG's numbers for the candidates in the order tried above: Sub, Paeth, Up. The two orders
    // must stay in step.
    static constexpr std::uint8_t filterType[3] = {1, 4, 2};
    std::size_t best = 0;
    for (std::size_t f = 1; f < 3; ++f)
        if (sums[f] < sums[best]) best = f;
    out.push_back(filterType[best]);
    out.insert(out.end(), candidates[best].begin(), candidates[best].end());
}

}  // namespace

// Returns the zlib stream of the filtered rows, or an empty vector when compression fails. The
// caller must supply at least width * height pixels; they are not checked here.
std::vector<std::uint8_t> compressedFrame(std::uint32_t width, std::uint32_t height,
                                          const std::vector<std::uint32_t>& pixels) {
    std::vector<std::uint8_t> filtered;
    filtered.reserve(static_cast<std::size_t>(height) * (width * 3 + 1));
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3), above(row.size(), 0);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // The top byte is dropped: 0xFF336699 gives 33, 66, 99.
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
            row[x * 3] = static_cast<std::uint8_t>(p >> 16);
            row[x * 3 + 1] = static_cast<std::uint8_t>(p >> 8);
            row[x * 3 + 2] = static_cast<std::uint8_t>(p);
        }
        appendFilteredRow(filtered, row, above);
        // The next row is predicted from this one's unfiltered bytes. The first row had zeros
        // above it, as the format requires.
        above.swap(row);
    }
    // The worst-case size on the way in; compress2 replaces it with the real one, to which the
    // buffer is then cut.
    uLongf size = compressBound(static_cast<uLong>(filtered.size()));
    std::vector<std::uint8_t> compressed(size);
    if (compress2(compressed.data(), &size, filtered.data(), static_cast<uLong>(filtered.size()), 6) != Z_OK) return {};
    compressed.resize(size);
    return compressed;
}

// Expects a fresh ApngFile, because framesWritten and sequence are not reset here. The frame count
// must be known now, as it is written ahead of the frames.
bool beginApng(ApngFile& file, const std::filesystem::path& path, std::uint32_t width, std::uint32_t height,
               std::uint32_t frameCount, std::uint16_t delayNumerator, std::uint16_t delayDenominator) {
    file.out.open(path, std::ios::binary | std::ios::trunc);
    file.width = width;
    file.height = height;
    file.frameCount = frameCount;
    file.delayNumerator = delayNumerator;
    file.delayDenominator = delayDenominator;
    static constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    file.out.write(reinterpret_cast<const char*>(signature), 8);
    std::vector<std::uint8_t> header;
    putU32(header, width);
    putU32(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, adaptive filters, no interlace
    std::vector<std::uint8_t> animation;
    putU32(animation, frameCount);
    putU32(animation, 0);  // played in a loop
    return file.out && writeChunk(file.out, "IHDR", header) && writeChunk(file.out, "acTL", animation);
}

bool appendApngFrame(ApngFile& file, const std::vector<std::uint32_t>& pixels) {
    if (file.framesWritten >= file.frameCount || pixels.size() != static_cast<std::size_t>(file.width) * file.height)
        return false;
    std::vector<std::uint8_t> control;
    // Control and fdAT chunks share one counter, while IDAT takes no number. Counting from 0, the
    // first frame uses 0, the second 1 and 2, the third 3 and 4.
    putU32(control, file.sequence++);
    putU32(control, file.width);
    putU32(control, file.height);
    putU32(control, 0);  // x offset
    putU32(control, 0);  // y offset
    // The delay is a fraction of a second: 1 and 30 show the frame for a thirtieth.
    putU16(control, file.delayNumerator);
    putU16(control, file.delayDenominator);
    control.push_back(0);  // dispose: none
    control.push_back(0);  // blend: source (the frame replaces the picture)
    const std::vector<std::uint8_t> data = compressedFrame(file.width, file.height, pixels);
    if (data.empty() || !writeChunk(file.out, "fcTL", control)) return false;
    bool ok = false;
    if (file.framesWritten == 0) {
        // The first frame is the default image, which every PNG reader shows.
        ok = writeChunk(file.out, "IDAT", data);
    } else {
        std::vector<std::uint8_t> frame;
        frame.reserve(data.size() + 4);
        putU32(frame, file.sequence++);
        frame.insert(frame.end(), data.begin(), data.end());
        ok = writeChunk(file.out, "fdAT", frame);
    }
    // Counted even after a failed write; the stream stays failed, so endApng still returns false.
    ++file.framesWritten;
    return ok;
}

bool endApng(ApngFile& file) {
    // With frames missing, no end chunk is written and the result is false.
    const bool ok = file.framesWritten == file.frameCount && writeChunk(file.out, "IEND", {});
    file.out.close();
    // Closing flushes what is still buffered, so a full disk may show only now.
    return ok && !file.out.fail();
}

}  // namespace trevik::preview
