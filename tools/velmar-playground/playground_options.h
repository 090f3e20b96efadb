#pragma once
// The playground's command line:
//   velmar-playground [PACK] [--ini FILE] [--script FILE] [--record FILE] [--frames DIR] [--fps N]
//                     [--size WxH]
// and --help, --version. A wrong one prints the usage on stderr and gives status 2.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "script.h"
#include "session.h"

namespace trevik::playground {

struct PlaygroundOptions {
    simtool::SessionOptions session;  // pack, ini, frames (snapshots), fps (0: the display's rate)
    std::optional<std::filesystem::path> script;
    std::optional<std::filesystem::path> record;
    std::uint32_t width = 1280, height = 720;
};

struct ParsedCommandLine {
    enum class Action { run, help, version, wrong } action = Action::run;
    PlaygroundOptions options;
    std::string problem;  // for `wrong`
};

ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments);

std::string usageText(const char* tool);

}  // namespace trevik::playground
