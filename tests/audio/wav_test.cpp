/*
 * Checks how WAV data becomes 16-bit mono samples at 22 050 Hz, and which message a rejected input
 * gets. Most tests build the bytes in memory and pass them to loadWavImage, so a single chunk,
 * length or byte can be bent at a time. Only the last test goes through loadWav and real files,
 * because the size limit and the file name in the message belong to that path. Expected samples
 * are exact, which pins down the integer rounding of both rate conversions.
 */
#include "audio/wav.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "support/temp_dir.h"
#include "support/error_of.h"
#include "support/wav_writer.h"

namespace trevik {
namespace {

using test::WavDescription;
using test::dataChunk;
using test::formatChunk;
using test::rawChunk;
using Samples = std::vector<std::int16_t>;

std::string messageOf(const std::vector<std::uint8_t>& image) {
    return test::errorOf([&] { loadWavImage(image); });
}

// At 44 100 Hz, output i is weighted around in[2i] and in[2i + 1]. For {8, 0, 0, 0, 16} the first
// is (8 + 3 * 8) / 8 = 4, the second 16 / 8 = 2, and the last (3 * 16 + 3 * 16 + 16) / 8 = 14,
// since the reads beyond the end repeat 16. For {-9, 0} the sum is -36, and -4.5 becomes -4.
TEST(Wav, ConvertsEachAcceptedRate) {
    struct Case {
        const char* what;
        std::uint32_t rate;
        Samples in;
        Samples expected;
    } const cases[] = {
        {"22 050 Hz unchanged", 22050, {1, -2, 32767, -32768}, {1, -2, 32767, -32768}},
        // 40/49 steps: i = 1 sits 40/49 of the way to in[1]; the last index clamps to in[n - 1].
        {"18 000 Hz interpolated", 18000, {0, 4900}, {0, 4000, 4900}},
        // -4000 / 49 = -81.6: truncated toward zero, not floored.
        {"18 000 Hz truncates toward zero", 18000, {0, -100}, {0, -81, -100}},
        // [1 3 3 1] / 8 with in[-1] = in[0] and the end clamped: 5 samples give 3.
        {"44 100 Hz filtered", 44100, {8, 0, 0, 0, 16}, {4, 2, 14}},
        {"44 100 Hz truncates toward zero", 44100, {-9, 0}, {-4}},
        {"44 100 Hz single sample", 44100, {-7}, {-7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(loadWavImage(test::wavImage({.sampleRate = c.rate, .samples = c.in})), c.expected);
    }
}

// From 18 000 Hz the length is n * 49 / 40 rounded up: 41 samples make 50.2, hence 51. From 44 100
// Hz it is n / 2 rounded up, so 5 and 6 samples both give 3 and a single sample is not lost.
TEST(Wav, ConvertedLengths) {
    struct Case {
        std::uint32_t rate;
        std::size_t in;
        std::size_t out;
    } const cases[] = {
        {18000, 40, 49}, {18000, 1, 2}, {18000, 41, 51}, {44100, 5, 3}, {44100, 6, 3}, {44100, 1, 1}, {22050, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.in) + " samples");
        const Samples in(c.in, 1000);
        const Samples out = loadWavImage(test::wavImage({.sampleRate = c.rate, .samples = in}));
        // The filter weights add up to one, so a deviation from 1000 at either edge would mean a
        // read outside the input instead of a clamped one.
        EXPECT_EQ(out.size(), c.out);
        // A constant signal stays constant through both filters.
        for (const std::int16_t sample : out) EXPECT_EQ(sample, 1000);
    }
}

// Chunk order is free, unknown chunks are skipped, and the last usable fmt and data win; unusable
// ones are passed over without undoing an earlier one. In the case with two rates the expected {8}
// also proves that 44 100 Hz stayed in force, because at 22 050 Hz both samples would have come
// back.
TEST(Wav, ChunkLayoutsThatLoad) {
    const Samples first{100, 200};
    const Samples second{-5, 6, -7};
    struct Case {
        const char* what;
        std::vector<std::uint8_t> image;
        Samples expected;
    } const cases[] = {
        {"odd chunk with pad byte before fmt",
         test::wavImage({.samples = first, .before = {rawChunk("LIST", {1, 2, 3})}}), first},
        {"data before fmt", test::wavImage({.samples = first, .dataFirst = true}), first},
        {"odd chunk without pad byte at the end",
         test::wavImage({.samples = first, .after = {{"junk", {9, 9, 9}, std::nullopt, false}}}), first},
        {"later data replaces earlier", test::riffImage({formatChunk(22050), dataChunk(first), dataChunk(second)}),
         second},
        {"odd data ignored", test::riffImage({formatChunk(22050), dataChunk(first), rawChunk("data", {1, 2, 3})}),
         first},
        {"unusable fmt, then a usable one",
         test::riffImage({formatChunk(22050, 2), formatChunk(22050), dataChunk(first)}), first},
        {"later unusable rate keeps the earlier one",
         test::riffImage({formatChunk(44100), formatChunk(48000), dataChunk({8, 8})}), {8}},
        {"fmt with extension bytes", test::wavImage({.samples = first, .formatLength = 18}), first},
        {"trailing bytes shorter than a chunk header",
         [&] {
             auto image = test::wavImage({.samples = first});
             // These seven bytes spell "data" and the start of a length, one byte short of the
             // eight a chunk header takes. They are ignored rather than reported as truncated.
             image.insert(image.end(), {0x64, 0x61, 0x74, 0x61, 0x10, 0x00, 0x00});
             return image;
         }(),
         first},
        {"RIFF size field ignored",
         [&] {
             auto image = test::wavImage({.samples = first});
             // Byte 4 is the lowest byte of the little-endian RIFF size, which now disagrees with
             // the real length. Chunk lengths are still checked against the image itself.
             image[4] = 0xFF;
             return image;
         }(),
         first},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(loadWavImage(c.image), c.expected);
    }
}

// The message tells how far parsing got. The header message covers anything without a full 12-byte
// RIFF/WAVE start, the truncated one a chunk that claims more bytes than are left, and the format
// one a well-formed file that ends without a usable fmt or without samples. A length of 0xFFFFFFFF
// must count as truncated, although adding it to an offset in 32 bits would wrap around. An empty
// data chunk, unlike an odd one, does replace earlier samples.
TEST(Wav, MalformedFilesGetTheirMessage) {
    const Samples some{1, 2, 3, 4};
    const std::string header = wavHeaderMessage;
    const std::string truncated = wavTruncatedMessage;
    const std::string format = wavFormatMessage;
    // Overwrites one byte of an otherwise good image: offset 0 is the R of RIFF, offset 11 the
    // last letter of WAVE.
    auto replaced = [&](std::size_t at, char value) {
        auto image = test::wavImage({.samples = some});
        image[at] = static_cast<std::uint8_t>(value);
        return image;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> image;
        std::string message;
    } const cases[] = {
        {"empty", {}, header},
        {"11 bytes", test::wavImage({.samples = some, .truncateTo = 11}), header},
        {"not RIFF", replaced(0, 'X'), header},
        {"not WAVE", replaced(11, 'X'), header},
        {"data runs past the end", test::wavImage({.samples = some, .truncateTo = 50}), truncated},
        {"last chunk claims one byte more",
         test::wavImage({.samples = some, .after = {{"LIST", {1, 2}, 3, true}}}), truncated},
        {"huge length", test::wavImage({.samples = some, .before = {{"LIST", {}, 0xFFFFFFFF, true}}}), truncated},
        {"stereo", test::wavImage({.channels = 2, .samples = some}), format},
        {"8-bit", test::wavImage({.bitsPerSample = 8, .samples = some}), format},
        {"48 000 Hz", test::wavImage({.sampleRate = 48000, .samples = some}), format},
        {"11 025 Hz", test::wavImage({.sampleRate = 11025, .samples = some}), format},
        {"float", test::wavImage({.formatTag = 3, .samples = some}), format},
        {"fmt of 14 bytes", test::wavImage({.samples = some, .formatLength = 14}), format},
        {"no fmt", test::wavImage({.samples = some, .omitFormat = true}), format},
        {"no data", test::wavImage({.samples = some, .omitData = true}), format},
        {"only odd data", test::wavImage({.samples = some, .oddDataByte = true}), format},
        {"empty data", test::wavImage({.samples = {}}), format},
        {"empty data replaces samples", test::riffImage({formatChunk(22050), dataChunk(some), dataChunk({})}), format},
        {"header only", test::riffImage({}), format},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(messageOf(c.image), c.message);
    }
}

TEST(Wav, FilesAreReadUnderTheOneMebibyteLimit) {
    test::TempDir dir;
    // 44 bytes of header and chunk headers, then data up to exactly 1 MiB.
    const std::size_t limitSamples = (0x100000 - 44) / 2;
    test::writeWav(dir / "limit.wav", {.samples = Samples(limitSamples, 3)});
    test::writeWav(dir / "over.wav", {.samples = Samples(limitSamples + 1, 3)});
    // Guards the arithmetic above: if the writer's headers took anything but 44 bytes, the two
    // files would no longer sit on either side of the limit.
    ASSERT_EQ(std::filesystem::file_size(dir / "limit.wav"), 0x100000u);

    // The limit is inclusive. The sample count comes back unchanged because the file is written at
    // 22 050 Hz and needs no conversion.
    EXPECT_EQ(loadWav(dir / "limit.wav").size(), limitSamples);
    struct Case {
        std::filesystem::path path;
        std::string message;
    } const cases[] = {
        {dir / "over.wav", "Could not open asset or asset size is invalid: over.wav"},
        {dir / "missing.wav", "Could not open asset or asset size is invalid: missing.wav"},
    };
    for (const Case& c : cases) {
        // A file that is too large and one that does not exist give the same message, with the
        // bare file name instead of the full path. The explicit failure after the call catches a
        // load that wrongly succeeds.
        try {
            loadWav(c.path);
            ADD_FAILURE() << "no exception for " << c.path;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace trevik
