// Installation on the simulated executable and its variants: the identification rules, the plan,
// the all-or-nothing transaction, the table hooks and the log lines, and the image byte for byte
// after every failure and after the rollback at unload.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/frame_driver.h"
#include "hooks/code_patching.h"
#include "hooks/hook_installation.h"
#include "sim/platform/sim_memory.h"
#include "sim/game_image.h"
#include "support/fake_hooks.h"
#include "support/game_folder.h"

namespace trevik {
namespace {

using game::ImageOptions;

using test::fakeHooks;

// The log of a complete installation, in order. The table of missing pieces further down refers to
// these lines by index, so a line added or moved here means changing the indices there.
const std::vector<std::string> fullInstallation = {
    "Input-driven first-person ground movement ready.",
    "Native mouse look and separate first-person button controls ready.",
    "Opaque first-person composition enabled at the final camera pass.",
    "First-person zero-delay jump ready.",
    "First-person launch and airborne climb prevention ready.",
    "First-person bullet traces disabled.",
    "Orsa First Person V16 loaded. Equip the M4, AK47 or TEC-9 and press F10.",
};

// The folder has to exist before the first fresh(), which deletes the log inside it. The patch
// lists and the replaced routines are globals, so the teardown rolls back and forgets them for the
// next test.
class Installation : public testing::Test {
protected:
    void SetUp() override {
        folder_.createAssetFolder();
        fresh();
    }

    // A new process image for the next case of a table: memory, lists, pointers and log.
    void fresh() {
        // Resetting the memory discards the patched image without a rollback. The lists must be
        // emptied with it, or a later rollback would write the old image's bytes into the new one.
        // The log goes too, so that the next case reads just its own lines.
        sim::resetMemory();
        installedCalls.clear();
        installedSlots.clear();
        forgetReplacedRoutines();
        std::filesystem::remove(folder_.assetFolder() / "Velmar.log");
    }
    void TearDown() override {
        rollbackAll();
        forgetReplacedRoutines();
    }

    // Lays out the image, installs, and returns the log lines.
    std::vector<std::string> install(void (*change)(ImageOptions&) = nullptr) {
        // Without a change function the options keep their defaults, which describe the full
        // image.
        ImageOptions options;
        if (change != nullptr) change(options);
        game::layOutImage(options);
        // The snapshot is taken between laying out the image and installing, so changedBytes()
        // counts just what the installation altered.
        before_ = game::patchableBytes();
        installHooks(hooks_);
        return logLines();
    }

