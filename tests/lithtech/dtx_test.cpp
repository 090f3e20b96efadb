/*
 * Generates DTX images from short descriptions, many of them broken on purpose, and checks what
 * the reader accepts, which error it gives and what it leaves untouched. A description becomes
 * bytes through the test writer, then goes to checkDtx directly or through a file to loadDtx.
 * Images count as readable by dtxHeader only after checkDtx has passed them. The last test turns
 * to the writer itself and decodes its compressed blocks by hand.
 */
#include "lithtech/dtx.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "lithtech/asset_reading.h"
#include "support/dtx_writer.h"
#include "support/temp_dir.h"

namespace trevik {
namespace {

using test::DtxDescription;
using test::dtxImage;

// The tests compare the whole message, so these texts must stay identical to the ones the reader
// throws.
const std::string notDtx = "Expected a BGRA, BC1 or BC3 LithTech DTX texture";
const std::string badDimensions = "Invalid LithTech texture dimensions";
const std::string truncated = "Truncated LithTech DTX texture";

// The message checkDtx throws, or nothing when the image is accepted.
std::optional<std::string> checkMessage(const std::vector<std::uint8_t>& image) {
    // Only runtime errors become a message; an exception of another kind leaves the function and
    // fails the test.
    try {
        checkDtx(image);
        return std::nullopt;
    } catch (const std::runtime_error& error) {
        return std::string(error.what());
    }
}

// The rows also fix the order of the checks: version and format first, then dimensions and levels,
// then size. A width of 5000 without pixels is therefore a dimension error, not a truncated file.
TEST(Dtx, CheckAcceptsOrRejectsEachHeaderField) {
    struct Case {
        const char* what;
        // Fields a row does not name keep the writer's defaults. Version 0xFFFB is accepted
        // because its low 16 bits, read as signed, are -5.
        DtxDescription description;
        // Empty means the image must be accepted.
        std::optional<std::string> expected;
    } const cases[] = {
        {"BGRA 1x1, one level (168 bytes)", {.width = 1, .height = 1}, std::nullopt},
        {"BC1 4x4, three levels of one block each", {.levels = 3, .format = 4}, std::nullopt},
        {"BC3 5x3: partial blocks count whole", {.width = 5, .height = 3, .levels = 3, .format = 6}, std::nullopt},
        {"BC1 4096x1 with all 13 levels", {.width = 4096, .height = 1, .levels = 13, .format = 4}, std::nullopt},
        {"more levels than halvings: small levels stay 1x1", {.width = 2, .height = 2, .levels = 13}, std::nullopt},
        {"bytes after the last level", {.width = 8, .height = 8, .format = 6, .trailingBytes = 100}, std::nullopt},
        {"only the low half of the version is read", {.version = 0xFFFB}, std::nullopt},
        {"header only, 163 bytes", {.pixelData = std::vector<std::uint8_t>{}, .truncateTo = 163}, notDtx},
        {"empty file", {.truncateTo = 0}, notDtx},
        {"version -4", {.version = -4}, notDtx},
        {"format 5", {.format = 5}, notDtx},
        {"format 0", {.format = 0}, notDtx},
        {"format 6 on a broken version still says format", {.format = 6, .version = 108}, notDtx},
        {"width 4097", {.width = 4097, .height = 16, .pixelData = std::vector<std::uint8_t>(16)}, badDimensions},
        {"height 0", {.width = 4, .height = 0}, badDimensions},
        {"width 0", {.width = 0, .height = 4}, badDimensions},
        {"no levels", {.levels = 0}, badDimensions},
        {"14 levels", {.width = 4096, .height = 4, .levels = 14, .format = 4}, badDimensions},
        {"dimensions checked before size", {.width = 5000, .pixelData = std::vector<std::uint8_t>{}}, badDimensions},
        {"BC1 4x4 three levels, one byte short", {.levels = 3, .format = 4, .truncateTo = 164 + 24 - 1}, truncated},
        {"BGRA 1x1, one byte short", {.width = 1, .height = 1, .truncateTo = 167}, truncated},
        {"last of 13 levels missing",
         {.width = 4096,
          .height = 1,
          .levels = 13,
          .format = 4,
          .truncateTo = 164 + test::dtxPixelBytes(4, 4096, 1, 12)},
         truncated},
        {"BGRA 4096x4096 header with no pixels",
         {.width = 4096, .height = 4096, .pixelData = std::vector<std::uint8_t>(16)},
         truncated},
    };
    // Three BC1 levels of a 4x4 image take one 8-byte block each, so 164 + 24 = 188 bytes pass and
    // 187 are truncated.
    for (const Case& c : cases) EXPECT_EQ(checkMessage(dtxImage(c.description)), c.expected) << c.what;
}

TEST(Dtx, ExactSizesOfTheSpelledOutLayouts) {
    EXPECT_EQ(dtxImage({.levels = 3, .format = 4}).size(), 164u + 8 + 8 + 8);
    // The 164 bytes before the pixels plus one BGRA pixel of four bytes.
    EXPECT_EQ(dtxImage({.width = 1, .height = 1}).size(), 168u);
    struct Case {
        DtxFormat format;
        // Each level halves both sides, but never below 1: at level 9 a 512x256 image is 1x1, and
        // level 12 is no smaller. Compressed sizes count whole 4x4 blocks, so 6x6 needs 2 x 2
        // blocks and 9x4 needs 3 x 1.
        std::uint32_t width, height, level;
        std::uint64_t bytes;
    } const cases[] = {
        {DtxFormat::bgra, 512, 256, 0, 512 * 256 * 4},
        {DtxFormat::bgra, 512, 256, 9, 4},
        {DtxFormat::bgra, 512, 256, 12, 4},
        {DtxFormat::bc1, 6, 6, 0, 4 * 8},
        {DtxFormat::bc1, 6, 6, 1, 8},
        {DtxFormat::bc3, 9, 4, 0, 3 * 16},
        {DtxFormat::bc3, 4096, 4096, 0, 1024 * 1024 * 16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dtxLevelSize(c.format, c.width, c.height, c.level), c.bytes) << c.width << "x" << c.height;
}

TEST(Dtx, HeaderFieldsOfACheckedImage) {
    // Ten levels are the full chain for a width of 512, from 512 down to 1.
    const auto image = dtxImage({.width = 512, .height = 256, .levels = 10, .format = 6});
    checkDtx(image);
    const DtxHeader header = dtxHeader(image);
    EXPECT_EQ(header.width, 512);
    EXPECT_EQ(header.height, 256);
    EXPECT_EQ(header.levels, 10);
    EXPECT_EQ(header.format, DtxFormat::bc3);
}

// Loading has three outcomes: the image is replaced, it is kept silently because there is no
// regular file at the path, or it is kept and an error is thrown.
TEST(Dtx, LoadLeavesTheImageAloneUnlessARegularFileLoadsCleanly) {
    const test::TempDir root;
    const auto good = dtxImage({.width = 8, .height = 8, .format = 4});
    const auto bad = dtxImage({.format = 5});
    const auto write = [&](const char* name, const std::vector<std::uint8_t>& bytes) {
        test::writeFile(root / name, bytes.data(), bytes.size());
    };
    write("tex/good.DTX", good);
    write("tex/bad.DTX", bad);
    // One byte over the limit. The content is no valid texture either, but the size error is
    // expected, so the size is judged first.
    write("tex/big.DTX", std::vector<std::uint8_t>(smallAssetLimit + 1));
    // A folder with a texture's name must be treated like an absent file.
    std::filesystem::create_directories(root / "tex/folder.DTX");

    // Recognisable bytes that show whether a failed load touched the caller's image.
    const std::vector<std::uint8_t> previous{1, 2, 3};
    struct Case {
        const wchar_t* path;
        std::optional<std::string> message;
        std::vector<std::uint8_t> expected;
    } const cases[] = {
        {L"tex/good.DTX", std::nullopt, good},
        {L"tex/absent.DTX", std::nullopt, previous},
        {L"tex/folder.DTX", std::nullopt, previous},
        {L"tex/bad.DTX", notDtx, previous},
        {L"tex/big.DTX", "Could not open asset or asset size is invalid: big.DTX", previous},
    };
    for (const Case& c : cases) {
        // Each case starts from the same old content, whatever the case before loaded.
        std::vector<std::uint8_t> image = previous;
        std::optional<std::string> message;
        try {
            loadDtx(root.path(), c.path, smallAssetLimit, image);
        } catch (const std::runtime_error& error) {
            message = error.what();
        }
        // The size error names the file without its folder.
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(image, c.expected);
    }
}

// The writer's block encoders feed the sample pack's textures: two-colour blocks must come out exact.
TEST(Dtx, WriterEncodesTwoColourBlocksExactly) {
    std::vector<std::uint8_t> bgra;
    for (int i = 0; i < 16; ++i) {
        // White texels at 0, 3, 6 and so on fall at different places in each row, so swapped rows
        // or columns would be noticed.
        const bool white = i % 3 == 0;
        const std::uint8_t v = white ? 255 : 0;
        // Alpha follows the colour, so the colour and alpha indices must show the same pattern.
        bgra.insert(bgra.end(), {v, v, v, static_cast<std::uint8_t>(white ? 255 : 0)});
    }
    const auto bc1 = test::encodeBc1(bgra, 4, 4);
    ASSERT_EQ(bc1.size(), 8u);
    // Endpoints are 16-bit 5:6:5 colours stored low byte first, and white sets all the bits.
    EXPECT_EQ(bc1[0] | bc1[1] << 8, 0xFFFF);  // first endpoint white
    EXPECT_EQ(bc1[2] | bc1[3] << 8, 0x0000);  // second endpoint black
    const auto bc3 = test::encodeBc3(bgra, 4, 4);
    ASSERT_EQ(bc3.size(), 16u);
    // A BC3 block begins with its two alpha endpoints, one byte each.
    EXPECT_EQ(bc3[0], 255);
    EXPECT_EQ(bc3[1], 0);
    std::uint32_t colourIndices = 0;
    std::uint64_t alphaIndices = 0;
    // The BC1 indices are the four bytes after the endpoints, two bits per texel starting from the
    // lowest.
    for (int k = 0; k < 4; ++k) colourIndices |= std::uint32_t{bc1[4 + k]} << (8 * k);
    // The BC3 alpha indices fill the six bytes after the endpoints: 16 texels of three bits make
    // 48 bits, too many for a 32-bit value.
    for (int k = 0; k < 6; ++k) alphaIndices |= std::uint64_t{bc3[2 + k]} << (8 * k);
    for (std::uint32_t i = 0; i < 16; ++i) {
        const bool white = i % 3 == 0;
        // Index 0 selects the first endpoint and 1 the second. Texel 3 is white, so bits 6 and 7
        // of the colour indices must be 0.
        EXPECT_EQ((colourIndices >> (2 * i)) & 3, white ? 0u : 1u) << i;
        EXPECT_EQ((alphaIndices >> (3 * i)) & 7, white ? 0u : 1u) << i;
    }
}

}  // namespace
}  // namespace trevik
