// velmar-sim through its command line: malformed scripts, the installation on each variant of the
// executable with its rollback at unload, a session with the M4A1, and a device reset in first
// person, read through the trace.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "tool_runner.h"

namespace trevik {
namespace {

using test::runTool;
using test::ToolResult;

class VelmarSim : public testing::Test {
protected:
    std::string script(const std::string& text) {
        const std::string path = (folder_.path() / ("script" + std::to_string(++scripts_) + ".txt")).string();
        std::ofstream(path) << text;
        return path;
    }

    ToolResult run(const std::string& text, std::vector<std::string> options = {}) {
        options.insert(options.begin(), script(text));
        return runTool("velmar-sim", options);
    }

    // What the tool says on stderr (the trace on stdout is dropped).
    std::string errors(const std::string& text) {
        const std::string command = "'" + test::toolPath("velmar-sim").string() + "' '" + script(text) + "' 2>&1 >/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        std::string out;
        for (int c = std::fgetc(pipe); c != EOF; c = std::fgetc(pipe)) out += static_cast<char>(c);
        status_ = WEXITSTATUS(pclose(pipe));
        return out;
    }

    static std::vector<std::string> linesWith(const ToolResult& result, const std::string& part) {
        std::vector<std::string> found;
        for (const std::string& line : result.lines)
            if (line.find(part) != std::string::npos) found.push_back(line);
        return found;
    }

    static bool has(const ToolResult& result, const std::string& line) {
        return std::find(result.lines.begin(), result.lines.end(), line) != result.lines.end();
    }

    test::TempDir folder_;
    int scripts_ = 0;
    int status_ = -1;
};

TEST_F(VelmarSim, AMalformedScriptIsReportedByLineAndNothingRuns) {
    const struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"at 0 give M4A1 30 120\n", "velmar-sim: line 2: the script must end with `end MS`\n"},
        {"# a comment\n\nat 0 zoom\nend 10\n", "velmar-sim: line 3: unknown command \"zoom\"\n"},
        {"at x hold M4A1\nend 10\n", "velmar-sim: line 1: MS must be a time in milliseconds, not \"x\"\n"},
        {"at 0 give M16 30 90\nend 10\n", "velmar-sim: line 1: unknown weapon \"M16\"\n"},
        {"at 0 stick 0 200\nend 10\n", "velmar-sim: line 1: Y must be a number from -128 to 127, not \"200\"\n"},
        {"at 0 key F99 down\nend 10\n", "velmar-sim: line 1: unknown key \"F99\"\n"},
        {"at 0 fire sideways\nend 10\n", "velmar-sim: line 1: expected down or up, not \"sideways\"\n"},
        {"end 10\nat 20 reset\n", "velmar-sim: line 2: nothing may follow `end MS`\n"},
        {"at 0 snapshot ../x\nend 10\n", "velmar-sim: line 1: a snapshot NAME is a file name, not a path\n"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.script);
        EXPECT_EQ(errors(each.script), each.message);
        EXPECT_EQ(status_, 2);
        EXPECT_TRUE(run(each.script).lines.empty());
    }
}