    std::vector<std::string> logLines() const {
        // The file is read in binary and the carriage return removed by hand, so the comparison
        // does not depend on the platform's text mode. Without a log the result is empty.
        std::ifstream file(folder_.assetFolder() / "Velmar.log", std::ios::binary);
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(file, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }

    std::uint32_t changedBytes() const { return game::differingBytes(before_, game::patchableBytes()); }

    test::GameFolder folder_;
    HookFunctions hooks_ = fakeHooks();
    std::vector<std::uint8_t> before_;
};

TEST_F(Installation, TheFullImageGetsEveryHookInPlanOrder) {
    EXPECT_EQ(install(), fullInstallation);

    // Sites and replacements are compared by position, so the order of the plan is part of the
    // test. There are 17 sites but fewer hooks, because the firing filter and the climb probe
    // filter each take two.
    const std::vector<std::pair<HostAddress, HostAddress>> expected = {
        {0x53E981, hooks_.frameTick},        {0x53E4FF, hooks_.hudPass},         {0x53D910, hooks_.reset},
        {0x61EB70, hooks_.firingFilter},     {0x61EBE0, hooks_.firingFilter},    {0x680D10, hooks_.climbProbeFilter},
        {0x680950, hooks_.climbProbeFilter}, {0x73B5A0, hooks_.bulletTraceFilter}, {0x53BF10, hooks_.padUpdate},
        {0x53EBB1, hooks_.hudDraw},          {0x53EA20, hooks_.effectsPass},     {0x53EA60, hooks_.hudBackground},
        {0x53EBD0, hooks_.finalCameraPass},  {0x58FB40, hooks_.hudFilter1},      {0x58EC40, hooks_.hudFilter2},
        {0x58FC30, hooks_.hudFilter3},       {0x58FD20, hooks_.hudFilter4},
    };
    ASSERT_EQ(installedCalls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(installedCalls[i].site, expected[i].first);
        EXPECT_EQ(installedCalls[i].replacement, expected[i].second);
        // The list shows what was recorded; this reads the call in memory, which must lead to the
        // same replacement.
        EXPECT_EQ(callTargetAt(expected[i].first), expected[i].second);
    }
    EXPECT_EQ(replacedFrameRoutine, game::mainLoopCallTarget);
    EXPECT_EQ(replacedRoutines.hudPass, game::hudPassCallTarget);
    EXPECT_EQ(replacedRoutines.reset, game::shutdownCallTarget);
    EXPECT_EQ(replacedRoutines.hudDraw, game::drawFontsCallTarget);
    EXPECT_EQ(replacedRoutines.finalCameraPass, 0x7EE180u);
    // The fourth HUD filter stands in for two game routines, so it keeps a second pointer beside
    // its first.
    EXPECT_EQ(replacedRoutines.hudFilter4Second, 0x58D9A0u);
    EXPECT_EQ(replacedRoutines.groundMovement, 0x60EA90u);

    ASSERT_EQ(installedSlots.size(), 3u);
    // Table entries are four bytes wide, so entry 21 lies 0x54 after the table's start, at
    // 0x86D1BC. The two below are entry 6 of their tables, 0x18 after the start.
    EXPECT_EQ(readHost<HostAddress>(0x86D168 + 21 * 4), hooks_.groundMovement);
    EXPECT_EQ(readHost<HostAddress>(0x87054C + 6 * 4), hooks_.jump);
    EXPECT_EQ(readHost<HostAddress>(0x87059C + 6 * 4), hooks_.climbAbort);

    // A dynamic unload puts every byte back.
    rollbackAll();
    EXPECT_EQ(changedBytes(), 0u);
    EXPECT_TRUE(installedCalls.empty());
    EXPECT_TRUE(installedSlots.empty());
}

TEST_F(Installation, UnidentifiedExecutablesAreLeftAlone) {
    struct Case {
        const char* what;
        void (*change)(ImageOptions&);
        const char* line;
    };
    const char* unsupported = "Unsupported executable layout. Use the classic GTA SA 1.0 US.";
    const char* noSites = "Could not identify the 1.0 US game and M4 firing call sites.";
    // The size limit is exclusive, since an image of exactly 0x7B0000 is refused. The firing sites
    // must number two as in the full image: both 0 and 3 are refused.
    const Case cases[] = {
        {"image size exactly 0x7B0000", [](ImageOptions& o) { o.imageSize = 0x7B0000; }, unsupported},
        {"another program", [](ImageOptions& o) { o.notGta = true; }, unsupported},
        {"no main-loop call", [](ImageOptions& o) { o.noCall = {0x53E981}; }, noSites},
        {"no HUD-pass call", [](ImageOptions& o) { o.noCall = {0x53E4FF}; }, noSites},
        {"no reset call", [](ImageOptions& o) { o.noCall = {0x53D910}; }, noSites},
        {"no firing site", [](ImageOptions& o) { o.firingSites = 0; }, noSites},
        {"three firing sites", [](ImageOptions& o) { o.firingSites = 3; }, noSites},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        // The whole log is compared, so a refusal writes its one line and nothing about hooks.
        EXPECT_EQ(install(c.change), std::vector<std::string>{c.line});
        EXPECT_EQ(changedBytes(), 0u);
        EXPECT_TRUE(installedCalls.empty());
        EXPECT_TRUE(installedSlots.empty());
        EXPECT_EQ(replacedFrameRoutine, 0u);
    }
}

TEST_F(Installation, AFailingPatchRollsEverythingBack) {
    // The fifth planned site is the second firing site: the four before it go back.
    EXPECT_EQ(install([](ImageOptions& o) { o.failProtect = {0x61EBE0}; }),
              std::vector<std::string>{"Could not install the gameplay hooks. All changes were rolled back."});
    EXPECT_EQ(changedBytes(), 0u);
    EXPECT_TRUE(installedCalls.empty());
    EXPECT_TRUE(installedSlots.empty());
    // The saved routines are cleared along with the bytes; a pointer left over would make the
    // plug-in look installed when its calls are gone.
    EXPECT_EQ(replacedFrameRoutine, 0u);
    EXPECT_EQ(replacedRoutines.hudPass, 0u);
}

TEST_F(Installation, MissingOptionalPiecesOnlyChangeTheirLines) {
    struct Case {
        const char* what;
        void (*change)(ImageOptions&);
        std::size_t line;  // the line of fullInstallation that changes
        const char* text;
    };
    // These pieces are optional: their absence changes a message but does not stop the rest. A
    // missing climb entry and a missing climb probe give the same line, because the message covers
    // the climb hooks as a group.
    const Case cases[] = {
        {"ground-movement entry taken", [](ImageOptions& o) { o.foreignSlot = {0x86D168}; }, 0,
         "Player movement hook unavailable; using native movement."},
        {"no pad-update call", [](ImageOptions& o) { o.noScanCall = {0x541DD0}; }, 1, "Using the player control input callback."},
        {"no final camera pass", [](ImageOptions& o) { o.noScanCall = {0x7EE180}; }, 2, "Opaque first-person composition enabled at the HUD pass."},
        {"jump entry taken", [](ImageOptions& o) { o.foreignSlot = {0x87054C}; }, 3, "First-person instantaneous jump hook unavailable."},
        {"climb entry taken", [](ImageOptions& o) { o.foreignSlot = {0x87059C}; }, 4, "One or more first-person climb hooks could not be installed."},
        {"no climb probe", [](ImageOptions& o) { o.noScanCall = {0x6803A0}; }, 4, "One or more first-person climb hooks could not be installed."},
        {"two bullet-trace calls", [](ImageOptions& o) { o.traceCalls = 2; }, 5, "First-person bullet trace call site not found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        // Starting from the full list and replacing one entry also checks that the other six lines
        // stay the same.
        std::vector<std::string> expected = fullInstallation;
        expected[c.line] = c.text;
        EXPECT_EQ(install(c.change), expected);
        // The rollback must also cope with a partial installation, where some of the planned sites
        // or table entries were never patched.
        rollbackAll();
        EXPECT_EQ(changedBytes(), 0u);
    }
}

TEST_F(Installation, WithoutTheFinalCameraPassNothingReachesTheCameraRoutine) {
    // Two routines are taken out of the scan: the camera pass and the second one behind HUD filter
    // 4. Their pointers stay 0, the sign that there is nothing to call, while filter 4's first
    // routine is still found.
    install([](ImageOptions& o) { o.noScanCall = {0x7EE180, 0x58D9A0}; });
    EXPECT_EQ(replacedRoutines.finalCameraPass, 0u);
    EXPECT_EQ(replacedRoutines.hudFilter4Second, 0u);
    EXPECT_EQ(replacedRoutines.hudFilter4, 0x58EAF0u);  // filter 4 itself is still there
    EXPECT_EQ(replacedRoutines.hudDraw, game::drawFontsCallTarget);
}

}  // namespace
}  // namespace trevik
