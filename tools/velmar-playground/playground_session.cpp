// The playground's session: the stand-in game (the simulated game on the process's real memory,
// the scene, the real device, the shipped Velmar.asi with its clock, keys and focus answered by the
// playground) in a visible window, one frame per display refresh, with the player's input or a
// script's commands applied before each frame.
//
// The game's clock runs in fixed steps, frame k at floor(k × 1000 / fps) ms, exactly as velmar-sim's
// and the stand-in's: a session recorded here replays to the same trace there. The frames are paced
// to the real clock; a machine too slow for the rate plays the same frames more slowly.

#include "playground_session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <io.h>
#include <sstream>
#include <string>
#include <vector>

#include "crash_report.h"
#include "frame_capture.h"
#include "game_folder_process.h"
#include "game_session.h"
#include "image_layout.h"
#include "live_input.h"
#include "overlay.h"
#include "pack_watch.h"
#include "playground_window.h"
#include "png_file.h"
#include "preview_device.h"
#include "scripted_input.h"
#include "sim/game_camera.h"
#include "sim/game_character.h"
#include "sim/game_code.h"
#include "sim/game_image.h"
#include "sim/game_log.h"
#include "sim/game_platform.h"
#include "sim/game_process.h"
#include "state_record.h"
#include "trace_lines.h"
#include "velmar_version.h"
#include "weapons/weapon_catalogue.h"

