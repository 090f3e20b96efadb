// One scripted session of the shipped Velmar.asi in the stand-in game, with the trace lines the
// game can see on stdout (velmar-sim's format).

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game_folder_process.h"
#include "image_layout.h"
#include "png_file.h"
#include "preview_device.h"
#include "scripted_input.h"
#include "session.h"
#include "sim/game_image.h"
#include "trace_lines.h"

namespace trevik::simtool {
namespace {

constexpr std::uint32_t screenWidth = 640;
constexpr std::uint32_t screenHeight = 480;
// The plug-in's clock at the first frame, as in the simulated game.
constexpr std::uint64_t startClockMs = 10000;

struct Session {
    std::uint32_t nowMs = 0;
    LogTail log;
};

Session& session() {
    static Session instance;
    return instance;
}

void trace(const std::string& text) { printTraceLine(session().nowMs, text); }

void traceLog() {
    for (const std::string& line : newLogLines(session().log)) trace("T log " + line);
}

[[noreturn]] void fail(const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "velmar-standin: %s\n", message.c_str());
    std::_Exit(1);
}

LONG WINAPI crashed(EXCEPTION_POINTERS* exception) {
    char text[96];
    std::snprintf(text, sizeof text, "exception 0x%08lX at 0x%08lX",
                  static_cast<unsigned long>(exception->ExceptionRecord->ExceptionCode),
                  static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(exception->ExceptionRecord->ExceptionAddress)));
    fail(std::string("the game crashed: ") + text);
}

// ---------------------------------------------------------------------------------------------
// What the stand-in cannot do for real.

const char* refusal(Command command) {
    switch (command) {
        case Command::key:
        case Command::focus:
        case Command::snapshot: return nullptr;
        case Command::d3dFail: return "a real device cannot be told to fail one of its calls";
        default: return "the stand-in has no simulated game to do it on yet";
    }
}

std::string refusedImageOption(const game::ImageOptions& image) {
    if (image.notGta) return "--not-gta: the stand-in is the process's main module at 0x400000";
    if (!image.failProtect.empty()) return "--fail-protect: the real VirtualProtect cannot be told to fail";
    const game::ImageOptions plain;
    if (image.firingSites != plain.firingSites || image.traceCalls != plain.traceCalls || !image.noCall.empty() ||
        !image.noScanCall.empty() || !image.foreignSlot.empty())
        return "the image's calls and tables need the simulated game";
    return {};
}

// ---------------------------------------------------------------------------------------------
// The image difference after the unload: the game's code and its three method tables.

std::vector<std::uint8_t> patchableBytes() {
    std::vector<std::uint8_t> bytes;
    for (HostAddress at = standin::gameCodeStart; at < standin::gameCodeEnd; ++at) bytes.push_back(readHost<std::uint8_t>(at));
    for (const game::MethodTable& table : {game::pedControlTable, game::jumpTaskTable, game::climbTaskTable})
        for (HostAddress at = table.table; at < table.table + table.entries * 4; ++at)
            bytes.push_back(readHost<std::uint8_t>(at));
    return bytes;
}

std::uint32_t differingBytes(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after) {
    std::uint32_t count = 0;
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) count += before[i] != after[i] ? 1 : 0;
    return count;
}

// What the unloaded module still holds on the device, besides the game's own reference.
std::uint32_t referencesLeft(IDirect3DDevice9* device) {
    device->AddRef();
    const ULONG references = device->Release();
    return references > 1 ? static_cast<std::uint32_t>(references - 1) : 0;
}

// ---------------------------------------------------------------------------------------------
// The session.

std::uint32_t frameTime(std::uint64_t frame, std::uint32_t fps) { return static_cast<std::uint32_t>(frame * 1000 / fps); }