TEST_F(VelmarSim, InstallationOnEachImageLogsItsLinesAndUnloadLeavesTheImageAsItWas) {
    const struct {
        std::vector<std::string> options;
        std::vector<std::string> expected;  // log lines that must appear, in order
        bool installed;
    } cases[] = {
        {{},
         {"Input-driven first-person ground movement ready.",
          "Native mouse look and separate first-person button controls ready.",
          "Opaque first-person composition enabled at the final camera pass.", "First-person zero-delay jump ready.",
          "First-person launch and airborne climb prevention ready.", "First-person bullet traces disabled.",
          "Orsa First Person V16 loaded. Equip the M4, AK47 or TEC-9 and press F10."},
         true},
        {{"--not-gta"}, {"Unsupported executable layout. Use the classic GTA SA 1.0 US."}, false},
        {{"--image-size", "7B0000"}, {"Unsupported executable layout. Use the classic GTA SA 1.0 US."}, false},
        {{"--firing-sites", "3"}, {"Could not identify the 1.0 US game and M4 firing call sites."}, false},
        {{"--firing-sites", "0"}, {"Could not identify the 1.0 US game and M4 firing call sites."}, false},
        {{"--no-call", "53D910"}, {"Could not identify the 1.0 US game and M4 firing call sites."}, false},
        {{"--fail-protect", "53EBB1"}, {"Could not install the gameplay hooks. All changes were rolled back."}, false},
        {{"--foreign-slot", "86D168"}, {"Player movement hook unavailable; using native movement."}, true},
        {{"--no-scan-call", "541DD0"}, {"Using the player control input callback."}, true},
        {{"--no-scan-call", "7EE180"}, {"Opaque first-person composition enabled at the HUD pass."}, true},
        {{"--trace-calls", "2"}, {"First-person bullet trace call site not found."}, true},
        {{"--foreign-slot", "87059C"}, {"One or more first-person climb hooks could not be installed."}, true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.options.empty() ? std::string("default image") : each.options[0]);
        const ToolResult result = run("end 50\n", each.options);
        EXPECT_EQ(result.status, 0);
        std::vector<std::string> logged;
        for (const std::string& line : linesWith(result, " T log ")) logged.push_back(line.substr(line.find("T log ") + 6));
        auto at = logged.begin();
        for (const std::string& line : each.expected) {
            at = std::find(at, logged.end(), line);
            EXPECT_NE(at, logged.end()) << line;
        }
        if (!each.installed) {
            EXPECT_EQ(logged.size(), 1u);  // the one line, and nothing of the features
        }
        ASSERT_FALSE(result.lines.empty());
        EXPECT_EQ(result.lines.back(), "50 T image 0");
    }
}

TEST_F(VelmarSim, AnM4A1SessionFiresThroughThePluginAndGivesTheGameItsCounts) {
    const ToolResult result = run(
        "at 0 give M4A1 30 120\n"
        "at 0 hold M4A1\n"
        "at 50 key F10 down\n"
        "at 100 key F10 up\n"
        "at 2100 fire down   # the draw clip is over by now\n"
        "at 2290 fire up\n"
        "end 2400\n",
        {"--fps", "20"});
    ASSERT_EQ(result.status, 0);
    EXPECT_TRUE(has(result, "0 T ammo M4A1 clip=30 total=120 state=0"));
    EXPECT_TRUE(has(result, "50 T log First-person mode enabled."));
    EXPECT_TRUE(has(result, "50 T active M4A1"));
    EXPECT_TRUE(has(result, "50 T clip drawClip"));
    // Automatic fire from 2100 to 2290 at 20 frames a second: one shot per frame once due.
    EXPECT_TRUE(has(result, "2100 T shot 1 loaded=29 reserve=90"));
    EXPECT_TRUE(has(result, "2100 T ammo M4A1 clip=29 total=119 state=0"));
    EXPECT_TRUE(has(result, "2100 T sound CarbineFire_Shot.wav 0.240"));
    const std::vector<std::string> shots = linesWith(result, " T shot ");
    EXPECT_EQ(shots.size(), linesWith(result, " T bullet").size());
    EXPECT_GE(shots.size(), 2u);
    // The plug-in holds the weapon: the game's own firing never ran, and no trace line was left.
    EXPECT_TRUE(linesWith(result, " T game-fire").empty());
    EXPECT_TRUE(linesWith(result, " T state-changed ").empty());
    EXPECT_EQ(result.lines.back(), "2400 T image 0");
    EXPECT_TRUE(linesWith(result, " T leak ").empty());

    // Without the mode the game fires the M4A1 itself.
    const ToolResult native = run("at 0 give M4A1 30 120\nat 0 hold M4A1\nat 100 fire down\nend 300\n", {"--fps", "20"});
    EXPECT_TRUE(has(native, "100 T game-fire"));
    EXPECT_TRUE(has(native, "100 T ammo M4A1 clip=29 total=119 state=0"));
    EXPECT_TRUE(linesWith(native, " T bullet").empty());
}

