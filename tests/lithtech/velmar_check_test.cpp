// velmar-check --model, --pose, --rigid and --flash: the exact lines a modder sees.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lithtech_fixtures.h"
#include "support/abc_writer.h"
#include "support/temp_dir.h"
#include "tools/tool_runner.h"

namespace trevik {
namespace {

using namespace test;
using Lines = std::vector<std::string>;

// Writes small ABC models into a temporary directory, runs velmar-check on them through runTool
// and compares the exit status and the captured lines. The fixture builders return plain
// descriptions, so a test can alter one, such as its version or its pieces, before writeAbc turns
// it into a file. Reports are compared as exact text, so order, number formatting and line counts
// are part of what the tests hold fixed. A successful report ends with status 0, a model the tool
// refuses with 1, and unusable arguments with 2.
TEST(VelmarCheckLithTech, ModelReport) {
    TempDir dir;
    AbcModel description = m4Viewmodel();
    // The laser piece must not reach the report: the expected lines count 2 pieces and name only
    // weapon and hands.
    description.pieces.push_back(boxPiece("laser", 0));
    // The duration is the time of the last key, so keys at 0, 40 and 90 report as 3 keys and
    // duration 90, while the single key of idle0 gives 0.
    description.animations.push_back({.name = "fire", .keyTimes = {0, 40, 90}});
    writeAbc(dir / "M4.ABC", description);
    const ToolResult result = runTool("velmar-check", {"--model", (dir / "M4.ABC").string()});
    EXPECT_EQ(result.status, 0);
    // A socket line holds a node index, three position numbers and a rotation quaternion with w
    // last, so 0 0 0 1 means unrotated.
    EXPECT_EQ(result.lines, (Lines{
                                "nodes 9",
                                "node 0 root parent -1",
                                "node 1 j_M4 parent 0",
                                "node 2 j_safety parent 1",
                                "node 3 l_forearm parent 0",
                                "node 4 l_wrist parent 3",
                                "node 5 l_finger parent 4",
                                "node 6 r_forearm parent 0",
                                "node 7 r_wrist parent 6",
                                "node 8 r_finger parent 7",
                                "pieces 2",
                                "piece weapon texture 0 vertices 8 triangles 12",
                                "piece hands texture 1 vertices 8 triangles 12",
                                "animations 2",
                                "animation idle0 keys 1 duration 0",
                                "animation fire keys 3 duration 90",
                                "weaponBone 1",
                                "selectorBone 2",
                                "selectorAxis 0 0 1",
                                "muzzleSocket 1 0 20 0 0 0 0 1",
                                "caseSocket 1 1 2 0 0 0 0 1",
                                "fitsHands 1",
                            }));

    // Without sockets (and without a selector), the missing values show as they are held.
    writeAbc(dir / "KNIFE.ABC", flatViewmodel({"knifebone"}));
    const ToolResult knife = runTool("velmar-check", {"--model", (dir / "KNIFE.ABC").string()});
    ASSERT_EQ(knife.lines.size(), 13u);
    EXPECT_EQ(knife.lines[8], "selectorBone 2");
    // 4294967295 is 2^32 - 1, the unsigned 32-bit form of -1, followed by a zero position and the
    // identity rotation.
    EXPECT_EQ(knife.lines[10], "muzzleSocket 4294967295 0 0 0 0 0 0 1");
    EXPECT_EQ(knife.lines[12], "fitsHands 0");
}

TEST(VelmarCheckLithTech, LoaderErrorsAndUsage) {
    TempDir dir;
    AbcModel v106 = m4Viewmodel();
    // Only the version differs from m4.abc, so the version alone makes --model refuse this file.
    v106.version = 106;
    writeAbc(dir / "old.abc", v106);
    writeAbc(dir / "m4.abc", m4Viewmodel());
    // The table runs from files the tool refuses (status 1, one error line) to bad arguments
    // (status 2, no lines). The usage cases that name a file use the valid m4.abc, so the refusal
    // comes from the arguments: a time that is no number, --selector without its angle, or the
    // unknown flag --keep. The missing-file message holds the bare file name, so the expected text
    // does not depend on the temporary directory.
    struct Case {
        std::vector<std::string> arguments;
        int status;
        Lines lines;
    } const cases[] = {
        {{"--model", (dir / "old.abc").string()},
         1,
         {"error: The first-person model must be LithTech ABC version 108"}},
        {{"--model", (dir / "none.abc").string()},
         1,
         {"error: Could not open asset or asset size is invalid: none.abc"}},
        {{"--pose", (dir / "m4.abc").string(), "reload", "0"}, 1, {"error: M4A1 animation is missing: reload"}},
        {{"--rigid", (dir / "m4.abc").string()}, 1, {"error: Expected a single-joint projectile"}},
        {{"--flash", (dir / "m4.abc").string()}, 1, {"error: Expected a LithTech ABC version 106 muzzle flash"}},
        {{"--model"}, 2, {}},
        {{"--pose", (dir / "m4.abc").string(), "idle0", "soon"}, 2, {}},
        {{"--pose", (dir / "m4.abc").string(), "idle0", "0", "--selector"}, 2, {}},
        {{"--flash", (dir / "m4.abc").string(), "--keep"}, 2, {}},
    };
    for (const Case& c : cases) {
        const ToolResult result = runTool("velmar-check", c.arguments);
        EXPECT_EQ(result.status, c.status) << c.arguments[0];
        EXPECT_EQ(result.lines, c.lines) << c.arguments[0];
    }
}

TEST(VelmarCheckLithTech, PoseRigidAndFlashReports) {
    TempDir dir;
    writeAbc(dir / "m4.abc", m4Viewmodel());
    // The weapon bone at (0, 0, 10) turned a quarter about z.
    const ToolResult idle =
        runTool("velmar-check", {"--pose", (dir / "m4.abc").string(), "idle0", "0", "--selector", "180"});
    EXPECT_EQ(idle.status, 0);
    ASSERT_EQ(idle.lines.size(), 9u);
    EXPECT_EQ(idle.lines[0], "bone 0 0 0 0 0 0 0 1");
    // The last four numbers are the quaternion of a 90 degree turn about z: sin 45° in z and cos
    // 45° in w, both 0.707107.
    EXPECT_EQ(idle.lines[1], "bone 1 0 0 10 0 0 0.707107 0.707107");
    const ToolResult fitted =
        runTool("velmar-check", {"--pose", (dir / "m4.abc").string(), "idle0", "0", "--fit-hands"});
    ASSERT_EQ(fitted.lines.size(), 9u);
    // The two runs differ in both --selector and --fit-hands, so this also shows that neither
    // option moves the weapon bone.
    EXPECT_EQ(fitted.lines[1], idle.lines[1]);
    EXPECT_NE(fitted.lines[4], idle.lines[4]);  // the left wrist is turned onto the weapon

    // The normals are deliberately not of unit length: (0, 0, 2) must report as 0 0 1 and (0, 3,
    // 0) as 0 1 0. The zero normal must stay zero, not turn into the result of a division by zero
    // length. Positions and texture coordinates pass through unchanged.
    writeAbc(dir / "shell.abc", rigidModel({{{1, 2, 3}, {0, 0, 2}, 0.25f, 0.5f},
                                            {{4, 5, 6}, {0, 3, 0}, 0.75f, 1},
                                            {{7, 8, 9}, {0, 0, 0}, 0, 0}}));
    const ToolResult rigid = runTool("velmar-check", {"--rigid", (dir / "shell.abc").string()});
    EXPECT_EQ(rigid.status, 0);
    EXPECT_EQ(rigid.lines,
              (Lines{"vertices 3", "v 1 2 3 0 0 1 0.25 0.5", "v 4 5 6 0 1 0 0.75 1", "v 7 8 9 0 0 0 0 0"}));

    // Two triangles: the first, with u below 1, reports as main, and the second, with u above 1,
    // as side.
    writeAbc(dir / "flash.abc", flashModel({{{0, 0, 0}, {0, 0, 1}, 0.1f, 0},
                                            {{1, 0, 0}, {0, 0, 1}, 0.2f, 0.5f},
                                            {{0, 1, 0}, {0, 0, 1}, 0.3f, 1},
                                            {{0, 0, 0}, {0, 0, 1}, 1.8f, 0},
                                            {{0, 0, 1}, {0, 0, 1}, 1.9f, 0.5f},
                                            {{0, 1, 1}, {0, 0, 1}, 2.0f, 1}}));
    // Texture coordinates are remapped by default. For main, u is divided by 0.474 (0.1 gives
    // 0.21097) and v is drawn in towards 0.5 (0 gives 0.23176, 1 gives 0.76824). For side, u
    // becomes (u - 1.74) / 0.26, so 1.8 gives 0.230769 and 2 gives 1, while v is kept.
    EXPECT_EQ(runTool("velmar-check", {"--flash", (dir / "flash.abc").string()}).lines,
              (Lines{"main 3", "v 0 0 0 0.21097 0.23176", "v 1 0 0 0.421941 0.5", "v 0 1 0 0.632911 0.76824", "side 3",
                     "v 0 0 0 0.230769 0", "v 0 0 1 0.615385 0.5", "v 0 1 1 1 1"}));
    // With --keep-uv the split into main and side is the same, but u and v appear as they were
    // written to the file.
    EXPECT_EQ(runTool("velmar-check", {"--flash", (dir / "flash.abc").string(), "--keep-uv"}).lines,
              (Lines{"main 3", "v 0 0 0 0.1 0", "v 1 0 0 0.2 0.5", "v 0 1 0 0.3 1", "side 3", "v 0 0 0 1.8 0",
                     "v 0 0 1 1.9 0.5", "v 0 1 1 2 1"}));
}

}  // namespace
}  // namespace trevik
