#pragma once
// Runs one of the project's command-line tools, built beside the test runner, and captures what it
// prints on stdout and its exit status. Linux only, like the tool tests themselves.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace trevik::test {

struct ToolResult {
    int status = -1;                 // the exit status; -1 when the tool did not exit normally
    std::vector<std::string> lines;  // stdout, one entry per line, without the line ends
    std::vector<std::string> errors; // stderr, the same way
};

inline std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (const char c : text) {
        if (c != '\n') {
            line += c;
            continue;
        }
        lines.push_back(line);
        line.clear();
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

inline std::filesystem::path toolPath(const std::string& name) {
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe").parent_path() / name;
    if (!std::filesystem::is_regular_file(path))
        throw std::runtime_error(name + " is not built beside the test runner; build all targets first");
    return path;
}

// Arguments are quoted for the shell; stdout and stderr are kept apart.
inline ToolResult runTool(const std::string& name, const std::vector<std::string>& arguments) {
    std::string command = "'" + toolPath(name).string() + "'";
    for (const std::string& argument : arguments) {
        command += " '";
        for (const char c : argument) command += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += "'";
    }
    std::string errorTemplate = (std::filesystem::temp_directory_path() / "velmar-tool-stderr-XXXXXX").string();
    char* errorFile = errorTemplate.data();
    const int errorHandle = mkstemp(errorFile);
    if (errorHandle < 0) throw std::runtime_error("cannot make a file for " + name + "'s stderr");
    close(errorHandle);
    command += std::string(" 2>'") + errorFile + "'";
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
    std::string errors;
    if (FILE* file = std::fopen(errorFile, "rb")) {
        for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) errors += static_cast<char>(c);
        std::fclose(file);
    }
    std::remove(errorFile);
    result.errors = splitLines(errors);
    return result;
}

}  // namespace trevik::test
