// velmar-samplepack DIR: writes a complete synthetic asset pack into DIR (the folder that goes
// beside the game as "Velmar"): 18 viewmodels, every texture and effect model, the HUD atlas and
// all 127 sounds, the same bytes on every run. `velmar-check DIR` accepts it as it stands.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string_view>

#include "support/sample_pack.h"
#include "velmar_version.h"

namespace {

constexpr const char* usage =
    "usage: velmar-samplepack DIR   writes a synthetic asset pack (the folder \"Velmar\") into DIR\n"
    "       velmar-samplepack --help | --version\n";

}  // namespace

int main(int argc, char** argv) {
    const std::string_view first = argc > 1 ? argv[1] : "";
    if (argc == 2 && first == "--help") return std::fputs(usage, stdout), 0;
    if (argc == 2 && first == "--version") return std::printf("velmar-samplepack %s\n", trevik::velmarVersion), 0;
    if (argc != 2 || first.starts_with('-')) {
        std::fputs(usage, stderr);
        return 2;
    }
    try {
        trevik::test::writeSamplePack(std::filesystem::path(argv[1]));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velmar-samplepack: %s\n", error.what());
        return 1;
    }
    std::printf("sample pack written to %s\n", argv[1]);
    return 0;
}
