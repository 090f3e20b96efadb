// velmar-check --wav and --sounds: the report lines a modder compares, and the loader's message
// otherwise.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/sound_bank.h"
#include "support/temp_dir.h"
#include "support/wav_writer.h"
#include "tools/tool_runner.h"

namespace trevik {
namespace {

using Samples = std::vector<std::int16_t>;

// Computes in int and narrows each result, so the whole ramp must fit 16 bits. rampFrom(-2000,
// 100, 40) ends at -2000 + 39 * 100 = 1900.
Samples rampFrom(std::int16_t first, std::int16_t step, std::size_t count) {
    Samples samples(count);
    for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<std::int16_t>(first + step * static_cast<int>(i));
    return samples;
}

// A good file's line holds the sample count after conversion to 22 050 Hz, their sum, the first
// and the last sample. Five samples at 44 100 Hz become 9, 99 and 700, hence "wav 3 808 9 700";
// forty at 18 000 Hz become 40 * 22050 / 18000 = 49. The file cut to 48 bytes still declares 6
// data bytes but holds 4, and 11 bytes is one short of the 12-byte RIFF header.
TEST(AudioTool, WavPrintsTheConvertedSamplesOrTheLoadersMessage) {
    struct Case {
        const char* what;
        test::WavDescription description;
        int status;
        std::string line;
    } const cases[] = {
        // [1 3 3 1] / 8 around each pair, in[-1] = in[0] and the end clamped: 9, 99, 700.
        {"44 100 Hz, five samples", {.sampleRate = 44100, .samples = {8, 16, -8, 0, 800}}, 0, "wav 3 808 9 700"},
        {"18 000 Hz, forty samples", {.sampleRate = 18000, .samples = rampFrom(-2000, 100, 40)}, 0,
         "wav 49 -2018 -2000 1900"},
        // The sum is 64-bit and the extremes print as they are.
        {"22 050 Hz, full scale", {.samples = {-32768, 32767, 5}}, 0, "wav 3 4 -32768 5"},
        {"stereo", {.channels = 2, .samples = {1, 2}}, 1,
         "error: First-person audio must be mono 18, 22.05 or 44.1 kHz 16-bit PCM"},
        {"data chunk cut short", {.samples = {1, 2, 3}, .truncateTo = 48}, 1, "error: Truncated first-person WAV chunk"},
        {"not RIFF", {.samples = {1}, .truncateTo = 11}, 1, "error: Invalid first-person WAV header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::TempDir dir;
        test::writeWav(dir / "sound.wav", c.description);
        const test::ToolResult result = test::runTool("velmar-check", {"--wav", (dir / "sound.wav").string()});
        EXPECT_EQ(result.status, c.status);
        // Comparing the whole vector also fails on extra output lines.
        EXPECT_EQ(result.lines, std::vector<std::string>{c.line});
    }
    const test::TempDir dir;
    const test::ToolResult missing = test::runTool("velmar-check", {"--wav", (dir / "missing.wav").string()});
    EXPECT_EQ(missing.status, 1);
    // The message names only the file, so the expected text doesn't depend on the temporary
    // directory's changing name.
    EXPECT_EQ(missing.lines, std::vector<std::string>{"error: Could not open asset or asset size is invalid: missing.wav"});
    // An option without its argument gives status 2, distinct from the 1 of a file that fails to
    // load.
    EXPECT_EQ(test::runTool("velmar-check", {"--wav"}).status, 2);
}

TEST(AudioTool, SoundsPrintsOneLinePerBankEntry) {
    const test::TempDir root;
    // Each file gets a different length, 10 to 14 samples, so a count in the report shows which
    // file it came from.
    for (std::size_t i = 0; i < 5; ++i)
        test::writeWav(soundPath(root.path(), soundNames[i]), {.samples = Samples(10 + i, 100)});
    test::writeWav(soundPath(root.path(), "AK47Fire_Shot.wav"), {.sampleRate = 44100, .samples = Samples(7, 1)});
    test::writeWav(soundPath(root.path(), "KnifeSwipe02.wav"), {.samples = Samples(8600, 1)});
    const test::ToolResult result = test::runTool("velmar-check", {"--sounds", root.path().string()});
    EXPECT_EQ(result.status, 0);
    // Only seven files were written, yet the report needs a line for every bank entry. ASSERT
    // stops the test here on a mismatch, before the indexing below could run past the end.
    ASSERT_EQ(result.lines.size(), soundCount);
    EXPECT_EQ(result.lines[0], "0 CarbineFire_Shot.wav 10");
    EXPECT_EQ(result.lines[4], "4 CarbineBarrel_In.wav 14");
    // The two stand-ins carry their own names with the samples of the dry fire and the bolt release.
    EXPECT_EQ(result.lines[5], "5 CarbineSelector_Click.wav 11");
    EXPECT_EQ(result.lines[6], "6 CarbineBarrel_OutIn.wav 14");
    // Seven samples at 44 100 Hz halve to four, rounded up.
    EXPECT_EQ(result.lines[7], "7 AK47Fire_Shot.wav 4");
    EXPECT_EQ(result.lines[8], "8 - 0");
    // The file holds 8600 samples at 22 050 Hz, so rate conversion doesn't account for the 221
    // expected here.
    EXPECT_EQ(result.lines[126], "126 KnifeSwipe02.wav 221");

    // Entry 3 loaded in the run above, so removing its file is the only change. The error must
    // then be the sole line, with no partial report before it.
    std::filesystem::remove(soundPath(root.path(), soundNames[3]));
    const test::ToolResult broken = test::runTool("velmar-check", {"--sounds", root.path().string()});
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(broken.lines,
              std::vector<std::string>{"error: Could not open asset or asset size is invalid: CarbineClip_In.wav"});
    EXPECT_EQ(test::runTool("velmar-check", {"--sounds"}).status, 2);
}

}  // namespace
}  // namespace trevik
