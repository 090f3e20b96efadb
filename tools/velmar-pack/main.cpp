// velmar-pack: makes the files of an asset pack (the folder "Velmar") from what modders' tools
// write (glTF 2.0 models, PNG/TGA/JPEG/BMP images, WAV/FLAC/OGG sounds), or a whole pack from a
// manifest. See docs/authoring.md.

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "commands.h"
#include "velmar_version.h"

namespace trevik::pack {

namespace {
// Goes to stdout when asked for and to stderr after a bad command line. The options named here are
// read by the commands; main passes them on unread.
constexpr const char* usageText =
    "usage: velmar-pack COMMAND ...\n"
    "       velmar-pack --help | --version\n"
    "  needs WEAPON                 what WEAPON's viewmodel must hold (bones, sockets, pieces, animations)\n"
    "  model WEAPON SOURCE OUT.ABC [--anim SRC=DST[,DST...]]... [--retime] [--fill] [--scale S]\n"
    "                               a viewmodel from a glTF 2.0 file (.gltf or .glb) with one skin\n"
    "  rigid KIND SOURCE OUT.ABC [--scale S]\n"
    "                               KIND shell, grenade, flash or flash5: an unskinned effect model\n"
    "  texture SOURCE OUT.DTX [--format auto|bgra|bc1|bc3] [--no-mips] [--mip-filter linear|gamma]\n"
    "                               a texture from PNG, TGA, JPEG or BMP\n"
    "  sound SOURCE OUT.wav [--rate 22050|44100|18000]\n"
    "                               a mono 16-bit sound from WAV, FLAC or OGG Vorbis\n"
    "  build MANIFEST OUTDIR [--no-preview] [--width W] [--height H]\n"
    "                               the whole pack into OUTDIR/Velmar, checked, previewed in OUTDIR/preview\n"
    "  animation-table              every weapon's required animations as a Markdown table\n"
    "Exit status: 0 done; 2 bad arguments or bad input (nothing is written then).\n";
}  // namespace

// Returns the exit status instead of calling exit, so main can return it straight from the call.
// An empty problem, as from a bare velmar-pack, prints the text with no message above it.
int usage(const std::string& problem) {
    if (!problem.empty()) std::fprintf(stderr, "velmar-pack: %s\n", problem.c_str());
    std::fputs(usageText, stderr);
    return 2;
}

// Gives back 2 as usage does, but leaves the usage text out, since the message concerns a named
// file and not the command line.
int inputError(const std::string& file, const std::string& message) {
    std::fprintf(stderr, "velmar-pack: %s: %s\n", file.c_str(), message.c_str());
    return 2;
}

// Returns nothing, so a warning by itself leaves the exit status alone.
void warning(const std::string& file, const std::string& message) {
    std::fprintf(stderr, "velmar-pack: %s: warning: %s\n", file.c_str(), message.c_str());
}

}  // namespace trevik::pack

int main(int argc, char** argv) {
    using namespace trevik::pack;
    if (argc < 2) return usage("");
    const std::string_view command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(usageText, stdout);
        return 0;
    }
    if (command == "--version") {
        std::printf("velmar-pack %s\n", trevik::velmarVersion);
        return 0;
    }
    // Skips the program name and the command. The argc check above keeps argv + 2 within the
    // array's bounds; with argc 2, as in velmar-pack needs, the range is empty.
    const Arguments arguments(argv + 2, argv + argc);
    try {
        if (command == "needs") return runNeeds(arguments);
        if (command == "animation-table") return runAnimationTable(arguments);
        if (command == "model") return runModel(arguments);
        if (command == "rigid") return runRigid(arguments);
        if (command == "texture") return runTexture(arguments);
        if (command == "sound") return runSound(arguments);
        if (command == "build") return runBuild(arguments);
    } catch (const UsageProblem& problem) {
        return usage(problem.message);
    } catch (const std::exception& error) {
        // Only a fault of the tool itself gets here; input errors are reported by the commands.
        std::fprintf(stderr, "velmar-pack: %s\n", error.what());
        // Differs from the 2 of usage and inputError, so that a caller can tell a failure of the
        // tool from bad input.
        return 1;
    }
    // Reached only when no name above matched, since each match returns.
    return usage("unknown command " + std::string(command));
}
