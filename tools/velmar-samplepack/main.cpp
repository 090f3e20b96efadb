// velmar-samplepack DIR [--sources SRCDIR]: writes a complete synthetic asset pack into DIR (the
// folder that goes beside the game as "Velmar"): 18 viewmodels, every texture and effect model,
// the HUD atlas and all 127 sounds, the same bytes on every run. `velmar-check DIR` accepts it as
// it stands. With --sources, the same pack's sources (glTF, PNG, 48 kHz stereo WAV) and the
// manifest "pack.ini" go into SRCDIR, for `velmar-pack build`.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string_view>

#include "sample_sources.h"
#include "support/sample_pack.h"
#include "velmar_version.h"

namespace {

constexpr const char* usage =
    "usage: velmar-samplepack DIR [--sources SRCDIR]\n"
    "       velmar-samplepack --help | --version\n"
    "  DIR                writes a synthetic asset pack (the folder \"Velmar\") into DIR\n"
    "  --sources SRCDIR   also its glTF/PNG/WAV sources and the manifest pack.ini into SRCDIR\n";

}  // namespace

int main(int argc, char** argv) {
    const std::string_view first = argc > 1 ? argv[1] : "";
    if (argc == 2 && first == "--help") return std::fputs(usage, stdout), 0;
    if (argc == 2 && first == "--version") return std::printf("velmar-samplepack %s\n", trevik::velmarVersion), 0;
    const bool sources = argc == 4 && std::string_view(argv[2]) == "--sources";
    if ((argc != 2 && !sources) || first.starts_with('-') || (sources && argv[3][0] == '-')) {
        std::fputs(usage, stderr);
        return 2;
    }
    try {
        trevik::test::writeSamplePack(std::filesystem::path(argv[1]));
        if (sources) trevik::samplepack::writeSampleSources(std::filesystem::path(argv[3]));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velmar-samplepack: %s\n", error.what());
        return 1;
    }
    std::printf("sample pack written to %s\n", argv[1]);
    if (sources) std::printf("its sources and pack.ini written to %s\n", argv[3]);
    return 0;
}
