// The playground's keyboard and mouse as script commands, and its watch of the pack: what a player
// does becomes exactly the lines a recording holds, each one a command the script language reads
// back; a pack change is reloaded once it has held still.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "live_input.h"
#include "pack_watch.h"
#include "script.h"
#include "support/temp_dir.h"

namespace trevik::playground {
namespace {

// Windows virtual-key codes. Letters and digits have their character as code, so the tests write
// those as 'W' or '1'.
constexpr int shift = 0x10, escape = 0x1B, space = 0x20, leftButton = 0x01, upArrow = 0x26;

struct Press {
    int key;
    bool down;
};

// The held keys live in `input`, so a second call with the same input carries on from the first.
// Commands are joined in the order of the presses, and a press may add none.
std::vector<std::string> play(LiveInput& input, const std::vector<Press>& presses) {
    std::vector<std::string> commands;
    for (const Press& press : presses)
        for (std::string& command : keyChanged(input, press.key, press.down)) commands.push_back(std::move(command));
    return commands;
}

// Keys without a name in the script language appear as decimal codes: the up arrow, 0x26, is "key
// 38". The second F10 press adds nothing because the key is already down. Shift adds ten to a
// digit, so Shift 8 is weapon 18, the last, and Shift 9 yields only its key line. Q with no weapon
// in hand likewise gives only its key line.
TEST(PlaygroundInput, KeysBecomeTheGamesControlsAndThePluginsKeys) {
    const struct {
        const char* what;
        std::vector<Press> presses;
        std::vector<std::string> commands;
    } cases[] = {
        {"F10 reaches the plug-in", {{0x79, true}, {0x79, true}, {0x79, false}}, {"key F10 down", "key F10 up"}},
        {"W and S cancel out", {{'W', true}, {'S', true}, {'W', false}},
         {"key W down", "stick 0 -128", "key S down", "stick 0 0", "key W up", "stick 0 127"}},
        {"an arrow is the stick too", {{upArrow, true}}, {"key 38 down", "stick 0 -128"}},
        {"the mouse buttons fire and aim", {{leftButton, true}, {0x02, true}, {leftButton, false}},
         {"key VK_LBUTTON down", "fire down", "key VK_RBUTTON down", "aim down", "key VK_LBUTTON up", "fire up"}},
        {"Space sprints, Z is the target button, Ctrl jumps", {{space, true}, {'Z', true}, {'Z', false}, {0x11, true}},
         {"key 32 down", "sprint down", "key Z down", "aim down", "key Z up", "aim up", "key 17 down", "jump down"}},
        {"1 gives and holds the M4A1", {{'1', true}, {'1', false}},
         {"key 1 down", "give M4A1 30 150", "hold M4A1", "key 1 up"}},
        {"0 is the tenth weapon", {{'0', true}}, {"key 0 down", "give LAW 1 5", "hold LAW"}},
        {"Shift 1 and Shift 8 are the eleventh and the last", {{shift, true}, {'1', true}, {'8', true}, {'9', true}},
         {"key 16 down", "key 1 down", "give HK69 1 5", "hold HK69", "key 8 down", "give Knife 1 5", "hold Knife",
          "key 9 down"}},
        {"Q refills the weapon in hand, ` puts it away", {{'Q', true}, {'5', true}, {'Q', false}, {'Q', true}, {0xC0, true}},
         {"key Q down", "key 5 down", "give M9 15 75", "hold M9", "key Q up", "key Q down", "give M9 15 75",
          "key 192 down", "hold none"}},
        {"Esc opens and closes the menu", {{escape, true}, {escape, false}, {escape, true}},
         {"key 27 down", "menu on", "key 27 up", "key 27 down", "menu off"}},
        {"F1 and F12 are the playground's", {{0x70, true}, {0x7B, true}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new input for each case, so that keys left down by one row don't reach the next.
        LiveInput input;
        const std::vector<std::string> commands = play(input, c.presses);
        EXPECT_EQ(commands, c.commands);
        // Every line a recording would hold reads back as a command.
        std::string script;
        // All commands share time 10, which is also the end time, so only their wording is tested;
        // a row without commands still parses as a bare end line.
        for (const std::string& command : commands) script += "at 10 " + command + "\n";
        EXPECT_NO_THROW(simtool::parseScript(script + "end 10\n"));
    }
}

TEST(PlaygroundInput, AControllersStickMovesWhileNoMovementKeyIsHeld) {
    LiveInput input;
    // The vertical value -300 is clamped to -128, the end of the stick's range.
    EXPECT_EQ(padStickMoved(input, 40, -300), std::vector<std::string>{"stick 40 -128"});
    // The comparison is with the clamped value last sent, so -128 after -300 is no change.
    EXPECT_TRUE(padStickMoved(input, 40, -128).empty()) << "no change, no command";
    // A movement key takes over both axes: the pad's -128 gives way to 0, although D is only
    // sideways.
    EXPECT_EQ(play(input, {{'D', true}}), (std::vector<std::string>{"key D down", "stick 127 0"}));
    EXPECT_TRUE(padStickMoved(input, 0, 0).empty()) << "the key holds the stick";
    // Nothing is sent, but the position is remembered: releasing D below brings out -60.
    EXPECT_EQ(padStickMoved(input, -60, 0), std::vector<std::string>{});
    EXPECT_EQ(play(input, {{'D', false}}), (std::vector<std::string>{"key D up", "stick -60 0"}));
}

TEST(PlaygroundInput, LosingTheFocusLetsGoOfEverythingHeld) {
    LiveInput input;
    // Leaves the pad off centre, so that the "stick 0 0" expected below shows the pad's deflection
    // being dropped along with W's.
    padStickMoved(input, 10, 10);
    play(input, {{'W', true}, {leftButton, true}});
    // The exact order counts: the mouse button goes up before W, though W was pressed first, and
    // "focus off" comes last, after every release.
    EXPECT_EQ(focusChanged(input, false),
              (std::vector<std::string>{"key VK_LBUTTON up", "fire up", "key W up", "stick 0 0", "focus off"}));
    EXPECT_TRUE(focusChanged(input, false).empty());
    // Getting the focus back presses nothing again; held keys have to be pressed anew.
    EXPECT_EQ(focusChanged(input, true), std::vector<std::string>{"focus on"});
}

TEST(PlaygroundPackWatch, AChangeIsReloadedOnceItHeldStillAndTheCopyFollowsThePack) {
    test::TempDir dir;
    const auto pack = dir / "pack", assets = dir / "assets";
    test::writeTextFile(pack / "hud" / "a.dtx", "one");
    test::writeTextFile(pack / "old.wav", "old");
    // Both fingerprints start out as the pack's present state, so no change is pending.
    PackWatch watch{pack, fingerprintPack(pack), fingerprintPack(pack)};
    EXPECT_FALSE(packChanged(watch));

    test::writeTextFile(pack / "Velmar.log", "the plug-in's own");
    EXPECT_FALSE(packChanged(watch)) << "the log is no pack file";
    // A real change is reported only by the second call that sees it, so one quiet call would not
    // prove that the log is ignored.
    EXPECT_FALSE(packChanged(watch));

    test::writeTextFile(pack / "hud" / "a.dtx", "changed");
    // The first call that meets new content only notes it; the next one finds it unchanged and
    // reports it.
    EXPECT_FALSE(packChanged(watch)) << "still being written, perhaps";
    EXPECT_TRUE(packChanged(watch));
    EXPECT_FALSE(packChanged(watch)) << "reloaded once";

    test::writeTextFile(assets / "stale.abc", "gone from the pack");
    // The pack has a Velmar.log with other text, so the last check shows that copying neither
    // overwrites nor removes the log in the assets.
    test::writeTextFile(assets / "Velmar.log", "log");
    std::filesystem::remove(pack / "old.wav");
    std::string error;
    ASSERT_TRUE(copyPackInto(pack, assets, error)) << error;
    EXPECT_EQ(test::readTextFile(assets / "hud" / "a.dtx"), "changed");
    EXPECT_FALSE(std::filesystem::exists(assets / "stale.abc"));
    EXPECT_FALSE(std::filesystem::exists(assets / "old.wav"));
    EXPECT_EQ(test::readTextFile(assets / "Velmar.log"), "log");
}

}  // namespace
}  // namespace trevik::playground
