// velmar-samplepack DIR: writes a complete synthetic asset pack into DIR (the folder that goes
// beside the game as "Velmar"): 18 viewmodels, every texture and effect model, the HUD atlas and
// all 127 sounds, the same bytes on every run. `velmar-check DIR` accepts it as it stands.

#include <cstdio>
#include <exception>
#include <filesystem>

#include "support/sample_pack.h"

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::fputs("usage: velmar-samplepack DIR   writes a synthetic asset pack (the folder \"Velmar\") into DIR\n",
                   stderr);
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