namespace trevik::playground {
namespace {

using simtool::Command;
using simtool::Step;

constexpr const char* tool = "velmar-playground";
constexpr std::size_t overlayLogLines = 6;
constexpr double packLookIntervalMs = 250.0;

struct Timing {
    LARGE_INTEGER frequency{};
    std::vector<bool> running;  // who runs now, innermost last: the plug-in (true) or the game
    LONGLONG mark = 0;
    LONGLONG pluginTicks = 0;   // in the plug-in's own code so far
};

struct Playground {
    PlaygroundOptions options;
    std::filesystem::path folder;  // the game folder
    HWND window = nullptr;
    std::vector<IDirect3DDevice9*> devices;  // every device the game made; the last one is current
    HMODULE plugin = nullptr;
    FoundStateRecord stateRecord;  // the plug-in's own account of its state, from its .vlmstat section
    std::vector<std::string> snapshots;      // the script's, asked for in this frame: the game's picture
    std::vector<std::string> screenshots;    // F12's: the window as the player sees it, overlay and all
    int snapshotNumber = 0;
    bool overlayShown = true;
    std::vector<std::string> overlayText;
    LiveInput live;
    std::ofstream record;
    std::vector<std::string> nextFrame;  // commands the playground itself gives in the next frame
    bool looked = false;
    float yaw = 0.0f, pitch = 0.0f;
    Timing timing;
    simtool::LogTail overlayLog;
    std::deque<std::string> lastLog;
    int reloads = 0;
    LONGLONG nextControllerLook = 0;
    double fps = 0.0, pluginMs = 0.0;
};

Playground& playground() {
    static Playground instance;
    return instance;
}

LONGLONG counterNow() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

double counterMs(LONGLONG ticks) {
    return static_cast<double>(ticks) * 1000.0 / static_cast<double>(playground().timing.frequency.QuadPart);
}

[[noreturn]] void fail(const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", tool, message.c_str());
    std::_Exit(1);
}

// ---------------------------------------------------------------------------------------------
// The plug-in's time: the game's calls into its code, less the game routines it calls in turn.

void switchRunner(bool push, bool plugin) {
    Timing& timing = playground().timing;
    const LONGLONG now = counterNow();
    if (!timing.running.empty() && timing.running.back()) timing.pluginTicks += now - timing.mark;
    timing.mark = now;
    if (push)
        timing.running.push_back(plugin);
    else if (!timing.running.empty())
        timing.running.pop_back();
}

void pluginCall(HostAddress, bool entering) { switchRunner(entering, true); }
void gameCall(HostAddress, bool entering) {
    // Only the game's routines the plug-in calls count off its time.
    if (entering && (playground().timing.running.empty() || !playground().timing.running.back())) {
        playground().timing.running.push_back(false);
        return;
    }
    switchRunner(entering, false);
}

// ---------------------------------------------------------------------------------------------
// Frames as presented: snapshots first (the game's picture), then the overlay.

std::filesystem::path nextSnapshotName() {
    Playground& state = playground();
    for (;;) {
        char name[32];
        std::snprintf(name, sizeof name, "snapshot-%03d", ++state.snapshotNumber);
        if (!std::filesystem::exists(*state.options.session.frames / (std::string(name) + ".png"))) return name;
    }
}

void writeSnapshots(IDirect3DDevice9* device, std::vector<std::string>& pending) {
    Playground& state = playground();
    if (pending.empty()) return;
    const std::vector<std::string> names = std::move(pending);
    pending.clear();
    const std::filesystem::path& folder = *state.options.session.frames;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    D3DSURFACE_DESC desc{};
    IDirect3DSurface9* backBuffer = nullptr;
    if (SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) && backBuffer != nullptr) {
        backBuffer->GetDesc(&desc);
        backBuffer->Release();
    }
    std::vector<std::uint32_t> pixels;
    const bool read = preview::readDeviceBackBuffer(device, pixels);
    for (const std::string& name : names) {
        const std::filesystem::path file = folder / (name + ".png");
        if (!read || !preview::writePng(file, desc.Width, desc.Height, pixels))
            std::fprintf(stderr, "%s: could not write %s\n", tool, file.string().c_str());
        else
            std::fprintf(stderr, "%s: wrote %s\n", tool, file.string().c_str());
    }
}

void beforePresent(IDirect3DDevice9* device) {
    writeSnapshots(device, playground().snapshots);
    if (playground().overlayShown) drawOverlay(device, playground().overlayText);
    writeSnapshots(device, playground().screenshots);
}

// ---------------------------------------------------------------------------------------------
// The game's devices and the plug-in.

void makeDevice() {
    std::string error;
    IDirect3DDevice9* device = createGameDevice(playground().window, error);
    if (device == nullptr) fail(error);
    if (!standin::wrapPresent(device, beforePresent)) fail("could not wrap the device's Present");
    if (!resetToWindowSize(device)) fail("could not wrap the device's Reset");
    standin::setGameWindow(playground().window);
    game::setGameDevice(device);
    playground().devices.push_back(device);
}

std::uint32_t referencesLeft() {
    std::uint32_t left = 0;
    for (IDirect3DDevice9* device : playground().devices) {
        device->AddRef();
        const ULONG references = device->Release();
        left += references > 1 ? static_cast<std::uint32_t>(references - 1) : 0;
    }
    return left;
}

// As the game's ASI loader does: the DLL's entry point runs the installation; then its clock, keys
// and focus are the playground's.
void loadPlugin() {
    Playground& state = playground();
    state.plugin = LoadLibraryW((state.folder / L"Velmar.asi").wstring().c_str());
    if (state.plugin == nullptr) fail("could not load Velmar.asi (error " + std::to_string(GetLastError()) + ")");
    if (!standin::redirectToScriptedInput(state.plugin)) fail("Velmar.asi does not import the clock and keys it should");
    state.stateRecord = findStateRecord(state.plugin);
    simtool::traceLog();
}

// After the frame: whether the plug-in drew the first-person view in it (it hides the player's own
// model for that frame, which the game can see).
bool firstPersonShown() {
    const HostAddress ped = game::playerCharacter();
    return ped != 0 && (readHost<std::uint32_t>(ped + pedRenderFlags) & pedVisibleBit) == 0;
}

// A pack file changed: the plug-in is unloaded (every patch goes back), the pack copied in anew,
// and the plug-in loaded again; a first-person view that was on is switched on again with F10, as
// the player would.
void reloadPlugin(const std::filesystem::path& pack) {
    Playground& state = playground();
    const bool wasShown = firstPersonShown();
    FreeLibrary(state.plugin);
    state.plugin = nullptr;
    state.stateRecord = FoundStateRecord{};
    simtool::traceLog();
    std::string error;
    if (!copyPackInto(pack, state.folder / "Velmar", error)) std::fprintf(stderr, "%s: %s\n", tool, error.c_str());
    if (state.options.session.ini) {
        std::error_code ignored;
        std::filesystem::copy_file(*state.options.session.ini, state.folder / "Velmar" / "Velmar.ini",
                                   std::filesystem::copy_options::overwrite_existing, ignored);
    }
    loadPlugin();
    ++state.reloads;
    std::fprintf(stderr, "%s: the pack changed: Velmar.asi reloaded\n", tool);
    if (wasShown) {
        state.nextFrame.push_back("key F10 down");
        state.nextFrame.push_back("key F10 up");
    }
}

// ---------------------------------------------------------------------------------------------
// Commands: the script's, the player's, and the playground's own.

const char* refusal(const Step& step) {
    if (step.command == Command::d3dFail) return "a real device cannot be told to fail one of its calls";
    if (step.command == Command::device && step.words[0] != "new")
        return "a real device cannot be lost or restored at will";
    return nullptr;
}

void apply(const Step& step) {
    if (simtool::applyGameCommand(step)) return;
    switch (step.command) {
        case Command::key: standin::setScriptedKey(static_cast<int>(step.numbers[0]), step.on); break;
        case Command::focus: standin::setScriptedFocus(step.on); break;
        case Command::device: makeDevice(); break;
        case Command::snapshot: playground().snapshots.push_back(step.words[0]); break;
        default: break;
    }
}

// A command of the player's, applied and recorded at the frame's time.
void applyLive(const std::string& command, std::uint32_t nowMs) {
    const simtool::Script one = simtool::parseScript("at 0 " + command + "\nend 0\n");
    apply(one.steps.front());
    if (playground().record.is_open()) playground().record << "at " << nowMs << " " << command << "\n";
}

// What the playground itself gives in this frame (F10 again after a reload: a press lasts one frame,
// so its release waits for the next).
void takeOwnCommands(std::uint32_t nowMs) {
    Playground& state = playground();
    std::vector<std::string> commands = std::move(state.nextFrame);
    state.nextFrame.clear();
    for (std::size_t i = 1; i < commands.size(); ++i)
        if (commands[i] == "key F10 up") {
            state.nextFrame.assign(commands.begin() + static_cast<std::ptrdiff_t>(i), commands.end());
            commands.resize(i);
            break;
        }
    for (const std::string& command : commands) applyLive(command, nowMs);
}

// F1 and F12 work in every session, a script's too.
void takePlaygroundKeys(const WindowInput& input) {
    Playground& state = playground();
    for (const WindowEvent& event : input.events) {
        if (event.kind != WindowEvent::Kind::key || !event.down) continue;
        if (event.virtualKey == overlayKey) state.overlayShown = !state.overlayShown;
        if (event.virtualKey == snapshotKey) state.screenshots.push_back(nextSnapshotName().string());
    }
}

// A controller's stick through winmm's joystick interface, centred at 32768 with a dead zone. A
// missing controller is asked again once a second only: the query is slow without one.
std::vector<std::string> readController() {
    Playground& state = playground();
    if (!windowHasFocus() || counterNow() < state.nextControllerLook) return {};
    JOYINFOEX info{};
    info.dwSize = sizeof info;
    info.dwFlags = JOY_RETURNX | JOY_RETURNY;
    if (joyGetPosEx(JOYSTICKID1, &info) != JOYERR_NOERROR) {
        state.nextControllerLook = counterNow() + state.timing.frequency.QuadPart;
        return {};
    }
    const auto axis = [](DWORD position) {
        const int value = (static_cast<int>(position) - 32768) / 256;
        return value > -24 && value < 24 ? 0 : value;
    };
    return padStickMoved(state.live, axis(info.dwXpos), axis(info.dwYpos));
}

void takeLiveInput(const WindowInput& input, std::uint32_t nowMs) {
    Playground& state = playground();
    std::vector<std::string> commands = readController();
    for (const WindowEvent& event : input.events) {
        std::vector<std::string> made = event.kind == WindowEvent::Kind::focus
                                            ? focusChanged(state.live, event.down)
                                            : keyChanged(state.live, event.virtualKey, event.down);
        for (std::string& command : made) commands.push_back(std::move(command));
    }
    for (const std::string& command : commands) applyLive(command, nowMs);
}

// Mouse look: the game's camera turns with the mouse (the character walks where it looks); the
// plug-in's camera follows the game's front vector as in the game.
void turnCamera() {
    Playground& state = playground();
    long dx = 0, dy = 0;
    takeMouseLook(windowHasFocus() && !state.live.menu, dx, dy);
    if (dx != 0 || dy != 0) {
        constexpr float radiansPerCount = 0.0025f;
        state.yaw += static_cast<float>(dx) * radiansPerCount;
        state.pitch = std::clamp(state.pitch - static_cast<float>(dy) * radiansPerCount, -1.3f, 1.3f);
        state.looked = true;
    }
    // Until the mouse first moves the camera is the game's as it started, exactly as in a script.
    if (!state.looked) return;
    const float c = std::cos(state.pitch), s = std::sin(state.pitch);
    const Vec3 front{std::sin(state.yaw) * c, std::cos(state.yaw) * c, s};
    const Vec3 up{-std::sin(state.yaw) * s, -std::cos(state.yaw) * s, c};
    game::setCameraMatrix(front, up, game::cameraPositionVector());
}

// ---------------------------------------------------------------------------------------------
// The overlay's lines.

std::string heldWeaponLine() {
    const HostAddress ped = game::playerCharacter();
    if (ped == 0) return "weapon: no player";
    const HostAddress slot = game::heldSlot(ped);
    const std::int32_t type = readHost<std::int32_t>(slot + slotWeaponType);
    for (std::size_t i = 0; i < gameWeaponTypes.size(); ++i)
        if (gameWeaponTypes[i] == type && type != 0)
            return "weapon: " + std::string(weaponKeys[i]) + "  clip " +
                   std::to_string(readHost<std::int32_t>(slot + slotClipAmmo)) + "  total " +
                   std::to_string(readHost<std::int32_t>(slot + slotTotalAmmo));
    return "weapon: none supported in hand (type " + std::to_string(type) + ")";
}

// The plug-in's clip and its events, from the plug-in itself.
void addClipLines(std::vector<std::string>& lines) {
    Playground& state = playground();
    switch (state.stateRecord.status) {
        case FoundStateRecord::Status::found: break;
        case FoundStateRecord::Status::noSection:
            lines.push_back("clip: not shown: this Velmar.asi has no .vlmstat section (another build)");
            return;
        case FoundStateRecord::Status::otherVersion:
            lines.push_back("clip: not shown: this Velmar.asi's state record is version " +
                            std::to_string(state.stateRecord.version) + "; this playground reads version " +
                            std::to_string(stateRecordVersion));
            return;
    }
    char text[2048];
    state.stateRecord.describe(text, sizeof text);
    std::istringstream described{std::string(text)};
    for (std::string line; std::getline(described, line);) {
        std::istringstream words(line);
        std::string what, a, b, c, d;
        words >> what >> a >> b >> c >> d;
        if (what == "clip") lines.push_back("clip: " + a + "  " + b + " / " + c + " ms");
        if (what == "idle") lines.push_back("clip: none (idle)");
        if (what == "event") lines.push_back((d == "done" ? "  * " : "    ") + a + " ms " + b + " " + (c == "-" ? "" : c));
    }
}

void updateOverlayText(std::uint32_t nowMs) {
    Playground& state = playground();
    for (std::string& line : simtool::newLogLines(state.overlayLog)) {
        state.lastLog.push_back(std::move(line));
        if (state.lastLog.size() > overlayLogLines) state.lastLog.pop_front();
    }
    char timing[160];
    std::snprintf(timing, sizeof timing, "%.2f s  %.1f fps  plug-in %.2f ms a frame  first person %s", nowMs / 1000.0,
                  state.fps, state.pluginMs, firstPersonShown() ? "on" : "off");
    std::vector<std::string> lines = {
        std::string("Velmar playground ") + velmarVersion + "   F1 hides this, F12 snapshot",
        timing,
        heldWeaponLine(),
    };
    addClipLines(lines);
    if (state.options.script) lines.push_back("replaying " + state.options.script->string());
    if (state.options.record) lines.push_back("recording to " + state.options.record->string());
    if (state.reloads > 0) lines.push_back("pack reloaded " + std::to_string(state.reloads) + " times");
    if (state.live.menu) lines.push_back("pause menu (Esc)");
    for (const std::string& line : state.lastLog) lines.push_back("log: " + line);
    state.overlayText = std::move(lines);
}

// ---------------------------------------------------------------------------------------------
// The session.

std::uint32_t displayRate() {
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    if (EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode) && mode.dmDisplayFrequency > 1 &&
        mode.dmDisplayFrequency <= 1000)
        return mode.dmDisplayFrequency;
    return 60;
}

