/*
 * Writes trace lines to stdout and reads a growing log in instalments: the caller's LogTail
 * carries the byte offset from one read to the next, so a call returns only the lines completed
 * since.
 */
#include "trace_lines.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace trevik::simtool {

void printTraceLine(std::uint32_t ms, const std::string& text) { std::printf("%u %s\n", ms, text.c_str()); }

std::vector<std::string> newLogLines(LogTail& tail) {
    std::vector<std::string> lines;
    std::ifstream file(tail.file, std::ios::binary);
    if (!file) return lines;
    file.seekg(static_cast<std::streamoff>(tail.offset));
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
    }
    // The loop leaves start just past the last newline, so an unfinished tail is read again:
    // "ab\ncd" moves the offset by 3 and leaves "cd".
    tail.offset += start;
    return lines;
}

void printUnloadLines(std::uint32_t ms, std::uint32_t differingBytes, std::uint32_t referencesLeft) {
    printTraceLine(ms, "T image " + std::to_string(differingBytes));
    if (referencesLeft > 0) printTraceLine(ms, "T leak " + std::to_string(referencesLeft));
}

}  // namespace trevik::simtool
