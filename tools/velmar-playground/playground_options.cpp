/*
 * Turns the argument list into options plus an action, without printing or exiting.
 * parseCommandLine reads the arguments from left to right, using decimal and readSize for numbers,
 * and checks paths and combinations only after the loop. The first problem ends parsing with the
 * action `wrong` and its message.
 */
#include "playground_options.h"

#include <cstdlib>

namespace trevik::playground {
namespace {

std::optional<unsigned long> decimal(const std::string& text) {
    // strtoul would accept leading blanks and a sign, so the first character must be a digit.
    if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 10);
    // "60x" stops at the x and is refused. A number too large for strtoul comes back as ULONG_MAX,
    // which the upper limit refuses too.
    if (end == nullptr || *end != '\0' || value > 100000) return std::nullopt;
    return value;
}

// Splits at the first x: "1280x720" gives 1280 and 720, while "1280x720x2" fails because "720x2"
// is not a number. The outputs are written only once both sides have passed.
bool readSize(const std::string& text, std::uint32_t& width, std::uint32_t& height) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return false;
    const auto w = decimal(text.substr(0, x)), h = decimal(text.substr(x + 1));
    if (!w || !h || *w < 64 || *h < 64 || *w > 8192 || *h > 8192) return false;
    width = static_cast<std::uint32_t>(*w);
    height = static_cast<std::uint32_t>(*h);
    return true;
}

}  // namespace

std::string usageText(const char* tool) {
    return std::string("usage: ") + tool +
           " [PACK] [--ini FILE] [--script FILE] [--record FILE] [--frames DIR] [--fps N] [--size WxH]\n"
           "       " + tool + " --help | --version\n";
}

ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    ParsedCommandLine parsed;
    PlaygroundOptions& options = parsed.options;
    // Zero stands for no rate given; --fps accepts 1 to 1000, so it cannot produce this value.
    options.session.fps = 0;
    const auto wrong = [&](const std::string& problem) {
        parsed.action = ParsedCommandLine::Action::wrong;
        parsed.problem = problem;
        return parsed;
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "--help" || argument == "-h") {
            // Returns at once, so later arguments are not examined and no path is checked.
            parsed.action = ParsedCommandLine::Action::help;
            return parsed;
        }
        if (argument == "--version") {
            parsed.action = ParsedCommandLine::Action::version;
            return parsed;
        }
        if (argument == "--pack" || argument == "--ini" || argument == "--script" || argument == "--record" ||
            argument == "--frames" || argument == "--fps" || argument == "--size") {
            if (!hasValue) return wrong(argument + " needs a value");
            // The next argument is taken whatever it looks like: in "--ini --fps", "--fps" is the
            // ini path. The increment keeps the loop from reading it again as an option.
            const std::string value = arguments[++i];
            if (argument == "--pack") {
                // The --pack form and the bare argument fill the same field, so giving both is
                // refused as well. For the other options the last value wins.
                if (options.session.pack) return wrong("only one pack");
                options.session.pack = value;
            } else if (argument == "--ini") {
                options.session.ini = value;
            } else if (argument == "--script") {
                options.script = value;
            } else if (argument == "--record") {
                options.record = value;
            } else if (argument == "--frames") {
                options.session.frames = value;
            } else if (argument == "--fps") {
                const auto fps = decimal(value);
                if (!fps || *fps < 1 || *fps > 1000) return wrong("--fps needs a rate from 1 to 1000");
                options.session.fps = static_cast<std::uint32_t>(*fps);
            } else if (!readSize(value, options.width, options.height)) {
                return wrong("--size needs WIDTHxHEIGHT, each from 64 to 8192");
            }
        } else if (!argument.empty() && argument[0] == '-') {
            return wrong("unknown option " + argument);
        } else if (options.session.pack) {
            return wrong("only one pack");
        } else {
            options.session.pack = argument;
        }
    }
    // Waiting until the loop is done lets --help or --version win even after a path that does not
    // exist.
    if (options.session.pack && !std::filesystem::is_directory(*options.session.pack))
        return wrong("no pack folder " + options.session.pack->string());
    if (options.session.ini && !std::filesystem::is_regular_file(*options.session.ini))
        return wrong("cannot read " + options.session.ini->string());
    if (options.script && !std::filesystem::is_regular_file(*options.script))
        return wrong("cannot read " + options.script->string());
    if (options.script && options.record) return wrong("--record writes what is played live, not a --script");
    // A parse that ends in `run` therefore has a frames folder, which the session dereferences
    // without a check.
    if (!options.session.frames) options.session.frames = "snapshots";
    return parsed;
}

}  // namespace trevik::playground
