// Every tool as a new user meets it: --help, --version, a wrong command line; a pack folder given
// one level too high; velmar-check --ini's warnings for a Velmar.ini as players write it; the HUD
// fields named on a wrong one.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "tool_runner.h"
#include "velmar_version.h"

namespace trevik {
namespace {

using test::runTool;
using test::ToolResult;

// A good request answers on stdout with status 0 and leaves stderr empty; a wrong one answers on
// stderr with status 2 and leaves stdout empty. runTool keeps the two streams apart, so each side
// can be checked.
TEST(ToolUsage, HelpVersionAndWrongCommandLines) {
    for (const std::string& tool : std::vector<std::string>{"velmar-check", "velmar-preview", "velmar-sim", "velmar-samplepack", "velmar-pack"}) {
        SCOPED_TRACE(tool);
        const ToolResult help = runTool(tool, {"--help"});
        EXPECT_EQ(help.status, 0);
        // An ASSERT, because the next line reads lines[0]; a failure ends the whole test, so the
        // tools later in the list are not run.
        ASSERT_FALSE(help.lines.empty());
        EXPECT_TRUE(help.lines[0].starts_with("usage: " + tool + " ")) << help.lines[0];
        EXPECT_TRUE(help.errors.empty());

        const ToolResult version = runTool(tool, {"--version"});
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.lines, std::vector<std::string>{tool + " " + VELMAR_VERSION_STRING});

        // The first element spells out its type so that the bare braced list after it becomes a
        // vector of strings too.
        for (const std::vector<std::string>& wrong : {std::vector<std::string>{}, {"--no-such-option"}}) {
            const ToolResult result = runTool(tool, wrong);
            EXPECT_EQ(result.status, 2);
            EXPECT_TRUE(result.lines.empty());
            // The usage may stand on any line of stderr, so a message about the wrong option can
            // come before it.
            EXPECT_TRUE(std::any_of(result.errors.begin(), result.errors.end(),
                                    [&](const std::string& line) { return line.starts_with("usage: " + tool); }));
        }
    }
    const ToolResult sim = runTool("velmar-sim", {"--help"});
    EXPECT_NE(sim.lines[0].find("tools/velmar-sim/README.md"), std::string::npos);
}

TEST(ToolUsage, AFolderThatHoldsThePackIsNamed) {
    test::TempDir release;  // a release folder holding "Velmar"
    // An empty weapons folder is enough for the hint; no asset has to exist.
    std::filesystem::create_directories(release.path() / "Velmar" / "weapons");
    test::TempDir game;  // a game folder without the pack yet
    test::writeTextFile(game.path() / "gta_sa.exe", "MZ");
    for (const std::string& folder : std::vector<std::string>{release.path().string(), release.path().string() + "/", game.path().string()}) {
        SCOPED_TRACE(folder);
        // The hint drops one trailing slash: for "/tmp/a/" it names "/tmp/a" and suggests
        // "/tmp/a/Velmar", not "/tmp/a//Velmar".
        const std::string shown = folder.ends_with("/") ? folder.substr(0, folder.size() - 1) : folder;
        const std::vector<std::string> hint = {shown + " is not an asset pack; did you mean " + shown + "/Velmar?"};
        const ToolResult check = runTool("velmar-check", {folder});
        EXPECT_EQ(check.status, 1);
        EXPECT_EQ(check.errors, hint);
        EXPECT_TRUE(check.lines.empty());
        // The output folder is passed so that the command line is complete; status 1 then stands
        // for the pack, where 2 would mean bad arguments.
        const ToolResult preview = runTool("velmar-preview", {folder, (release.path() / "out").string()});
        EXPECT_EQ(preview.status, 1);
        EXPECT_EQ(preview.errors, hint);
    }
}

TEST(ToolUsage, IniWarnsOfEveryValueAndNameNotReadAsWritten) {
    test::TempDir folder;
    // WorldFov=80, DefaultAutomatic=0 and ToggleKey=F9 are accepted as written and must give no
    // warning; every other entry gives exactly one.
    test::writeTextFile(folder.path() / "Velmar.ini",
                        "; as players write it\n"
                        "[Controls]\nToggleKey=F9\nReloadKey=Ctrl+R\nFireModeKey=300\n"
                        "[Viewmodel]\nVerticalFov=200\nOffsetUp=abc\nHudScale=1.2x\nTogleKey=F8\nWorldFov=80\n"
                        "[Gameplay]\nShotIntervalMs=fast\nAkShotIntervalMs=20\nAutoReload=yes\nStockDamage=2\n"
                        "DefaultAutomatic=0\nDiagnostics=1\nColour=red\n");
    const ToolResult result = runTool("velmar-check", {"--ini", (folder.path() / "Velmar.ini").string()});
    EXPECT_EQ(result.status, 0);
    ASSERT_GE(result.lines.size(), 3u);
    // Key names are turned into Windows virtual-key codes: F1 is 112, so F9 is 120, and a letter
    // has its ASCII code, so R is 82.
    EXPECT_EQ(result.lines[0], "ToggleKey = 120 (F9)");
    EXPECT_EQ(result.lines[1], "ReloadKey = 82 (R)");
    EXPECT_EQ(result.lines[2], "FireModeKey = 254");
    // The warnings do not follow the file: StockDamage comes before ShotIntervalMs, and misplaced
    // or unknown names come last. Numbers out of range go to the nearer limit (200 to 95, 20 to
    // 55), while OffsetUp=abc falls back to its default. The name suggestion looks beyond the
    // section: TogleKey under [Viewmodel] still finds ToggleKey.
    const std::vector<std::string> expected = {
        "velmar-check: warning: ReloadKey=Ctrl+R is neither a key code nor a key name; the default 82 (R) is used",
        "velmar-check: warning: FireModeKey=300 is outside 1 to 254; 254 is used",
        "velmar-check: warning: VerticalFov=200 is outside 40 to 95; 95 is used",
        "velmar-check: warning: OffsetUp=abc is not a number; the default -4.15 is used",
        "velmar-check: warning: HudScale=1.2x is not only a number; it is read as 1.2",
        "velmar-check: warning: StockDamage=2 is not 0 or 1; it is read as 1 (on)",
        "velmar-check: warning: ShotIntervalMs=fast is not a whole number; it is read as 55",
        "velmar-check: warning: AkShotIntervalMs=20 is outside 55 to 350; 55 is used",
        "velmar-check: warning: AutoReload=yes is not 0 or 1; it is read as 0 (off)",
        "velmar-check: warning: [Viewmodel] TogleKey is not a Velmar setting; did you mean ToggleKey?",
        "velmar-check: warning: [Gameplay] Diagnostics is not read there: Diagnostics belongs in [Log]",
        "velmar-check: warning: [Gameplay] Colour is not a Velmar setting",
    };
    // The whole list is compared, so an extra warning, a missing one or a changed order fails
    // here.
    EXPECT_EQ(result.errors, expected);
}

TEST(ToolUsage, AnUnknownHudFieldListsTheFields) {
    const ToolResult result = runTool("velmar-check", {"--hud", "1920", "1080", "1", "1", "ammo=3"});
    EXPECT_EQ(result.status, 2);
    ASSERT_FALSE(result.errors.empty());
    // The message holds every field name in order, so adding, renaming or moving a HUD field means
    // changing this text as well.
    EXPECT_EQ(result.errors[0],
              "velmar-check --hud: unknown HUD field \"ammo\"; the fields are cartridges, reserve, health, armour, "
              "fireMode, maxHealth, hours, minutes, money, headingDegrees, weaponIndex, beltCount, scopeView, "
              "hideViewmodel, maxArmour, spread, aimOffsetX, aimOffsetY, moneyChange");
}

}  // namespace
}  // namespace trevik
