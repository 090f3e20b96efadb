// velmar-check: shows how the plug-in understands a settings file, an asset, or a whole asset pack,
// with the plug-in's own loaders and limits.

#include <cmath>
#include <cstdio>
#include <exception>
#include <string_view>

#include "commands.h"
#include "velmar_version.h"

namespace trevik::check {
namespace {

struct Command {
    std::string_view flag;
    int (*run)(const Arguments&);
    std::string_view synopsis;
};

constexpr Command commands[] = {
    {"--ini", runIni, "--ini FILE"},
    {"--default-ini", runDefaultIni, "--default-ini      (prints a commented Velmar.ini with every default)"},
    {"--settings-table", runSettingsTable, "--settings-table   (prints every setting as Markdown tables, as in the README)"},
    {"--model", runModel, "--model FILE"},
    {"--pose", runPose, "--pose FILE ANIMATION TIME [--selector DEGREES] [--fit-hands]"},
    {"--rigid", runRigid, "--rigid FILE"},
    {"--flash", runFlash, "--flash FILE [--keep-uv]"},
    {"--dtx", runDtx, "--dtx FILE"},
    {"--wav", runWav, "--wav FILE"},
    {"--sounds", runSounds, "--sounds DIR"},
    {"--clips", runClips, "--clips"},
    {"--hud", runHud, "--hud WIDTH HEIGHT SCALE SHOWSTATS [FIELD=VALUE ...]"},
};

// The usage, one line per command: on stdout when asked for (--help), else on stderr with status 2.
int printUsage(std::FILE* out = stderr) {
    std::fputs("usage: velmar-check DIR            check a whole asset pack (the folder \"Velmar\")\n", out);
    for (const Command& command : commands)
        std::fprintf(out, "       velmar-check %.*s\n", static_cast<int>(command.synopsis.size()),
                     command.synopsis.data());
    std::fputs("       velmar-check --help | --version\n", out);
    return out == stdout ? 0 : 2;
}

}  // namespace

int usage(const char* synopsis) {
    std::fprintf(stderr, "usage: velmar-check %s\n", synopsis);
    return 2;
}

int loaderError(const std::string& message) {
    std::printf("error: %s\n", message.c_str());
    return 1;
}

std::string formatFloat(double value) {
    // Files may carry NaN, and the C runtimes disagree on how %g spells it (glibc "-nan" for a
    // negative one, the Windows runtime "nan" for both): spelled here the glibc way, so that both
    // builds print the same report.
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace trevik::check

int main(int argc, char** argv) {
    using namespace trevik::check;
    if (argc < 2) return printUsage();
    const std::string_view first = argv[1];
    Arguments rest(argv + 2, argv + argc);
    try {
        for (const Command& command : commands)
            if (first == command.flag) return command.run(rest);
        if (first == "--help" || first == "-h") return printUsage(stdout);
        if (first == "--version") return std::printf("velmar-check %s\n", trevik::velmarVersion), 0;
        if (first.starts_with("--")) return printUsage();
        return runPack(Arguments(argv + 1, argv + argc));
    } catch (const std::exception& error) {
        // Loaders report their own errors; anything else is a defect worth seeing.
        std::fprintf(stderr, "velmar-check: %s\n", error.what());
        return 3;
    }
}