void writeSnapshot(const preview::PreviewDevice& device, const std::string& name,
                   const std::optional<std::filesystem::path>& folder) {
    if (!folder) return;
    std::error_code ignored;
    std::filesystem::create_directories(*folder, ignored);
    std::vector<std::uint32_t> pixels;
    if (!device.readBackBuffer(pixels) ||
        !preview::writePng(*folder / (name + ".png"), screenWidth, screenHeight, pixels))
        std::fprintf(stderr, "velmar-standin: could not write %s.png\n", name.c_str());
}

void apply(const Step& step, std::vector<std::string>& snapshots) {
    switch (step.command) {
        case Command::key: standin::setScriptedKey(static_cast<int>(step.numbers[0]), step.on); break;
        case Command::focus: standin::setScriptedFocus(step.on); break;
        case Command::snapshot: snapshots.push_back(step.words[0]); break;
        default: break;
    }
}

// The game's frame without a simulated game: the picture cleared and presented.
void presentFrame(IDirect3DDevice9* device) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    if (SUCCEEDED(device->BeginScene())) device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
}

int runGame(const Script& script, const SessionOptions& options) {
    SetUnhandledExceptionFilter(crashed);
    const std::filesystem::path folder = std::filesystem::path(standin::ownExecutablePath()).parent_path();
    session().log = {folder / "Velmar" / "Velmar.log", 0};
    if (options.image.imageSize != game::defaultImageSize && !standin::setHeaderImageSize(options.image.imageSize))
        fail("could not write the image's size into the header");
    if (!standin::protectGameImage()) fail("could not protect the game's image");
    // The layout as the plug-in's probes will find it, for whoever checks the stand-in itself.
    if (GetEnvironmentVariableW(L"VELMAR_STANDIN_REGIONS", nullptr, 0) != 0) standin::printImageRegions(stderr);

    preview::PreviewDevice device(screenWidth, screenHeight);
    if (device.get() == nullptr) fail(device.error());
    D3DDEVICE_CREATION_PARAMETERS creation{};
    device.get()->GetCreationParameters(&creation);
    standin::setGameWindow(creation.hFocusWindow);
    standin::setScriptedClock(startClockMs);

    const std::vector<std::uint8_t> before = patchableBytes();
    const HMODULE plugin = LoadLibraryW((folder / L"Velmar.asi").wstring().c_str());
    if (plugin == nullptr) fail("could not load Velmar.asi (error " + std::to_string(GetLastError()) + ")");
    if (!standin::redirectToScriptedInput(plugin)) fail("Velmar.asi does not import the clock and keys it should");
    traceLog();

    std::vector<bool> applied(script.steps.size(), false);
    for (std::uint64_t frame = 0;; ++frame) {
        const std::uint32_t now = frameTime(frame, options.fps);
        if (now > script.endMs) break;
        session().nowMs = now;
        standin::setScriptedClock(startClockMs + now);
        std::vector<std::string> snapshots;
        for (std::size_t i = 0; i < script.steps.size(); ++i) {
            if (applied[i] || script.steps[i].atMs > now) continue;
            applied[i] = true;
            apply(script.steps[i], snapshots);
        }
        presentFrame(device.get());
        traceLog();
        for (const std::string& name : snapshots) writeSnapshot(device, name, options.frames);
    }

    session().nowMs = script.endMs;
    FreeLibrary(plugin);
    traceLog();
    printUnloadLines(session().nowMs, differingBytes(before, patchableBytes()), referencesLeft(device.get()));
    std::fflush(stdout);
    return 0;
}

}  // namespace

int runSession(const Script& script, const SessionOptions& options) {
    for (const Step& step : script.steps)
        if (const char* why = refusal(step.command)) {
            std::fprintf(stderr, "velmar-standin: line %d: the stand-in cannot do this: %s\n", step.line, why);
            return 2;
        }
    if (const std::string why = refusedImageOption(options.image); !why.empty()) {
        std::fprintf(stderr, "velmar-standin: the stand-in cannot lay this image out: %s\n", why.c_str());
        return 2;
    }
    return standin::insideGameFolder() ? runGame(script, options) : standin::runInGameFolder(options);
}

}  // namespace trevik::simtool
