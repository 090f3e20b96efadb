#pragma once
// One scripted session of the plug-in on the simulated game, with its trace on stdout.

#include <cstdint>
#include <filesystem>
#include <optional>

#include "script.h"
#include "sim/game_image.h"

namespace trevik::simtool {

struct SessionOptions {
    std::optional<std::filesystem::path> pack;    // the asset pack to copy in; the sample pack when absent
    std::optional<std::filesystem::path> ini;     // put in the asset folder as "Velmar.ini"
    std::optional<std::filesystem::path> frames;  // where `snapshot` writes its PNG files
    std::uint32_t fps = 60;
    game::ImageOptions image;
};

// Runs the session; the exit status (0 when the script ran to its end).
int runSession(const Script& script, const SessionOptions& options);

}  // namespace trevik::simtool
