#include "session.h"

#include "game_folder.h"
#include "game_session.h"
#include "trace_lines.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "audio/m4_audio.h"
#include "driver/frame_driver.h"
#include "game/game_interface.h"
#include "platform/d3d9_api.h"
#include "sim/platform/sim_device.h"
#include "platform/linux/sim_fault.h"
#include "sim/platform/sim_platform.h"
#include "platform/linux/sim_routines.h"
#include "platform/windows_api.h"
#include "render/m4_renderer.h"
#include "sim/game_camera.h"
#include "sim/game_character.h"
#include "sim/game_code.h"
#include "sim/game_log.h"
#include "sim/game_pad.h"
#include "sim/game_process.h"
#include "sim/game_render.h"
#include "sim/game_weapons.h"
#include "sim/game_world.h"
#include "support/temp_dir.h"
#include "weapons/action_clips.h"
#include "weapons/firing.h"
#include "weapons/weapon_catalogue.h"
#include "weapons/weapon_state.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);

namespace trevik::simtool {

void tracePluginState();

namespace {

constexpr UINT screenWidth = 640;
constexpr UINT screenHeight = 480;
// The plug-in's own failing device call: the method and how many of its calls remain before it.
struct PendingFailure {
    std::string method;
    std::size_t remaining = 0;
};

// Who is making device calls right now: the game, or the plug-in's code that the game called.
struct Segment {
    bool plugin = false;
    HostAddress code = 0;
    std::size_t firstCall = 0;  // the device's call count when the segment began
    int nestedGameCalls = 0;    // game routines the game's segment called in turn
    sim::SimDevice::Snapshot before{};
};

// A range of the current device's call log that the plug-in's code made.
struct CallRange {
    std::size_t first = 0;
    std::size_t end = 0;
};

struct Session {
    std::vector<sim::SimDevice*> devices;  // every device the game made; the last one is current
    std::vector<CallRange> pluginRanges;   // this frame's calls of the plug-in, for the probe build
    // Devices the game let go of in this frame (`device new`), each kept alive by one reference of
    // the session's until the frame's end shows whether the plug-in still holds any.
    std::vector<sim::SimDevice*> released;
    std::vector<Segment> segments;
    std::vector<PendingFailure> failures;
    std::map<HostAddress, std::string> drawingHooks;  // code address -> name, for the state comparison
    // What the plug-in's state was at the end of the last frame.
    bool active = false;
    HostAddress activePed = 0;
    WeaponIndex activeWeapon = unsupportedWeapon;
    const ActionClip* clip = nullptr;
    std::uint32_t shots = 0;
};

Session& session() {
    static Session instance;
    return instance;
}

sim::SimDevice& currentDevice() { return *session().devices.back(); }

// ---------------------------------------------------------------------------------------------
// Observation.

std::size_t callsOfMethod(const sim::SimDevice& device, std::size_t from, const std::string& method) {
    std::size_t count = 0;
    const auto& log = device.callLog();
    for (std::size_t i = from; i < log.size(); ++i)
        if (log[i].method == method) ++count;
    return count;
}

// The plug-in starts or stops making the device calls: its failures are armed only meanwhile, and
// what it made of each failing method is counted off.
#ifdef VELMAR_SIM_PROBES
// The probe build's drawing hook that forgets a state: the HUD-drawing hook leaves the fog switch
// the other way round, as a hook that put back everything but one state would.
void leaveOneStateChanged(sim::SimDevice& device, HostAddress code) {
    const auto hook = session().drawingHooks.find(code);
    if (hook == session().drawingHooks.end() || hook->second != "hud-draw") return;
    DWORD fog = 0;
    device.GetRenderState(D3DRS_FOGENABLE, &fog);
    device.SetRenderState(D3DRS_FOGENABLE, fog != 0 ? FALSE : TRUE);
}

// The probe build names every call of a method given to `d3d-fail` that failed in the frame, with
// who made it and, for the plug-in, which of its calls of that method since the command it was.
std::map<std::string, std::size_t> pluginCallsSinceScripted;

void traceFailedCalls() {
    const auto& log = currentDevice().callLog();
    const std::vector<CallRange>& ranges = session().pluginRanges;
    for (std::size_t i = 0; i < log.size(); ++i) {
        bool plugin = false;
        for (const CallRange& range : ranges) plugin = plugin || (i >= range.first && i < range.end);
        const auto counted = pluginCallsSinceScripted.find(log[i].method);
        if (plugin && counted != pluginCallsSinceScripted.end()) ++counted->second;
        // Only the scripted methods: others fail as the platform has them fail (a render target
        // index that holds none, a scene already begun).
        if (!FAILED(log[i].result) || counted == pluginCallsSinceScripted.end()) continue;
        trace("T call-failed " + log[i].method + (plugin ? " plug-in call " + std::to_string(counted->second) : " game call"));
    }
}
#endif

void beginSegment(bool plugin, HostAddress code) {
    Session& state = session();
    sim::SimDevice& device = currentDevice();
    Segment segment{plugin, code, device.callLog().size(), 0, {}};
    if (state.drawingHooks.count(code) != 0) segment.before = device.snapshot();
    device.clearFailures();
#ifdef VELMAR_SIM_PROBES
    // Before the segment's calls begin, so that the probe's own calls neither fail nor count.
    if (plugin) leaveOneStateChanged(device, code);
    segment.firstCall = device.callLog().size();
#endif
    if (plugin)
        for (const PendingFailure& failure : state.failures)
            if (failure.remaining > 0) device.failCall(failure.method, failure.remaining);
    state.segments.push_back(segment);
}

void countPluginCalls(const Segment& segment) {
    if (!segment.plugin) return;
    session().pluginRanges.push_back({segment.firstCall, currentDevice().callLog().size()});
    for (PendingFailure& failure : session().failures) {
        const std::size_t made = callsOfMethod(currentDevice(), segment.firstCall, failure.method);
        failure.remaining = made >= failure.remaining ? 0 : failure.remaining - made;
    }
}

void endSegment() {
    Session& state = session();
    if (state.segments.empty()) return;
    const Segment ending = state.segments.back();
    state.segments.pop_back();
    countPluginCalls(ending);
    if (const auto hook = state.drawingHooks.find(ending.code); hook != state.drawingHooks.end())
        for (const std::string& difference : currentDevice().differences(ending.before, currentDevice().snapshot()))
            trace("T state-changed " + hook->second + ": " + difference);
    // What remains of the enclosing segment starts afresh.
    currentDevice().clearFailures();
    if (!state.segments.empty()) {
        Segment& outer = state.segments.back();
        outer.firstCall = currentDevice().callLog().size();
        if (outer.plugin)
            for (const PendingFailure& failure : state.failures)
                if (failure.remaining > 0) currentDevice().failCall(failure.method, failure.remaining);
    }
}

// A segment is interrupted by a nested one: its calls so far are counted first.
void interruptSegment() {
    if (session().segments.empty()) return;
    countPluginCalls(session().segments.back());
}

void pluginCall(HostAddress code, bool entering) {
    if (entering) {
        interruptSegment();
        beginSegment(true, code);
    } else {
        endSegment();
        // Looked at whenever the game has its control back, so that an activation that ends and
        // begins again within one frame (at a hook) shows.
        if (session().segments.empty()) tracePluginState();
    }
}

void gameCall(HostAddress, bool entering) {
    // Only the game's routines called from plug-in code split a plug-in segment; a game routine
    // that calls another of the game's stays in its segment.
    std::vector<Segment>& segments = session().segments;
    if (segments.empty()) return;
    if (entering && segments.back().plugin) {
        interruptSegment();
        beginSegment(false, 0);
    } else if (entering) {
        ++segments.back().nestedGameCalls;
    } else if (!segments.back().plugin && segments.back().nestedGameCalls > 0) {
        --segments.back().nestedGameCalls;
    } else if (!segments.back().plugin) {
        endSegment();
    }
}

void soundRequested(std::string_view name, float volume) {
    char text[64];
    std::snprintf(text, sizeof text, " %.3f", static_cast<double>(volume));
    trace("T sound " + std::string(name) + text);
}

std::string clipName(const ActionClip* clip) {
    for (const NamedClip& named : actionClips)
        if (named.clip == clip) return std::string(named.name);
    return "?";
}

}  // namespace

// The plug-in's activation, clip and shots as they stand each time the game has its control back.
void tracePluginState() {
    Session& state = session();
    // An activation that ended and another that began within one frame show as both lines.
    const bool another = firstPersonActive && state.active &&
                         (activeWeaponIndex != state.activeWeapon || activePed != state.activePed);
    if (state.active && (!firstPersonActive || another)) trace("T inactive");
    if (firstPersonActive && (!state.active || another))
        trace("T active " + std::string(weaponKeys[static_cast<std::size_t>(activeWeaponIndex)]));
    if (firstPersonActive && (!state.active || another)) {
        // A new activation starts its clip anew, even the one the last activation was playing.
        if (weaponState.clip != nullptr) trace("T clip " + clipName(weaponState.clip));
        state.clip = weaponState.clip;
    }
    if (firstPersonActive != state.active || another) state.shots = firingState.shotCounter;
    state.active = firstPersonActive;
    state.activeWeapon = activeWeaponIndex;
    state.activePed = activePed;
    if (weaponState.clip != state.clip) {
        state.clip = weaponState.clip;
        trace(state.clip != nullptr ? "T clip " + clipName(state.clip) : "T idle");
    }
    // The counter starts again at 0 whenever a weapon is entered, also within one activation (a
    // holster that ends in the same weapon's redraw): only a counter that went up is a shot.
    if (firingState.shotCounter != state.shots) {
        const bool shot = firingState.shotCounter > state.shots;
        state.shots = firingState.shotCounter;
        if (shot)
            trace("T shot " + std::to_string(state.shots) + " loaded=" + std::to_string(weaponState.loaded) +
                  " reserve=" + std::to_string(weaponState.reserve));
    }
}

namespace {

void checkReleasedDevices();

void traceFrameEnd() {
    traceGameFrameEnd();
    checkReleasedDevices();
#ifdef VELMAR_SIM_PROBES
    traceFailedCalls();
#endif
    session().pluginRanges.clear();
    for (sim::SimDevice* device : session().devices) device->clearCallLog();
    tracePluginState();
}

// ---------------------------------------------------------------------------------------------
// Commands.

sim::SimDevice* makeDevice() {
    sim::SimDeviceOptions options;
    options.width = screenWidth;
    options.height = screenHeight;
    sim::SimDevice* device = sim::SimDevice::create(options);
    session().devices.push_back(device);
    game::setGameDevice(static_cast<IDirect3DDevice9*>(device));
    return device;
}

// The game lets go of its device before it makes the new one, as the real game does when it
// changes the video mode. The device is gone once nothing else holds it; the session keeps it in
// sight with a reference of its own to the frame's end.
void releaseGameDevice() {
    sim::SimDevice* old = session().devices.back();
    old->AddRef();
    old->Release();
    session().released.push_back(old);
}

// After the plug-in's frame on the new device every old one must be gone: what the plug-in still
// holds on one is reported now, and the device then stays (as a real one would) to the unload.
void checkReleasedDevices() {
    Session& state = session();
    for (sim::SimDevice* old : state.released) {
        const ULONG left = old->deviceReferences() - 1;
        if (left > 0) {
            trace("T leak " + std::to_string(left));
            continue;
        }
        std::erase(state.devices, old);
        old->Release();  // the session's reference, the last: the device is destroyed
    }
    state.released.clear();
}

void writeSnapshot(const std::string& name, const std::optional<std::filesystem::path>& folder) {
    if (!folder) return;
    std::error_code ignored;
    std::filesystem::create_directories(*folder, ignored);
    if (!sim::simWritePng(currentDevice().backBuffer(), (*folder / (name + ".png")).string()))
        std::fprintf(stderr, "velmar-sim: could not write %s.png\n", name.c_str());
}

void apply(const Step& step, std::vector<std::string>& snapshots) {
    if (applyGameCommand(step)) return;
    switch (step.command) {
        case Command::key: sim::setKeyDown(static_cast<int>(step.numbers[0]), step.on); break;
        case Command::focus: sim::setForeground(step.on); break;
        case Command::device:
            if (step.words[0] == "lost") currentDevice().setCooperativeLevel(D3DERR_DEVICELOST);
            if (step.words[0] == "restored") currentDevice().setCooperativeLevel(D3DERR_DEVICENOTRESET);
            // The game lets go of its device and makes a new one.
            if (step.words[0] == "new") {
                releaseGameDevice();
                makeDevice();
            }
            break;
        case Command::d3dFail:
            session().failures.push_back({step.words[0], static_cast<std::size_t>(step.numbers[0])});
#ifdef VELMAR_SIM_PROBES
            pluginCallsSinceScripted[step.words[0]] = 0;
#endif
            break;
        case Command::snapshot: snapshots.push_back(step.words[0]); break;
        default: break;
    }
}

// ---------------------------------------------------------------------------------------------
// The session.

void registerDrawingHooks() {
    // The plug-in's hooks that draw, as the game's call sites reach them after the installation.
    const std::pair<HostAddress, const char*> hooks[] = {
        {game::hudPassCallSite, "hud-pass"},
        {game::drawFontsCallSite, "hud-draw"},
        {game::cameraPassEndCallSite, "final-camera-pass"},
        {game::effectsPassCallSite, "effects-pass"},
        {game::hudBackgroundCallSite, "hud-background"},
    };
    for (const auto& [site, name] : hooks) {
        const HostAddress target = game::callTargetOf(site, 0);
        if (target != 0 && sim::nativeFunctionAt(target) != nullptr) session().drawingHooks[target] = name;
    }
}

// What the unloaded module still holds on every device the game made: on the current one besides
// the game's reference, on an old one besides the session's.
std::uint32_t referencesLeft() {
    std::uint32_t left = 0;
    for (sim::SimDevice* device : session().devices) left += device->deviceReferences() - 1;
    return left;
}

void crashed(const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "velmar-sim: the game crashed: %s\n", message.c_str());
    std::_Exit(1);
}

}  // namespace

