// The diagnostic mode on the simulated executable: nothing with the switch off, the installation's
// lines with it on (a variant leaves hooks out), the counting window after the first activation and
// its summary, and the fault report's line.

#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/frame_driver.h"
#include "session/session_state.h"
#include "hooks/code_patching.h"
#include "hooks/diagnostics.h"
#include "hooks/fault_report.h"
#include "hooks/hook_installation.h"
#include "sim/platform/sim_memory.h"
#include "sim/game_image.h"
#include "support/fake_hooks.h"
#include "support/game_folder.h"
#include "support/temp_dir.h"

namespace trevik {
namespace {

using test::fakeHooks;

// The patch lists, the replaced routines, the diagnostic state and the first-person flag are
// globals. They are cleared around each test, so that neither counts nor patches pass from one to
// the next.
class Diagnostics : public testing::Test {
protected:
    void SetUp() override {
        folder_.createAssetFolder();
        sim::resetMemory();
        installedCalls.clear();
        installedSlots.clear();
        forgetReplacedRoutines();
    }
    void TearDown() override {
        rollbackAll();
        forgetReplacedRoutines();
        resetDiagnostics();
        firstPersonActive = false;
    }

    // The attach as the entry point runs it, with `ini` as Velmar.ini; the log lines.
    std::vector<std::string> attach(const std::string& ini, game::ImageOptions options = {}) {
        // The order matters: the ini is written before anything can read the switch, and
        // diagnostics start before the hooks go in, because the checksum covers the unpatched
        // code. The report comes last, when it is known which hooks were installed.
        test::writeTextFile(folder_.assetFolder() / "Velmar.ini", ini);
        game::layOutImage(options);
        before_ = game::patchableBytes();
        startDiagnostics(0, 0);
        installHooks(hooks_);
        reportInstallation(hooks_);
        return logLines();
    }

