#pragma once
// The trace lines the game itself can see, written the same way by velmar-sim and the stand-in
// game: each begins with the frame's time in ms and a space.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace trevik::simtool {

void printTraceLine(std::uint32_t ms, const std::string& text);

// The plug-in's log as far as it has been read.
struct LogTail {
    std::filesystem::path file;
    std::uintmax_t offset = 0;
};

// The lines added to the log since the last look, each without its line end; a line not yet ended
// waits for the next look.
std::vector<std::string> newLogLines(LogTail& tail);

// After the unload: "T image N", and "T leak N" only when N > 0.
void printUnloadLines(std::uint32_t ms, std::uint32_t differingBytes, std::uint32_t referencesLeft);

}  // namespace trevik::simtool
