#pragma once
// The game folder a session runs in: its "Velmar" asset folder holds a copy of the given pack (or
// the sample pack) and the given "Velmar.ini", and no log yet. Shared by velmar-sim and the
// stand-in game.

#include <filesystem>

#include "session.h"

namespace trevik::simtool {

// Fills `gameFolder / "Velmar"`; the path of the log file the plug-in will write there.
std::filesystem::path prepareAssets(const std::filesystem::path& gameFolder, const SessionOptions& options);

}  // namespace trevik::simtool
