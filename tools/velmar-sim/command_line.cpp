// The command line of the scripted-session tools (velmar-sim and the stand-in game): the script,
// the session's options and the image variants; a malformed one is reported on stderr with status 2.

#include <algorithm>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "command_line.h"

#include "sim/game_foreign_calls.h"
#include "script.h"

namespace trevik::simtool {
namespace {

// Returns the exit status, so a caller can report a problem and leave in one statement.
int usage(const char* tool, const std::string& problem) {
    std::fprintf(stderr,
                 "%s: %s\n"
                 "usage: %s SCRIPT [--pack DIR] [--ini FILE] [--fps N] [--frames DIR]\n"
                 "       [--image-size HEX] [--not-gta] [--firing-sites N] [--no-call SITE]\n"
                 "       [--no-scan-call TARGET] [--trace-calls N] [--fail-protect SITE] [--foreign-slot TABLE]\n"
                 "       [--foreign-call SITE]\n",
                 tool, problem.c_str(), tool);
    return 2;
}

// Reads an unsigned number of at most 32 bits that must fill the whole text. In base 16 "0x1F" and
// "1F" both give 31; in base 10 "12a" gives none, as does an empty text.
std::optional<unsigned long> parseNumber(const std::string& text, int base) {
    if (text.empty()) return std::nullopt;
    std::string digits = text;
    // A bare "0x" leaves nothing behind and is turned down by the next test.
    if (base == 16 && (digits.rfind("0x", 0) == 0 || digits.rfind("0X", 0) == 0)) digits = digits.substr(2);
    if (digits.empty()) return std::nullopt;
    char* end = nullptr;
    const unsigned long value = std::strtoul(digits.c_str(), &end, base);
    // strtoul stops at the first character it cannot use, so the end must be the terminator. It
    // would also accept "-1" and wrap it round to a huge value, hence the test for a leading sign.
    if (end == nullptr || *end != '\0' || digits[0] == '-' || digits[0] == '+') return std::nullopt;
    // Where unsigned long has 64 bits, a larger value gets this far and would lose its upper half
    // in a cast to 32 bits: hexadecimal 100000000 would become 0.
    if (value > 0xFFFFFFFFul) return std::nullopt;
    return value;
}

}  // namespace

// Works in two stages: the loop fills the options and stops at the first bad argument, then the
// script is read and the given paths are checked, so the session starts only once these tests have
// passed. argc must be at least 1, since the tool's own name is skipped.
int runFromCommandLine(const char* tool, int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    SessionOptions options;
    std::string scriptPath;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // Bound before value() moves the index on, so it still names the option when a message is
        // built from it.
        const std::string& argument = arguments[i];
        // Takes the next argument, whatever it looks like, and moves the loop's index past it so
        // that it is not read again as an option or a script. None when the option stands last.
        const auto value = [&](const char* what) -> std::optional<std::string> {
            if (i + 1 >= arguments.size()) return std::nullopt;
            (void)what;
            return arguments[++i];
        };
        // A missing value passes through as none, so the callers' single test covers both a
        // missing and a malformed number.
        const auto hex = [&](std::optional<std::string> text) { return text ? parseNumber(*text, 16) : std::nullopt; };
        const auto dec = [&](std::optional<std::string> text) { return text ? parseNumber(*text, 10) : std::nullopt; };
        if (argument == "--pack") {
            const auto dir = value("DIR");
            if (!dir) return usage(tool, "--pack needs a folder");
            options.pack = *dir;
        } else if (argument == "--ini") {
            const auto file = value("FILE");
            if (!file) return usage(tool, "--ini needs a file");
            options.ini = *file;
        } else if (argument == "--fps") {
            const auto fps = dec(value("N"));
            // The rate is a divisor in the frame clock, so 0 is ruled out; above 1000 several
            // frames would fall on the same millisecond.
            if (!fps || *fps < 1 || *fps > 1000) return usage(tool, "--fps needs a rate from 1 to 1000");
            options.fps = static_cast<std::uint32_t>(*fps);
        } else if (argument == "--frames") {
            const auto dir = value("DIR");
            if (!dir) return usage(tool, "--frames needs a folder");
            options.frames = *dir;
        } else if (argument == "--image-size") {
            const auto size = hex(value("HEX"));
            if (!size) return usage(tool, "--image-size needs a hexadecimal size");
            options.image.imageSize = static_cast<std::uint32_t>(*size);
        } else if (argument == "--not-gta") {
            options.image.notGta = true;
        } else if (argument == "--firing-sites") {
            const auto count = dec(value("N"));
            if (!count || *count > 3) return usage(tool, "--firing-sites needs a number from 0 to 3");
            options.image.firingSites = static_cast<int>(*count);
        } else if (argument == "--trace-calls") {
            const auto count = dec(value("N"));
            if (!count || *count > 2) return usage(tool, "--trace-calls needs a number from 0 to 2");
            options.image.traceCalls = static_cast<int>(*count);
        } else if (argument == "--no-call" || argument == "--no-scan-call" || argument == "--fail-protect" ||
                   argument == "--foreign-slot" || argument == "--foreign-call") {
            // These five options differ only in the list the address goes to, so it is read once
            // here; the last two also check it against known addresses.
            const auto address = hex(value("ADDRESS"));
            if (!address) return usage(tool, argument + " needs a hexadecimal address");
            const auto at = static_cast<HostAddress>(*address);
            if (argument == "--no-call") options.image.noCall.push_back(at);
            if (argument == "--no-scan-call") options.image.noScanCall.push_back(at);
            if (argument == "--fail-protect") options.image.failProtect.push_back(at);
            if (argument == "--foreign-slot") {
                // The message spells the addresses out, so a change to the tables has to be made
                // there too.
                if (at != game::pedControlTable.table && at != game::jumpTaskTable.table &&
                    at != game::climbTaskTable.table)
                    return usage(tool, "--foreign-slot takes one of the tables 86D168, 87054C, 87059C");
                options.image.foreignSlot.push_back(at);
            }
            if (argument == "--foreign-call") {
                if (std::find(std::begin(game::foreignCallSites), std::end(game::foreignCallSites), at) ==
                    std::end(game::foreignCallSites))
                    return usage(tool, "--foreign-call takes one of the call sites 53E981, 53E4FF, 53EBB1, 53D910");
                // A call site given twice is kept once, while the other address lists keep
                // repeats.
                if (std::find(options.image.foreignCall.begin(), options.image.foreignCall.end(), at) ==
                    options.image.foreignCall.end())
                    options.image.foreignCall.push_back(at);
            }
        } else if (!argument.empty() && argument[0] == '-') {
            return usage(tool, "unknown option " + argument);
        } else if (scriptPath.empty()) {
            // An empty argument also ends up here and leaves the path empty, so a script named
            // after it is still accepted.
            scriptPath = argument;
        } else {
            return usage(tool, "only one script");
        }
    }
    if (scriptPath.empty()) return usage(tool, "no script given");

    std::ifstream file(scriptPath, std::ios::binary);
    if (!file) return usage(tool, "cannot read " + scriptPath);
    std::ostringstream text;
    // An empty file marks this stream as failed, but its text is still the empty string, which
    // goes to the parser like any other.
    text << file.rdbuf();
    Script script;
    try {
        script = parseScript(text.str());
    } catch (const ScriptError& error) {
        // The command line itself was fine here, so the script's error is shown without the usage
        // text.
        std::fprintf(stderr, "%s: %s\n", tool, error.what());
        return 2;
    }
    if (options.ini && !std::filesystem::is_regular_file(*options.ini))
        return usage(tool, "cannot read " + options.ini->string());
    if (options.pack && !std::filesystem::is_directory(*options.pack))
        return usage(tool, "no pack folder " + options.pack->string());
    return runSession(script, options);
}

}  // namespace trevik::simtool
