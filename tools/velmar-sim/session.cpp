#include "session.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "audio/m4_audio.h"
#include "core/frame_driver.h"
#include "host/game_interface.h"
#include "platform/d3d9_api.h"
#include "platform/sim/sim_device.h"
#include "platform/sim/sim_fault.h"
#include "platform/sim/sim_platform.h"
#include "platform/sim/sim_routines.h"
#include "platform/windows_api.h"
#include "render/m4_renderer.h"
#include "sim/game_camera.h"
#include "sim/game_character.h"
#include "sim/game_code.h"
#include "sim/game_log.h"
#include "sim/game_pad.h"
#include "sim/game_process.h"
#include "sim/game_weapons.h"
#include "sim/game_world.h"
#include "support/sample_pack.h"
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
constexpr HostAddress armourOffset = 0x548;  // f32 beside the health

// A slot record as the trace compares it from frame to frame.
struct SlotRecord {
    std::int32_t type = 0;
    std::int32_t state = 0;
    std::int32_t clip = 0;
    std::int32_t total = 0;
    bool operator==(const SlotRecord&) const = default;
};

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

struct Session {
    std::uint32_t nowMs = 0;
    std::vector<sim::SimDevice*> devices;  // every device the game made; the last one is current
    std::vector<Segment> segments;
    std::vector<PendingFailure> failures;
    std::map<HostAddress, std::string> drawingHooks;  // code address -> name, for the state comparison
    std::array<SlotRecord, 13> slots{};
    std::uintmax_t logOffset = 0;
    std::filesystem::path logFile;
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

void trace(const std::string& text) { std::printf("%u %s\n", session().nowMs, text.c_str()); }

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
void beginSegment(bool plugin, HostAddress code) {
    Session& state = session();
    sim::SimDevice& device = currentDevice();
    Segment segment{plugin, code, device.callLog().size(), 0, {}};
    if (state.drawingHooks.count(code) != 0) segment.before = device.snapshot();
    device.clearFailures();
    if (plugin)
        for (const PendingFailure& failure : state.failures)
            if (failure.remaining > 0) device.failCall(failure.method, failure.remaining);
    state.segments.push_back(segment);
}

void countPluginCalls(const Segment& segment) {
    if (!segment.plugin) return;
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
        // begins again within one frame (at the reset point) shows.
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

void weaponFired(HostAddress slot, HostAddress, bool byGame) {
    const HostAddress ped = game::playerCharacter();
    if (byGame && ped != 0 && slot == game::heldSlot(ped)) trace("T game-fire");
}

void soundRequested(std::string_view name, float volume) {
    char text[64];
    std::snprintf(text, sizeof text, " %.3f", static_cast<double>(volume));
    trace("T sound " + std::string(name) + text);
}

// Lines added to "Velmar.log" since the last look, each without its line end.
void traceLog() {
    Session& state = session();
    std::ifstream file(state.logFile, std::ios::binary);
    if (!file) return;
    file.seekg(static_cast<std::streamoff>(state.logOffset));
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        trace("T log " + line);
    }
    state.logOffset += start;
}

std::string weaponName(std::int32_t type) {
    for (std::size_t i = 0; i < gameWeaponTypes.size(); ++i)
        if (gameWeaponTypes[i] == type) return std::string(weaponKeys[i]);
    return {};
}

void traceAmmo() {
    const HostAddress ped = game::playerCharacter();
    for (std::uint32_t number = 0; number < session().slots.size(); ++number) {
        SlotRecord now;
        if (ped != 0) {
            const HostAddress slot = game::weaponSlot(ped, number);
            now = {readHost<std::int32_t>(slot + slotWeaponType), readHost<std::int32_t>(slot + slotState),
                   readHost<std::int32_t>(slot + slotClipAmmo), readHost<std::int32_t>(slot + slotTotalAmmo)};
        }
        SlotRecord& last = session().slots[number];
        if (now == last) continue;
        const std::string name = weaponName(now.type != 0 ? now.type : last.type);
        last = now;
        if (name.empty()) continue;
        trace("T ammo " + name + " clip=" + std::to_string(now.clip) + " total=" + std::to_string(now.total) +
              " state=" + std::to_string(now.state));
    }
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

void traceFrameEnd() {
    for (const game::GameCall& call : game::gameCalls())
        if (call.routine == bulletImpact.address) trace("T bullet");
    game::clearGameLog();
    for (sim::SimDevice* device : session().devices) device->clearCallLog();
    traceLog();
    traceAmmo();
    tracePluginState();
}

// ---------------------------------------------------------------------------------------------
// Commands.

void giveWeapon(const Step& step) {
    const HostAddress ped = game::playerCharacter();
    if (ped == 0) return;
    const std::int32_t type = gameWeaponTypes[static_cast<std::size_t>(step.weapon)];
    const HostAddress slot = game::weaponSlot(ped, game::slotNumberOfType(type));
    game::GameScope game;
    writeHost<std::int32_t>(slot + slotWeaponType, type);
    writeHost<std::int32_t>(slot + slotState, 0);
    writeHost<std::int32_t>(slot + slotClipAmmo, static_cast<std::int32_t>(step.numbers[0]));
    writeHost<std::int32_t>(slot + slotTotalAmmo, static_cast<std::int32_t>(step.numbers[1]));
}

sim::SimDevice* makeDevice() {
    sim::SimDeviceOptions options;
    options.width = screenWidth;
    options.height = screenHeight;
    sim::SimDevice* device = sim::SimDevice::create(options);
    session().devices.push_back(device);
    game::setGameDevice(static_cast<IDirect3DDevice9*>(device));
    return device;
}

void writeSnapshot(const std::string& name, const std::optional<std::filesystem::path>& folder) {
    if (!folder) return;
    std::error_code ignored;
    std::filesystem::create_directories(*folder, ignored);
    if (!sim::simWritePng(currentDevice().backBuffer(), (*folder / (name + ".png")).string()))
        std::fprintf(stderr, "velmar-sim: could not write %s.png\n", name.c_str());
}

void apply(const Step& step, std::vector<std::string>& snapshots) {
    const HostAddress ped = game::playerCharacter();
    switch (step.command) {
        case Command::give: giveWeapon(step); break;
        case Command::hold:
            if (ped == 0) break;
            if (step.weapon < 0)
                game::holdNothing(ped);
            else
                game::holdWeapon(ped, gameWeaponTypes[static_cast<std::size_t>(step.weapon)]);
            break;
        case Command::key: sim::setKeyDown(static_cast<int>(step.numbers[0]), step.on); break;
        case Command::fire: game::padControls().fire = step.on; break;
        case Command::zoom: game::padControls().zoom = step.on; break;
        case Command::aim: game::padControls().aim = step.on; break;
        case Command::sprint: game::padControls().sprint = step.on; break;
        case Command::stick:
            game::padControls().stickX = static_cast<std::int16_t>(step.numbers[0]);
            game::padControls().stickY = static_cast<std::int16_t>(step.numbers[1]);
            break;
        case Command::health:
            if (ped != 0) game::setHealth(ped, static_cast<float>(step.numbers[0]));
            break;
        case Command::armour:
            if (ped != 0) {
                game::GameScope game;
                writeHost<float>(ped + armourOffset, static_cast<float>(step.numbers[0]));
            }
            break;
        case Command::money: game::setMoney(static_cast<std::int32_t>(step.numbers[0])); break;
        case Command::volume: game::setSoundVolume(static_cast<std::uint8_t>(step.numbers[0])); break;
        case Command::menu: game::setMenuActive(step.on); break;
        case Command::focus: sim::setForeground(step.on); break;
        case Command::vehicle:
            if (ped != 0) step.on ? game::enterVehicle(ped) : game::leaveVehicle(ped);
            break;
        case Command::cameraMode: game::setCameraMode(static_cast<std::uint16_t>(step.numbers[0])); break;
        case Command::newPed: game::createPlayer(); break;
        case Command::reset: game::requestDeviceReset(); break;
        case Command::device:
            if (step.words[0] == "lost") currentDevice().setCooperativeLevel(D3DERR_DEVICELOST);
            if (step.words[0] == "restored") currentDevice().setCooperativeLevel(D3DERR_DEVICENOTRESET);
            // The game lets go of its device and makes a new one.
            if (step.words[0] == "new") makeDevice();
            break;
        case Command::d3dFail:
            session().failures.push_back({step.words[0], static_cast<std::size_t>(step.numbers[0])});
            break;
        case Command::snapshot: snapshots.push_back(step.words[0]); break;
    }
}

// ---------------------------------------------------------------------------------------------
// The session.

void prepareAssets(const std::filesystem::path& gameFolder, const SessionOptions& options) {
    const std::filesystem::path assets = gameFolder / "Velmar";
    // A pack of the user's is copied, so the session's log and settings never land in it.
    if (options.pack)
        std::filesystem::copy(*options.pack, assets, std::filesystem::copy_options::recursive);
    else
        test::writeSamplePack(assets);
    if (options.ini)
        std::filesystem::copy_file(*options.ini, assets / "Velmar.ini",
                                   std::filesystem::copy_options::overwrite_existing);
    std::error_code ignored;
    std::filesystem::remove(assets / "Velmar.log", ignored);
    session().logFile = assets / "Velmar.log";
}

void buildScene() {
    const HostAddress player = game::createPlayer({0.0f, 0.0f, 1.0f});
    game::placeCameraBehind(player);
    game::addWall({-8.0f, 14.0f, 0.0f}, {8.0f, 15.0f, 6.0f});
    game::addBox({2.0f, 6.0f, 0.0f}, {3.0f, 7.0f, 1.0f}, game::objectEntity);
    game::addBox({-5.0f, 7.0f, 0.0f}, {-3.0f, 11.0f, 1.5f}, game::vehicleEntity);
    sim::setForeground(true);
}

void registerDrawingHooks() {
    // The plug-in's hooks that draw, as the game's call sites reach them after the installation.
    const std::pair<HostAddress, const char*> hooks[] = {
        {game::hudPassCallSite, "hud-pass"},
        {game::hudDrawCallSite, "hud-draw"},
        {game::cameraPassEndCallSite, "final-camera-pass"},
        {game::effectsPassCallSite, "effects-pass"},
        {game::hudBackgroundCallSite, "hud-background"},
    };
    for (const auto& [site, name] : hooks) {
        const HostAddress target = game::callTargetOf(site, 0);
        if (target != 0 && sim::nativeFunctionAt(target) != nullptr) session().drawingHooks[target] = name;
    }
}

std::uint32_t frameTime(std::uint64_t frame, std::uint32_t fps) {
    return static_cast<std::uint32_t>(frame * 1000 / fps);
}

// What the unloaded module still holds on every device the game made.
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
    prepareAssets(folder.path(), options);
    buildScene();
    makeDevice();
    game::observeWeaponFire(weaponFired);
    game::observePluginCalls(pluginCall);
    game::observeGameCalls(gameCall);
    trevik::soundRequested = simtool::soundRequested;

    const std::vector<std::uint8_t> before = game::patchableBytes();
    const auto module = reinterpret_cast<HINSTANCE>(0x10000000);
    DllMain(module, DLL_PROCESS_ATTACH, nullptr);
    registerDrawingHooks();
    traceLog();

    std::vector<bool> applied(script.steps.size(), false);
    for (std::uint64_t frame = 0;; ++frame) {
        const std::uint32_t now = frameTime(frame, options.fps);
        if (now > script.endMs) break;
        session().nowMs = now;
        std::vector<std::string> snapshots;
        for (std::size_t i = 0; i < script.steps.size(); ++i) {
            if (applied[i] || script.steps[i].atMs > now) continue;
            applied[i] = true;
            apply(script.steps[i], snapshots);
        }
        game::runFrame(frame == 0 ? 0 : now - frameTime(frame - 1, options.fps));
        traceFrameEnd();
        for (const std::string& name : snapshots) writeSnapshot(name, options.frames);
    }

    session().nowMs = script.endMs;
    DllMain(module, DLL_PROCESS_DETACH, nullptr);
    // Unloading the module runs its static destructors: the renderer and the sound device let go.
    m4Renderer.releaseDevice();
    m4Audio.close();
    traceLog();
    trace("T image " + std::to_string(game::differingBytes(before, game::patchableBytes())));
    if (const std::uint32_t left = referencesLeft(); left > 0) trace("T leak " + std::to_string(left));
    std::fflush(stdout);
    // The game's process ends: its devices go, with whatever was left on them.
    game::setGameDevice(nullptr);
    for (sim::SimDevice* device : session().devices) sim::SimDevice::destroy(device);
    session().devices.clear();
    trevik::soundRequested = nullptr;
    return 0;
}

}  // namespace trevik::simtool