std::uint32_t frameTime(std::uint64_t frame, std::uint32_t fps) { return static_cast<std::uint32_t>(frame * 1000 / fps); }

void startGame() {
    Playground& state = playground();
    const PlaygroundOptions& options = state.options;
    if (options.session.image.imageSize != game::defaultImageSize &&
        !standin::setHeaderImageSize(options.session.image.imageSize))
        fail("could not write the image's size into the header");
    game::startGame(options.session.image);
    simtool::buildScene();
    standin::setScriptedFocus(true);
    standin::setScriptedClock(game::monotonicClockMs);
    state.window = createGameWindow(options.width, options.height);
    if (state.window == nullptr) fail("could not create the game's window");
    makeDevice();
    simtool::traceGameFire();
    if (!standin::protectGameImage()) fail("could not protect the game's image");
}

// The steps of the script due by `nowMs`, in file order.
void applyScriptSteps(const simtool::Script& script, std::vector<bool>& applied, std::uint32_t nowMs) {
    for (std::size_t i = 0; i < script.steps.size(); ++i) {
        if (applied[i] || script.steps[i].atMs > nowMs) continue;
        applied[i] = true;
        apply(script.steps[i]);
    }
}

}  // namespace

int runPlayground(const PlaygroundOptions& options) {
    Playground& state = playground();
    state.options = options;
    simtool::Script script;
    if (options.script) {
        std::ifstream file(*options.script, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        try {
            script = simtool::parseScript(text.str());
        } catch (const simtool::ScriptError& error) {
            std::fprintf(stderr, "%s: %s\n", tool, error.what());
            return 2;
        }
        for (const Step& step : script.steps)
            if (const char* why = refusal(step)) {
                std::fprintf(stderr, "%s: line %d: the playground cannot do this: %s\n", tool, step.line, why);
                return 2;
            }
    }
    standin::reportCrashes();
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    QueryPerformanceFrequency(&state.timing.frequency);
    timeBeginPeriod(1);
    const std::uint32_t fps = options.session.fps != 0 ? options.session.fps : displayRate();
    state.folder = std::filesystem::path(standin::ownExecutablePath()).parent_path();
    simtool::gameTrace() = simtool::GameTrace{};
    simtool::gameTrace().log = {state.folder / "Velmar" / "Velmar.log", 0};
    state.overlayLog = simtool::gameTrace().log;
    if (options.record) {
        state.record.open(*options.record, std::ios::binary | std::ios::trunc);
        if (!state.record) fail("cannot write " + options.record->string());
        state.record << "# Recorded by velmar-playground " << velmarVersion << " at " << fps
                     << " frames a second: replay it with the same rate (velmar-sim FILE --fps " << fps
                     << ").\n# Mouse look turns the game's camera, which no command of a script does.\n";
    }
    startGame();

    if (LoadLibraryW(L"winmm.dll") == nullptr) fail("could not load winmm.dll");
    const std::vector<std::uint8_t> before = game::patchableBytes();
    loadPlugin();
    game::observePluginCalls(pluginCall);
    game::observeGameCalls(gameCall);

    // Hot reload follows the pack given, else the sample pack's copy in the game folder.
    PackWatch watch;
    watch.pack = options.session.pack ? *options.session.pack : state.folder / "Velmar";
    watch.loaded = watch.lastSeen = fingerprintPack(watch.pack);
    LONGLONG lastLook = counterNow();

    std::vector<bool> applied(script.steps.size(), false);
    const LONGLONG frameTicks = state.timing.frequency.QuadPart / fps;
    LONGLONG due = counterNow();
    LONGLONG fpsMark = due, pluginMark = state.timing.pluginTicks;
    std::uint64_t fpsFrames = 0;
    std::uint32_t nowMs = 0;
    bool finished = false;
    for (std::uint64_t frame = 0;; ++frame) {
        const WindowInput input = takeWindowInput();
        const std::uint32_t now = frameTime(frame, fps);
        if (input.closed) break;
        if (options.script && now > script.endMs) {
            finished = true;
            break;
        }
        nowMs = now;
        simtool::gameTrace().nowMs = now;
        takePlaygroundKeys(input);
        if (options.script)
            applyScriptSteps(script, applied, now);
        else
            takeLiveInput(input, now);
        takeOwnCommands(now);
        if (!options.script) turnCamera();
        // The window was resized: the game resets its device at its reset point, as it does for a
        // new video mode.
        std::uint32_t width = 0, height = 0;
        clientSize(state.window, width, height);
        D3DPRESENT_PARAMETERS presentation{};
        // A reset the player caused is recorded as the script's `reset`, so that the replay runs the
        // reset point in the same frame.
        if (width > 0 && height > 0 && game::devicePresentation(state.devices.back(), presentation) &&
            (presentation.BackBufferWidth != width || presentation.BackBufferHeight != height)) {
            if (options.script)
                game::requestDeviceReset();
            else
                applyLive("reset", now);
        }
        if (counterMs(counterNow() - lastLook) >= packLookIntervalMs) {
            lastLook = counterNow();
            if (packChanged(watch)) reloadPlugin(watch.pack);
        }
        updateOverlayText(now);
        game::runFrame(frame == 0 ? 0 : now - frameTime(frame - 1, fps));
        simtool::traceGameFrameEnd();
        // A frame the game did not present leaves the last one in the buffer.
        writeSnapshots(state.devices.back(), state.snapshots);
        writeSnapshots(state.devices.back(), state.screenshots);
        std::fflush(stdout);

        ++fpsFrames;
        const LONGLONG real = counterNow();
        if (counterMs(real - fpsMark) >= 500.0) {
            state.fps = static_cast<double>(fpsFrames) * 1000.0 / counterMs(real - fpsMark);
            state.pluginMs = counterMs(state.timing.pluginTicks - pluginMark) / static_cast<double>(fpsFrames);
            fpsMark = real;
            pluginMark = state.timing.pluginTicks;
            fpsFrames = 0;
        }
        // The next frame is due one display refresh after this one; one that is late starts at once,
        // and the schedule starts again from it rather than hurrying to catch up.
        due += frameTicks;
        const LONGLONG wait = due - counterNow();
        if (wait > 0)
            Sleep(static_cast<DWORD>(counterMs(wait)));
        else if (counterMs(-wait) > 100.0)
            due = counterNow();
    }

    // A script that ran to its end unloads at its end, as in velmar-sim.
    const std::uint32_t endMs = finished ? script.endMs : nowMs;
    simtool::gameTrace().nowMs = endMs;
    if (state.record.is_open()) {
        state.record << "end " << nowMs << "\n";
        state.record.close();
    }
    game::observePluginCalls(nullptr);
    game::observeGameCalls(nullptr);
    FreeLibrary(state.plugin);
    simtool::traceLog();
    releaseOverlay();  // the playground's own reference on the device, not the plug-in's
    simtool::printUnloadLines(endMs, game::differingBytes(before, game::patchableBytes()), referencesLeft());
    std::fflush(stdout);
    game::setGameDevice(nullptr);
    for (IDirect3DDevice9* device : state.devices) device->Release();
    state.devices.clear();
    timeEndPeriod(1);
    return 0;
}

}  // namespace trevik::playground