TEST_F(VelmarSim, AShotLineIsWrittenForShotsOnlyAlsoWhenAHolsterEndsInTheSameWeaponsRedraw) {
    // The mode goes off and on again while the M9's holster plays: the same activation enters the
    // M9 anew (its shot counter starts again), which is no shot; the next shot is the first again.
    const ToolResult result = run(
        "at 0 give M9 3 3\n"
        "at 0 hold M9\n"
        "at 50 key F10 down\n"
        "at 100 key F10 up\n"
        "at 1500 fire down\n"
        "at 1550 fire up\n"
        "at 2000 key F10 down\n"
        "at 2050 key F10 up\n"
        "at 2200 key F10 down\n"
        "at 2250 key F10 up\n"
        "at 4000 fire down\n"
        "at 4050 fire up\n"
        "end 4100\n",
        {"--fps", "20"});
    ASSERT_EQ(result.status, 0);
    EXPECT_TRUE(has(result, "3000 T clip berettaRedrawClip"));
    EXPECT_EQ(linesWith(result, " T shot "),
              (std::vector<std::string>{"1500 T shot 1 loaded=2 reserve=0", "4000 T shot 1 loaded=1 reserve=0"}));
    EXPECT_EQ(linesWith(result, " T bullet").size(), 2u);
    EXPECT_TRUE(has(result, "4000 T ammo M9 clip=1 total=1 state=0"));
}

TEST_F(VelmarSim, ACharacterThatDiesWithTheFireControlHeldFiresNothing) {
    // The grenade's pin is pulled when the character goes down: first person ends, and the game's
    // own firing code must not throw the grenade (or fire anything) for a character at health 0.
    const ToolResult result = run(
        "at 0 give Grenade 3 3\n"
        "at 0 hold Grenade\n"
        "at 50 key F10 down\n"
        "at 100 key F10 up\n"
        "at 1500 fire down\n"
        "at 2200 health 0\n"
        "end 2500\n",
        {"--fps", "20"});
    ASSERT_EQ(result.status, 0);
    EXPECT_TRUE(has(result, "2200 T inactive"));
    EXPECT_TRUE(linesWith(result, " T game-fire").empty());
    EXPECT_EQ(linesWith(result, " T ammo "), (std::vector<std::string>{"0 T ammo Grenade clip=3 total=3 state=0"}));
}