    std::vector<std::string> logLines() const {
        // Binary mode keeps the carriage returns on every platform and getline removes just the
        // newline, so the loop strips the rest. A log that does not exist gives an empty list.
        std::ifstream file(folder_.assetFolder() / "Velmar.log", std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }

    std::vector<std::string> diagnosticLines() const {
        std::vector<std::string> found;
        for (const std::string& line : logLines())
            if (line.starts_with("Diagnostics: ")) found.push_back(line);
        return found;
    }

    // One frame of the game as the hooks see it: the frame tick reaching its routine, and inside it
    // the HUD pass (which calls another hook's routine too, not counted as its own).
    void frame() {
        // The visit lasts until the function returns, so the HUD visit below is nested in it. The
        // last observer call names the frame routine while the HUD hook is the innermost visit;
        // counted by address alone, frameTick's routine would reach 1200 in 600 frames. The
        // observer is null with diagnostics off, so this needs an attach with the switch on.
        const HookVisit tick{HookId::frameTick};
        hostCallObserver(replacedFrameRoutine);
        const HookVisit hud{HookId::hudPass};
        hostCallObserver(replacedRoutines.hudPass);
        hostCallObserver(replacedFrameRoutine);
    }

    test::GameFolder folder_;
    HookFunctions hooks_ = fakeHooks();
    std::vector<std::uint8_t> before_;
};

TEST_F(Diagnostics, OffByDefaultTheLogIsAsWithout) {
    // The third text has the right key in the wrong section, which must count as off.
    for (const char* ini : {"", "[Log]\nDiagnostics=0\n", "[Gameplay]\nDiagnostics=1\n"}) {
        SCOPED_TRACE(ini);
        // The log stays in the folder between the passes, so without the removal the earlier lines
        // could be counted among the seven.
        std::filesystem::remove(folder_.assetFolder() / "Velmar.log");
        const std::vector<std::string> lines = attach(ini);
        EXPECT_EQ(lines.size(), 7u);
        EXPECT_TRUE(diagnosticLines().empty());
        EXPECT_EQ(hostCallObserver, nullptr);
        // Run by hand to give the next text a new image and empty lists. The framework's own
        // teardown then follows the last SetUp.
        TearDown();
        SetUp();
    }
}

TEST_F(Diagnostics, AfterTheInstallationVersionChecksumAndEveryHook) {
    game::ImageOptions variant;
    variant.noCall = {game::drawFontsCallSite};
    variant.foreignSlot = {game::pedControlTable.table};
    const std::vector<std::string> lines = attach("[Log]\nDiagnostics=1\n", variant);
    // The installation's own lines come first and are unchanged.
    ASSERT_GE(lines.size(), 7u + 2 + hookCount);
    EXPECT_EQ(lines[6], "Orsa First Person V16 loaded. Equip the M4, AK47 or TEC-9 and press F10.");

    // The checksum is of the code as the plug-in found it, before its patches.
    std::vector<std::uint8_t> code(0x857000 - 0x401000);
    sim::resetMemory();
    game::layOutImage(variant);
    // The end address is exclusive, so the range holds 0x456000 bytes. The image is laid out again
    // first, since the attach above has patched the one in memory.
    for (HostAddress at = 0x401000; at < 0x857000; ++at) code[at - 0x401000] = readHost<std::uint8_t>(at);
    char expected[80];
    std::snprintf(expected, sizeof expected, "Diagnostics: game code 0x401000 to 0x857000, CRC-32 0x%X",
                  static_cast<unsigned>(crc32(0, code.data(), static_cast<uInt>(code.size()))));

    const std::vector<std::string> diagnostic = diagnosticLines();
    ASSERT_EQ(diagnostic.size(), 2 + hookCount);
    EXPECT_EQ(diagnostic[0], "Diagnostics: Velmar 1.0.0");
    EXPECT_EQ(diagnostic[1], expected);
    // Hook lines start at index 2, after version and checksum, so the hook at position n is at n +
    // 2: hudDraw, position 7, is at 9.
    EXPECT_EQ(diagnostic[2], "Diagnostics: hook frameTick installed at 0x53E981, game routine 0x53BEE0");
    // One hook can cover several call sites; both are listed, with the one routine they called.
    EXPECT_EQ(diagnostic[5], "Diagnostics: hook firingFilter installed at 0x61EB70, 0x61EBE0, game routine 0x742300");
    EXPECT_EQ(diagnostic[9], "Diagnostics: hook hudDraw not installed");
    EXPECT_EQ(diagnostic[17], "Diagnostics: hook groundMovement not installed");
    EXPECT_EQ(diagnostic[18], "Diagnostics: hook jump installed at 0x870564, game routine 0x680C60");
}

TEST_F(Diagnostics, CountsThe600FramesAfterTheFirstActivationOnce) {
    game::ImageOptions variant;
    variant.noCall = {game::drawFontsCallSite};
    attach("[Log]\nDiagnostics=1\n", variant);
    const std::size_t installationLines = logLines().size();

    // Frames before the first activation are not counted.
    for (int i = 0; i < 50; ++i) frame();
    // The 50 frames before this would make the counts 650 if they were included.
    firstPersonActive = true;
    for (std::uint32_t i = 0; i < diagnosticsSummaryFrames; ++i) frame();
    EXPECT_EQ(logLines().size(), installationLines);  // the window is full only at the next frame
    frame();
    for (int i = 0; i < 700; ++i) frame();  // written once

    const std::vector<std::string> lines = logLines();
    // One line for each hook and one summary. The 700 further frames would fill a second window,
    // so an exact count shows that the summary is not repeated.
    ASSERT_EQ(lines.size(), installationLines + hookCount + 1);
    EXPECT_EQ(lines[installationLines], "Diagnostics: hook frameTick reached 600 times, its game routine 600 times");
    EXPECT_EQ(lines[installationLines + 1], "Diagnostics: hook hudPass reached 600 times, its game routine 600 times");
    EXPECT_EQ(lines[installationLines + 7], "Diagnostics: hook hudDraw not installed");
    // Hooks that were never reached are not named again under the game routines. The two that were
    // reached also called theirs, hence "none" at the end.
    EXPECT_EQ(lines.back(),
              "Diagnostics: 600 frames after the first activation; hooks never reached: reset, firingFilter, padUpdate, "
              "climbProbeFilter, bulletTraceFilter, hudDraw (not installed), effectsPass, hudBackground, "
              "finalCameraPass, hudFilter1, hudFilter2, hudFilter3, hudFilter4, groundMovement, jump, climbAbort; "
              "game routines never reached: none");
}

TEST_F(Diagnostics, AHookReachedWithoutItsRoutineIsNamed) {
    attach("[Log]\nDiagnostics=1\n");
    firstPersonActive = true;
    // The bound is inclusive, giving 601 frames: 600 fill the window and the next one writes the
    // summary.
    for (std::uint32_t i = 0; i <= diagnosticsSummaryFrames; ++i) {
        frame();
        // No observer call follows, so the hook's count rises while its routine's stays at 0.
        const HookVisit filter{HookId::hudFilter3};  // its routine skipped, as with the plug-in's HUD
    }
    EXPECT_TRUE(logLines().back().ends_with("; game routines never reached: hudFilter3")) << logLines().back();
}

// The third field selects the access text: 1 is writing, 8 is executing, and -1 leaves out the
// bracket with the address. A weapon index equal to weaponCount and an empty clip name both print
// as "none".
TEST(FaultLine, NamesOffsetHookWeaponAndClip) {
    struct Case {
        FaultFacts facts;
        const char* expected;
    } const cases[] = {
        {{0xC0000005, 0x1617, 1, 0x10, HookId::hudPass, 0, "drawClip"},
         "Diagnostics: fault 0xC0000005 (writing 0x00000010) at Velmar.asi+0x1617 in hook hudPass, weapon M4A1, clip drawClip"},
        {{0xC0000005, 0x20, 8, 0xDEADBEEF, HookId::jump, 17, {}},
         "Diagnostics: fault 0xC0000005 (executing 0xDEADBEEF) at Velmar.asi+0x20 in hook jump, weapon Knife, clip none"},
        {{0xC0000094, 0xABCDE, -1, 0, HookId::none, weaponCount, {}},
         "Diagnostics: fault 0xC0000094 at Velmar.asi+0xABCDE in hook none, weapon none, clip none"},
    };
    for (const Case& c : cases) {
        char line[256];
        const std::size_t length = formatFaultLine(c.facts, line, sizeof line);
        // The string is built from the returned length, so a length that included the terminator
        // would fail here.
        EXPECT_EQ(std::string(line, length), c.expected);
        EXPECT_EQ(line[length], '\0');
    }
    // Twelve bytes hold the 11 letters of "Diagnostics" and the terminator. The result is the
    // length written, not the length the full line would have had.
    char shortLine[12];
    EXPECT_EQ(formatFaultLine(cases[0].facts, shortLine, sizeof shortLine), 11u);
    EXPECT_STREQ(shortLine, "Diagnostics");
}

}  // namespace
}  // namespace trevik
