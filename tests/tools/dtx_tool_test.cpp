// velmar-check --dtx: what a modder sees for a texture file, and the loader's message otherwise.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/dtx_writer.h"
#include "support/temp_dir.h"
#include "tools/tool_runner.h"

namespace trevik {
namespace {

// Writes a described texture to a temporary folder, runs velmar-check --dtx on it and compares the
// exit status and the whole output with one expected line. The last figure of an accepted line is
// the file size in bytes, trailing bytes included: three BC1 levels of a 4 x 4 texture take 8
// bytes each, so 164 + 24 = 188, and a file cut to 187 is refused.
TEST(DtxTool, PrintsTheHeaderOrTheLoadersMessage) {
    struct Case {
        const char* what;
        test::DtxDescription description;
        int status;
        std::string line;
    } const cases[] = {
        {"BC1 with three levels", {.levels = 3, .format = 4}, 0, "dtx 4 4 3 BC1 188"},
        {"BGRA with bytes after the last level", {.width = 512, .height = 256, .trailingBytes = 10}, 0,
         "dtx 512 256 1 BGRA 524462"},
        // 164 + 128 + 32 + 16 + 16 + 16: the small levels still take a whole block each.
        {"BC3, not square", {.width = 16, .height = 8, .levels = 5, .format = 6}, 0, "dtx 16 8 5 BC3 372"},
        {"one byte short", {.levels = 3, .format = 4, .truncateTo = 187}, 1, "error: Truncated LithTech DTX texture"},
        {"format 5", {.format = 5}, 1, "error: Expected a BGRA, BC1 or BC3 LithTech DTX texture"},
        {"above the weapon texture limit", {.width = 2048, .height = 1024}, 1,
         "error: Could not open asset or asset size is invalid: texture.DTX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::TempDir dir;
        test::writeDtx(dir / "texture.DTX", c.description);
        const test::ToolResult result = test::runTool("velmar-check", {"--dtx", (dir / "texture.DTX").string()});
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.lines, std::vector<std::string>{c.line});
    }
    // Without a path there is nothing to load, and the status is 2, apart from the 1 of a refused
    // file.
    EXPECT_EQ(test::runTool("velmar-check", {"--dtx"}).status, 2);
}

}  // namespace
}  // namespace trevik