TEST_F(VelmarSim, OutsideFirstPersonTheInstalledHooksLeaveTheGameAsItWas) {
    // The same play with the plug-in installed but the mode off, and with nothing installed: every
    // line the game can see is the same, and the game walks the same way.
    const std::string play =
        "at 0 give M4A1 30 120\n"
        "at 0 hold M4A1\n"
        "at 100 fire down\n"
        "at 100 stick 0 -128\n"
        "at 250 aim down\n"
        "at 400 fire up\n"
        "at 500 snapshot walked\n"
        "end 600\n";
    const std::string installedFrames = (folder_.path() / "installed").string();
    const std::string untouchedFrames = (folder_.path() / "untouched").string();
    const ToolResult installed = run(play, {"--fps", "20", "--frames", installedFrames});
    const ToolResult untouched = run(play, {"--fps", "20", "--frames", untouchedFrames, "--not-gta"});
    const auto gameLines = [](const ToolResult& result) {
        std::vector<std::string> lines;
        for (const std::string& line : result.lines)
            if (line.find(" T log ") == std::string::npos) lines.push_back(line);
        return lines;
    };
    EXPECT_EQ(gameLines(installed), gameLines(untouched));
    EXPECT_GE(linesWith(installed, " T game-fire").size(), 3u);
    std::ifstream a(installedFrames + "/walked.png", std::ios::binary), b(untouchedFrames + "/walked.png", std::ios::binary);
    const std::string pictureA((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
    const std::string pictureB((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(pictureA.empty());
    EXPECT_EQ(pictureA, pictureB);  // the same picture: the camera followed the same walk
}

TEST_F(VelmarSim, ADeviceCallOfThePluginFailsAsScripted) {
    // The plug-in's first texture fails to be made: the activation cannot start in that frame and is
    // tried again in the next one.
    const ToolResult result = run(
        "at 0 give M4A1 30 120\n"
        "at 0 hold M4A1\n"
        "at 0 d3d-fail CreateTexture 1\n"
        "at 50 key F10 down\n"
        "at 100 key F10 up\n"
        "end 200\n",
        {"--fps", "20"});
    ASSERT_EQ(result.status, 0);
    EXPECT_TRUE(has(result, "50 T log First-person mode enabled."));
    EXPECT_FALSE(has(result, "50 T active M4A1"));
    EXPECT_TRUE(has(result, "100 T active M4A1"));
    EXPECT_EQ(result.lines.back(), "200 T image 0");
}

TEST_F(VelmarSim, AWeaponThatStaysGoesOnOnlyWhileTheRendererCanDraw) {
    // The device is lost while the M4A1 is up and the trigger is held: first person ends in that
    // frame, the plug-in fires nothing unseen (the game's own firing is the game's), and the
    // activation comes back once the device is restored.
    const ToolResult lost = run(
        "at 0 give M4A1 30 120\n"
        "at 0 hold M4A1\n"
        "at 50 key F10 down\n"
        "at 100 key F10 up\n"
        "at 2000 device lost\n"
        "at 2100 fire down\n"
        "at 2400 fire up\n"
        "at 2600 device restored\n"
        "end 3000\n");
    ASSERT_EQ(lost.status, 0);
    EXPECT_TRUE(has(lost, "2000 T inactive"));
    EXPECT_TRUE(linesWith(lost, " T shot ").empty());
    EXPECT_TRUE(linesWith(lost, " T bullet").empty());
    const std::vector<std::string> active = linesWith(lost, " T active ");
    ASSERT_EQ(active.size(), 2u);
    EXPECT_GE(std::stoi(active[1]), 2600);
    EXPECT_TRUE(linesWith(lost, "draw failed").empty());

    // The grenade in hand stays by its own rules, and ends alike: no pin is pulled unseen.
    const ToolResult grenade = run(
        "at 0 give Grenade 3 3\n"
        "at 0 hold Grenade\n"
        "at 50 key F10 down\n"
        "at 100 key F10 up\n"
        "at 2000 device lost\n"
        "at 2100 fire down\n"
        "end 2300\n");
    ASSERT_EQ(grenade.status, 0);
    EXPECT_TRUE(has(grenade, "2000 T inactive"));
    EXPECT_TRUE(linesWith(grenade, "fragPrepareClip").empty());

    // The renderer's check of the device fails once: first person ends for that frame only, and the
    // once-only line of a real draw failure stays unwritten.
    const ToolResult checked = run(
        "at 0 give M4A1 30 120\n"
        "at 0 hold M4A1\n"
        "at 50 key F10 down\n"
        "at 100 key F10 up\n"
        "at 2000 d3d-fail TestCooperativeLevel 1\n"
        "end 2200\n",
        {"--fps", "20"});
    ASSERT_EQ(checked.status, 0);
    EXPECT_TRUE(has(checked, "2000 T inactive"));
    EXPECT_TRUE(has(checked, "2050 T active M4A1"));
    EXPECT_TRUE(linesWith(checked, "draw failed").empty());
}

TEST_F(VelmarSim, TheRightHudBackgroundIsKeptFromTheFirstFrameOnANewDevice) {
    // The renderer takes the new device in the frame tick, before the frame's capture of the area
    // behind the right-hand HUD: the capture made on the new device is the one the draw puts back.
    const ToolResult result = run(
        "at 0 give M4A1 30 120\n"
        "at 0 hold M4A1\n"
        "at 50 key F10 down\n"
        "at 100 key F10 up\n"
        "at 1000 device new\n"
        "end 1200\n",
        {"--fps", "20"});
    ASSERT_EQ(result.status, 0);
    EXPECT_TRUE(has(result, "50 T log First-person right HUD background restored."));
    EXPECT_TRUE(linesWith(result, "Right HUD background unavailable").empty());
    // First person goes on across the new device; it ends only at the game's RenderWare shutdown.
    EXPECT_EQ(linesWith(result, " T inactive"), (std::vector<std::string>{"1200 T inactive"}));
}

TEST_F(VelmarSim, TheProbeBuildShowsTheStateDetectorAndThatOnlyThePluginsCallsFail) {
    // velmar-sim-probes: its HUD-drawing hook flips the fog switch each time it runs and names every
    // failed call of a scripted method. The game sets render states every frame, with the mode off
    // from frame 0 and in its own routines that the plug-in calls: only the plug-in's third call of
    // the method fails, in the frame it first draws.
    const std::string play =
        "at 0 give M4A1 30 120\n"
        "at 0 hold M4A1\n"
        "at 0 d3d-fail SetRenderState 3\n"
        "at 50 key F10 down\n"
        "at 100 key F10 up\n"
        "end 150\n";
    const ToolResult result = runTool("velmar-sim-probes", {script(play), "--fps", "50"});
    ASSERT_EQ(result.status, 0);
    EXPECT_TRUE(has(result, "0 T state-changed hud-draw: D3DRS_FOGENABLE: 0 -> 1"));
    EXPECT_TRUE(has(result, "20 T state-changed hud-draw: D3DRS_FOGENABLE: 1 -> 0"));
    EXPECT_EQ(linesWith(result, " T call-failed "), (std::vector<std::string>{"60 T call-failed SetRenderState plug-in call 3"}));
    // The shipped tool has no probe: the plug-in's own hooks leave every state as they found it.
    EXPECT_TRUE(linesWith(run(play, {"--fps", "50"}), " T state-changed ").empty());
}

TEST_F(VelmarSim, TheGameLetsGoOfItsOldDeviceAndWhatThePluginKeepsOnItShowsAtOnce) {
    // No call the plug-in hooks comes before a new device. In first person the renderer moves to
    // it in that frame and leaves the old one free; with first person ended by the mode switch
    // the renderer still holds its textures on the old device, which shows in that very frame.
    const std::string play =
        "at 0 give M4A1 30 120\n"
        "at 0 hold M4A1\n"
        "at 50 key F10 down\n"
        "at 100 key F10 up\n";
    const ToolResult active = run(play + "at 2000 device new\nend 2100\n", {"--fps", "20"});
    ASSERT_EQ(active.status, 0);
    EXPECT_TRUE(linesWith(active, " T leak ").empty());
    const ToolResult ended = run(play + "at 1000 key F10 down\nat 1050 key F10 up\nat 2000 device new\nend 2100\n",
                                 {"--fps", "20"});
    ASSERT_EQ(ended.status, 0);
    const std::vector<std::string> leaks = linesWith(ended, " T leak ");
    ASSERT_EQ(leaks.size(), 1u);
    EXPECT_EQ(leaks[0].rfind("2000 T leak ", 0), 0u);
    EXPECT_NE(leaks[0], "2000 T leak 0");
    // The RenderWare shutdown at the exit and the unload let go of them: nothing is left on any device.
    EXPECT_EQ(ended.lines.back(), "2100 T image 0");
}

TEST_F(VelmarSim, AnotherModuleOnThePatchedCallSitesIsStillReachedOncePerCall) {
    // The other module's function on a site runs as often as the game makes the call, first person
    // on and off, and passes each call on to the game's routine; after the unload the site leads into
    // it again. 53 frames at 20 a second with a driver reset in them, then the RenderWare shutdown
    // as the game exits.
    const std::string play =
        "at 0 give M4A1 30 120\n"
        "at 0 hold M4A1\n"
        "at 100 key F10 down\n"
        "at 150 key F10 up\n"
        "at 1000 reset\n"
        "at 1500 key F10 down\n"
        "at 1550 key F10 up\n"
        "end 2600\n";
    const auto logged = [](const ToolResult& result) { return linesWith(result, " T log "); };
    const ToolResult plain = run(play, {"--fps", "20"});
    const std::map<std::string, std::string> totals = {
        {"53E981", "2600 T foreign-call 53E981 made=53 other=53 routine=53"},
        {"53E4FF", "2600 T foreign-call 53E4FF made=53 other=53 routine=53"},
        {"53EBB1", "2600 T foreign-call 53EBB1 made=53 other=53 routine=53"},
        {"53D910", "2600 T foreign-call 53D910 made=1 other=1 routine=1"},
    };
    const std::vector<std::vector<std::string>> cases = {
        {"53E981"}, {"53E4FF"}, {"53EBB1"}, {"53D910"}, {"53E981", "53E4FF", "53EBB1", "53D910"}};
    for (const std::vector<std::string>& sites : cases) {
        SCOPED_TRACE(sites.size() == 1 ? sites[0] : "all four");
        std::vector<std::string> options = {"--fps", "20"};
        std::vector<std::string> expected;
        for (const std::string& site : sites) {
            options.insert(options.end(), {"--foreign-call", site});
            expected.push_back(totals.at(site));
        }
        const ToolResult result = run(play, options);
        ASSERT_EQ(result.status, 0);
        EXPECT_EQ(logged(result), logged(plain));  // installed, and played, as on the plain image
        EXPECT_TRUE(has(result, "100 T active M4A1"));
        EXPECT_TRUE(has(result, "2150 T inactive"));
        EXPECT_EQ(linesWith(result, " T foreign-call "), expected);  // and no frame where a count was off
        EXPECT_EQ(result.lines.back(), "2600 T image 0");
    }
    const ToolResult wrong = runTool("velmar-sim", {script("end 10\n"), "--foreign-call", "53E170"});
    EXPECT_EQ(wrong.status, 2);
}

TEST_F(VelmarSim, AResetInFirstPersonLeavesNoReferenceBehind) {
    const ToolResult result = run(
        "at 0 give M4A1 30 120\n"
        "at 0 hold M4A1\n"
        "at 50 key F10 down\n"
        "at 100 key F10 up\n"
        "at 600 reset\n"
        "at 900 device lost\n"
        "at 1000 device restored\n"
        "end 1200\n",
        {"--fps", "20"});
    ASSERT_EQ(result.status, 0);
    EXPECT_TRUE(has(result, "50 T active M4A1"));
    // RenderWare's driver resets the device without a call the plug-in hooks, and the Reset
    // succeeds (a failed one is a crash): first person draws on through it.
    EXPECT_FALSE(has(result, "600 T inactive"));
    // A lost device draws nothing and first person ends with it; once the device can be reset the
    // driver resets it, and first person comes back.
    EXPECT_TRUE(has(result, "900 T inactive"));
    EXPECT_TRUE(has(result, "1050 T active M4A1"));
    EXPECT_TRUE(has(result, "1200 T inactive"));  // the game's RenderWare shutdown as it exits
    EXPECT_EQ(result.lines.back(), "1200 T image 0");
    EXPECT_TRUE(linesWith(result, " T leak ").empty());
}

}  // namespace
}  // namespace trevik
