// One scripted session of the shipped Velmar.asi in the stand-in game, with the trace lines the
// game can see on stdout (velmar-sim's format). The game is the simulated one, running on the
// process's real memory with its routines at their addresses; the device is a real one.

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "crash_report.h"
#include "frame_capture.h"
#include "game_folder_process.h"
#include "game_session.h"
#include "image_layout.h"
#include "png_file.h"
#include "preview_device.h"
#include "variant_loading.h"
#include "scripted_input.h"
#include "session.h"
#include "sim/game_camera.h"
#include "sim/game_image.h"
#include "sim/game_platform.h"
#include "sim/game_process.h"
#include "sim/game_render.h"
#include "trace_lines.h"

namespace trevik::simtool {
namespace {

constexpr std::uint32_t screenWidth = 640;
constexpr std::uint32_t screenHeight = 480;

// Every device the game made and that still exists; the last one is current.
std::vector<std::unique_ptr<preview::PreviewDevice>>& devices() {
    static std::vector<std::unique_ptr<preview::PreviewDevice>> instance;
    return instance;
}

// The devices the game let go of in this frame (`device new`), looked at when the frame ends.
std::vector<IDirect3DDevice9*>& releasedDevices() {
    static std::vector<IDirect3DDevice9*> instance;
    return instance;
}

// References held on `device` besides the one of its PreviewDevice.
ULONG otherReferences(IDirect3DDevice9* device) {
    device->AddRef();
    const ULONG references = device->Release();
    return references > 1 ? references - 1 : 0;
}

// The snapshots asked for in this frame, written when the frame is presented.
struct Snapshots {
    std::vector<std::string> names;
    std::optional<std::filesystem::path> folder;
};

Snapshots& snapshots() {
    static Snapshots instance;
    return instance;
}

[[noreturn]] void fail(const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "velmar-standin: %s\n", message.c_str());
    std::_Exit(1);
}

// ---------------------------------------------------------------------------------------------
// What the stand-in cannot do for real.

const char* refusal(const Step& step) {
    if (step.command == Command::d3dFail) return "a real device cannot be told to fail one of its calls";
    if (step.command == Command::device && step.words[0] != "new")
        return "a real device cannot be lost or restored at will";
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The session.

// The frame now in `device`'s back buffer, as each PNG asked for in this frame.
void writeSnapshots(IDirect3DDevice9* device) {
    Snapshots& pending = snapshots();
    if (pending.names.empty()) return;
    const std::vector<std::string> names = std::move(pending.names);
    pending.names.clear();
    if (!pending.folder) return;
    for (const auto& candidate : devices()) {
        if (candidate->get() != device) continue;
        std::error_code ignored;
        std::filesystem::create_directories(*pending.folder, ignored);
        std::vector<std::uint32_t> pixels;
        const bool read = candidate->readBackBuffer(pixels);
        for (const std::string& name : names)
            if (!read || !preview::writePng(*pending.folder / (name + ".png"), screenWidth, screenHeight, pixels))
                std::fprintf(stderr, "velmar-standin: could not write %s.png\n", name.c_str());
    }
}

// The game makes a device (at the start, and for `device new`): a real one on a window of its own.
void makeDevice() {
    auto device = std::make_unique<preview::PreviewDevice>(screenWidth, screenHeight);
    if (device->get() == nullptr) fail(device->error());
    if (!standin::wrapPresent(device->get(), writeSnapshots)) fail("could not wrap the device's Present");
    D3DDEVICE_CREATION_PARAMETERS creation{};
    device->get()->GetCreationParameters(&creation);
    standin::setGameWindow(creation.hFocusWindow);
    game::setGameDevice(device->get());
    devices().push_back(std::move(device));
}

// What the unloaded module still holds on every device the game made, besides the game's own
// reference (on an old device, the reference its PreviewDevice keeps for the count).
std::uint32_t referencesLeft() {
    std::uint32_t left = 0;
    for (const auto& device : devices()) left += static_cast<std::uint32_t>(otherReferences(device->get()));
    return left;
}

// After the plug-in's frame on the new device every old one must be gone, as it is once the game
// has let go of it (the PreviewDevice's reference stands for the game's until now): what the
// plug-in still holds on one is reported, and the device then stays to the unload.
void checkReleasedDevices() {
    for (IDirect3DDevice9* old : releasedDevices()) {
        if (const ULONG left = otherReferences(old); left > 0) {
            trace("T leak " + std::to_string(left));
            continue;
        }
        std::erase_if(devices(), [&](const auto& device) { return device->get() == old; });
    }
    releasedDevices().clear();
}

void apply(const Step& step) {
    if (applyGameCommand(step)) return;
    switch (step.command) {
        case Command::key: standin::setScriptedKey(static_cast<int>(step.numbers[0]), step.on); break;
        case Command::focus: standin::setScriptedFocus(step.on); break;
        case Command::device:  // `new`; the others are refused
            releasedDevices().push_back(devices().back()->get());
            makeDevice();
            break;
        case Command::snapshot: snapshots().names.push_back(step.words[0]); break;
        default: break;
    }
}

// The game before the plug-in is loaded: its image, records and routines, the scene and the
// device; then its code and read-only data are protected as the loader leaves them.
void startGame(const SessionOptions& options) {
    if (options.image.imageSize != game::defaultImageSize && !standin::setHeaderImageSize(options.image.imageSize))
        fail("could not write the image's size into the header");
    game::startGame(options.image);
    buildScene();
    standin::setScriptedFocus(true);
    standin::setScriptedClock(game::monotonicClockMs);
    makeDevice();
    traceGameFire();
    if (!standin::protectGameImage()) fail("could not protect the game's image");
    // The layout as the plug-in's probes will find it, for whoever checks the stand-in itself.
    if (GetEnvironmentVariableW(L"VELMAR_STANDIN_REGIONS", nullptr, 0) != 0) standin::printImageRegions(stderr);
}

int runGame(const Script& script, const SessionOptions& options) {
    // What the plug-in wrote before a crash (a diagnostic fault report among it) still reaches the trace.
    standin::reportCrashes(traceLog);
    // The trace's lines and messages end in "\n" alone, as velmar-sim's do.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    const std::filesystem::path folder = std::filesystem::path(standin::ownExecutablePath()).parent_path();
    gameTrace() = GameTrace{};
    gameTrace().log = {folder / "Velmar" / "Velmar.log", 0};
    snapshots().folder = options.frames;
    startGame(options);
    followForeignCalls(options.image.foreignCall);

    // The game itself plays sound through winmm, so the system's sound library stays loaded when the
    // plug-in goes: unloading it with the plug-in would pull it from under its own player thread.
    if (LoadLibraryW(L"winmm.dll") == nullptr) fail("could not load winmm.dll");
    const std::vector<std::uint8_t> before = game::patchableBytes();
    // As the game's ASI loader does: the DLL's entry point runs the installation.
    const HMODULE plugin = standin::loadWithProcessVariants((folder / L"Velmar.asi").wstring().c_str());
    if (plugin == nullptr) fail("could not load Velmar.asi (error " + std::to_string(GetLastError()) + ")");
    if (!standin::redirectToScriptedInput(plugin)) fail("Velmar.asi does not import the clock and keys it should");
    traceLog();

    runScriptFrames(script, options.fps, apply, [] {
        traceGameFrameEnd();
        checkReleasedDevices();
        // A frame the game did not present (it drew no picture) leaves the last one in the buffer.
        writeSnapshots(devices().back()->get());
    });

    gameTrace().nowMs = script.endMs;
    // The game exits: RwTerminate's call of CGame::ShutdownRenderWare, which the plug-in's hook sees.
    game::shutDownRenderWare();
    traceGameFrameEnd();
    // A dynamic unload: every patch goes back and the module's objects let go of the device.
    FreeLibrary(plugin);
    traceLog();
    printForeignCallTotals(gameTrace().nowMs);
    printUnloadLines(gameTrace().nowMs, game::differingBytes(before, game::patchableBytes()), referencesLeft());
    std::fflush(stdout);
    game::setGameDevice(nullptr);
    devices().clear();
    return 0;
}

}  // namespace

int runSession(const Script& script, const SessionOptions& options) {
    for (const Step& step : script.steps)
        if (const char* why = refusal(step)) {
            std::fprintf(stderr, "velmar-standin: line %d: the stand-in cannot do this: %s\n", step.line, why);
            return 2;
        }
    return standin::insideGameFolder() ? runGame(script, options) : standin::runInGameFolder(options);
}

}  // namespace trevik::simtool
