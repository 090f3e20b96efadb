// velmar-check --clips: every action clip the plug-in plays, in the order of the weapon tables,
// so a modder can see which animation each clip names and how long the model's animation must be.
//
//     clip NAME ANIMATION DURATION reversed=0|1 events=N[ TIME:KIND:SOUND]...
//
// KIND is the event kind's number, SOUND "-" for a silent event.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "commands.h"
#include "weapons/action_clips.h"

namespace trevik::check {
namespace {

std::string clipLine(const NamedClip& named) {
    // Appended piece by piece: a chain of string additions trips a false -Wrestrict in mingw's -O3.
    const ActionClip& clip = *named.clip;
    std::string line = "clip ";
    line.append(named.name);
    line.push_back(' ');
    line.append(clip.animation);
    line.push_back(' ');
    line.append(std::to_string(clip.durationMs));
    line.append(clip.reversed ? " reversed=1" : " reversed=0");
    line.append(" events=");
    line.append(std::to_string(clip.eventCount));
    for (const ClipEvent& event : clip.usedEvents()) {
        line.push_back(' ');
        line.append(std::to_string(event.timeMs));
        line.push_back(':');
        line.append(std::to_string(static_cast<std::uint32_t>(event.kind)));
        line.push_back(':');
        line.append(event.sound.empty() ? std::string_view("-") : event.sound);
    }
    return line;
}

}  // namespace

int runClips(const Arguments& arguments) {
    if (!arguments.empty()) return usage("--clips");
    for (const NamedClip& named : actionClips) std::printf("%s\n", clipLine(named).c_str());
    return 0;
}

}  // namespace trevik::check