int runSession(const Script& script, const SessionOptions& options) {
    sim::setFaultHandler(crashed);
    test::TempDir folder;
    game::startGame(options.image);
    sim::setExecutablePath((folder.path() / "gta_sa.exe").wstring());
    gameTrace() = GameTrace{};
    gameTrace().log = {prepareAssets(folder.path(), options), 0};
    followForeignCalls(options.image.foreignCall);
    buildScene();
    sim::setForeground(true);
    makeDevice();
    traceGameFire();
    game::observePluginCalls(pluginCall);
    game::observeGameCalls(gameCall);
    trevik::soundRequested = simtool::soundRequested;

    const std::vector<std::uint8_t> before = game::patchableBytes();
    const auto module = reinterpret_cast<HINSTANCE>(0x10000000);
    DllMain(module, DLL_PROCESS_ATTACH, nullptr);
    registerDrawingHooks();
    traceLog();

    std::vector<std::string> snapshots;  // asked for in the frame being run
    runScriptFrames(script, options.fps, [&](const Step& step) { apply(step, snapshots); },
                    [&] {
                        traceFrameEnd();
                        for (const std::string& name : snapshots) writeSnapshot(name, options.frames);
                        snapshots.clear();
                    });

    gameTrace().nowMs = script.endMs;
    // The game exits: RwTerminate's call of CGame::ShutdownRenderWare, which the plug-in's hook sees.
    game::shutDownRenderWare();
    traceFrameEnd();
    DllMain(module, DLL_PROCESS_DETACH, nullptr);
    // Unloading the module runs its static destructors: the renderer lets go of the device (the
    // entry point has closed the sound device).
    m4Renderer.releaseDevice();
    traceLog();
    printForeignCallTotals(gameTrace().nowMs);
    printUnloadLines(gameTrace().nowMs, game::differingBytes(before, game::patchableBytes()), referencesLeft());
    std::fflush(stdout);
    // The game's process ends: its devices go, with whatever was left on them.
    game::setGameDevice(nullptr);
    for (sim::SimDevice* device : session().devices) sim::SimDevice::destroy(device);
    session().devices.clear();
    trevik::soundRequested = nullptr;
    return 0;
}

}  // namespace trevik::simtool
