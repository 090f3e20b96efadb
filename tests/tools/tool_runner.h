#pragma once
// Runs one of the project's command-line tools, built beside the test runner, and captures what it
// prints on stdout and its exit status. Linux only, like the tool tests themselves.

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace trevik::test {

struct ToolResult {
    int status = -1;                 // the exit status; -1 when the tool did not exit normally
    std::vector<std::string> lines;  // stdout, one entry per line, without the line ends
};

inline std::filesystem::path toolPath(const std::string& name) {
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe").parent_path() / name;
    if (!std::filesystem::is_regular_file(path))
        throw std::runtime_error(name + " is not built beside the test runner; build all targets first");
    return path;
}

// Arguments are quoted for the shell; the tool's notes on stderr are dropped.
inline ToolResult runTool(const std::string& name, const std::vector<std::string>& arguments) {
    std::string command = "'" + toolPath(name).string() + "'";
    for (const std::string& argument : arguments) {
        command += " '";
        for (const char c : argument) command += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += "'";
    }
    command += " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("cannot start " + name);
    ToolResult result;
    std::string line;
    for (int c = std::fgetc(pipe); c != EOF; c = std::fgetc(pipe)) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        result.lines.push_back(line);
        line.clear();
    }
    if (!line.empty()) result.lines.push_back(line);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace trevik::test
