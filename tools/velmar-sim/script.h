#pragma once
// The script language of velmar-sim: one command per line, `#` starts a comment, blank lines are
// ignored. `at MS COMMAND ARGS` applies a command at the first frame whose time is at least MS,
// before that frame's main-loop call, in file order; the last line is `end MS`.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace trevik::simtool {

enum class Command {
    give, hold, key, fire, aim, jump, sprint, stick, health, armour, money, volume, menu, focus, vehicle,
    cameraMode, newPed, reset, driverReset, device, d3dFail, snapshot,
};

struct Step {
    std::uint32_t atMs = 0;
    Command command = Command::give;
    int line = 0;
    std::vector<std::string> words;  // the arguments as written
    std::vector<long> numbers;       // the arguments read as numbers (per command)
    int weapon = -1;                 // catalogue index (give, hold; -1 for `hold none`)
    bool on = false;                 // down/up, on/off
};

struct Script {
    std::vector<Step> steps;
    std::uint32_t endMs = 0;
};

// A malformed script: "line N: MESSAGE".
struct ScriptError : std::runtime_error {
    ScriptError(int line, const std::string& message)
        : std::runtime_error("line " + std::to_string(line) + ": " + message) {}
};

Script parseScript(const std::string& text);

// A virtual key by its Windows name ("F10", "R", "VK_LBUTTON") or decimal code; -1 when unknown.
int virtualKeyNamed(const std::string& name);

}  // namespace trevik::simtool
