// velmar-playground [PACK] [--ini FILE] [--script FILE] [--record FILE] [--frames DIR] [--fps N]
//                   [--size WxH]
//
// The stand-in game made interactive, for modders: the shipped Velmar.asi beside it loaded into a
// process laid out like GTA San Andreas 1.0 US, in a visible window, played with the keyboard and
// mouse or by a velmar-sim script in real time, with the pack reloaded whenever one of its files
// changes.

#include <cstdio>
#include <string>
#include <vector>

#include "game_folder_process.h"
#include "playground_options.h"
#include "playground_session.h"
#include "velmar_version.h"

namespace {

constexpr const char* tool = "velmar-playground";

constexpr const char* helpText =
    "Plays the shipped Velmar.asi beside this program in a window, with the pack of PACK (the sample\n"
    "pack when none is given), in real time at the display's rate.\n"
    "\n"
    "  PACK, --pack DIR  the asset pack (a copy is played; a change to one of its files reloads it)\n"
    "  --ini FILE        put in the pack's copy as Velmar.ini\n"
    "  --script FILE     replay a velmar-sim script in the window instead of the keyboard and mouse\n"
    "  --record FILE     write what is played as such a script\n"
    "  --frames DIR      where F12 and the script's snapshots go (default: snapshots)\n"
    "  --fps N           frames a second (default: the display's refresh rate)\n"
    "  --size WxH        the window's first size (default 1280x720)\n"
    "\n"
    "Keys: F10 first person, W A S D move, mouse look, left button fire, right button or Z aim (and\n"
    "scope), Ctrl jump, Space sprint, R reload, B fire mode, 1-9 and 0 (Shift+1-8 for the other eight)\n"
    "give and hold a weapon, ` hold none, Q refill, Esc pause menu, F1 overlay, F12 snapshot. The\n"
    "game-visible trace goes to stdout, as velmar-sim's.\n";

}  // namespace

int main(int argc, char** argv) {
    const trevik::playground::ParsedCommandLine parsed =
        trevik::playground::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    using Action = trevik::playground::ParsedCommandLine::Action;
    switch (parsed.action) {
        case Action::help:
            std::printf("%s%s", trevik::playground::usageText(tool).c_str(), helpText);
            return 0;
        case Action::version: std::printf("%s %s\n", tool, trevik::velmarVersion); return 0;
        case Action::wrong:
            std::fprintf(stderr, "%s: %s\n%s", tool, parsed.problem.c_str(), trevik::playground::usageText(tool).c_str());
            return 2;
        case Action::run: break;
    }
    if (trevik::standin::insideGameFolder()) return trevik::playground::runPlayground(parsed.options);
    return trevik::standin::runInGameFolder(parsed.options.session);
}
