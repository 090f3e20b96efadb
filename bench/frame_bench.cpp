// One whole first-person frame of the heaviest case: the M240G firing in automatic with casings in
// flight, the muzzle flash, the textured HUD and every voice of the mixer playing. Each iteration
// is one game frame of the simulated game (the frame tick with the weapon update inside it, around
// the game's own frame routine) and the composition of the final camera pass with the renderer's
// draw, on a software device that checks and counts every call but fills no pixel.
//
// Reported per frame: the CPU time, the allocations, the device calls, and the ratio against a plain
// copy of the viewmodel's vertex data (what the frame hands to the device), timed in the same loop.
// The figures include the simulated platform's own work (the software device checks and counts
// every call, the simulated game runs its routines through std::function); its logs are off, as a
// long session keeps them. A frame of the steady state allocates nothing, the simulated platform's
// part included: an allocation during the run fails the benchmark.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "allocation_counter.h"
#include "audio/m4_audio.h"
#include "core/first_person_assets.h"
#include "driver/frame_driver.h"
#include "common/settings.h"
#include "render/drawing_state.h"
#include "render/m4_renderer.h"
#include "sim/platform/sim_platform.h"
#include "sim/platform/sim_waveout_control.h"
#include "support/game_folder.h"
#include "support/platform_device.h"
#include "sim/game_camera.h"
#include "sim/game_log.h"
#include "support/sim_game.h"
#include "weapons/first_person_camera.h"
#include "composition/frame_composition.h"
#include "weapons/viewmodel_poses.h"
#include "weapons/viewmodels.h"
#include "weapons/weapon_catalogue.h"
#include "weapons/weapon_state.h"

namespace trevik {
namespace {

using namespace test;

constexpr int toggleKey = 121;  // F10
constexpr int fireModeKey = 66;  // B
constexpr std::int32_t belt = 100;

// The simulated game with the plug-in's frame as its main-loop call, the sample pack as the asset
// folder and the software device as the game's device, the M240G in hand in automatic with the
// trigger held.
class HeaviestFrame {
public:
    HeaviestFrame() : device(options()) {
        resetFrameDriver();
        settings = defaultSettings;
        replacedFrameRoutine = game::gameFrameRoutine.address;
        game.mainLoop([] { frameTick(); });
        game::setGameDevice(device.get());
        std::error_code ignored;
        std::filesystem::remove(folder.assetFolder(), ignored);
        std::filesystem::create_directory_symlink(samplePackRoot(), folder.assetFolder());
        sim::setWaveOutRecording(false);
        device.sim().setCallLogging(false);
        game::setGameLogging(false);

        game.equip(gameWeaponTypes[m240gIndex], 99999);
        press(toggleKey);
        game.stepFor(3500);  // the draw plays out
        if (weaponState.fireMode != 1) {
            press(fireModeKey);
            game.stepFor(1500);
        }
        // Sounds longer than the whole run, so that every voice stays busy.
        for (std::size_t i = 0; i < soundCount; ++i)
            m4Audio.sounds[i] = {soundNames[i], std::vector<std::int16_t>(1 << 20, 100)};
        game.holdFire(true);
        // Long enough for the casing slots to fill, the flash to cycle and the belt to run down
        // twice, so that every count the HUD shows has been drawn once (its lists keep their
        // largest size) and the software device has its set of renewed per-frame objects.
        for (int i = 0; i < 2000 && topUps_ < 2; ++i) frame();
    }
    ~HeaviestFrame() {
        game.holdFire(false);
        m4Renderer.releaseDevice();
        m4Audio.close();
        m4Audio.sounds = {};
        resetFrameDriver();
    }
    HeaviestFrame(const HeaviestFrame&) = delete;
    HeaviestFrame& operator=(const HeaviestFrame&) = delete;

    bool ready() const {
        return topUps_ >= 2 && firstPersonActive && activeWeaponIndex == m240gIndex && weaponState.fireMode == 1 &&
               m4Renderer.hasHudTexture() && m4Renderer.hasShellTexture() && settings.orsaHud;
    }

    // One game frame and its final camera pass. The belt is topped up so that the trigger can stay
    // held for the whole run, and every voice keeps playing.
    void frame() {
        if (weaponState.loaded < belt / 2) {
            weaponState.loaded = belt;
            ++topUps_;
        }
        for (Voice& voice : m4Audio.voices)
            if (voice.sound == nullptr) m4Audio.play(soundNames[0], 1.0f);
        game.step();
        composeFrame(1, cameraRecord.camera);
    }

    std::size_t deviceCalls() const { return device.sim().callCount(); }

private:
    static PlatformDeviceOptions options() {
        PlatformDeviceOptions o = deviceOfSize(640, 480);
        o.simulated.rasterize = false;
        return o;
    }
    void press(int key) {
        game.key(key, true);
        game.step();
        game.key(key, false);
        game.step();
    }

    GameScenario game;  // first: a fresh game resets the simulated platform
    GameFolder folder;
    PlatformDevice device;
    int topUps_ = 0;
};

// The vertices the viewmodel pass hands to the device: three per triangle of every piece.
std::size_t viewmodelVertexBytes() {
    std::size_t corners = 0;
    for (const ModelPiece& piece : viewmodels[m240gIndex]->pieces) corners += piece.corners.size();
    return corners * sizeof(ViewmodelVertex);
}

// Set when a run's frames allocated, so that the program fails as well as the benchmark.
bool steadyStateAllocated = false;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_HeaviestFrame(benchmark::State& state) {
    HeaviestFrame frame;
    if (!frame.ready()) {
        state.SkipWithError("the heaviest case could not be set up");
        return;
    }
    const std::size_t bytes = viewmodelVertexBytes();
    std::vector<unsigned char> from(bytes, 1), to(bytes);
    double frameSeconds = 0, copySeconds = 0;
    const std::size_t callsBefore = frame.deviceCalls();
    const long allocationsBefore = allocations;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        frame.frame();
        frameSeconds += secondsSince(start);
        const auto copyStart = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        copySeconds += secondsSince(copyStart);
    }
    const long allocated = allocations - allocationsBefore;
    if (!firstPersonActive) state.SkipWithError("first person ended during the run");
    if (allocated != 0) {
        const std::string message = "the steady-state frame allocated: " + std::to_string(allocated) +
                                    " allocations in " + std::to_string(state.iterations()) + " frames";
        std::fprintf(stderr, "velmar-bench-frame: %s\n", message.c_str());
        state.SkipWithError(message.c_str());
        steadyStateAllocated = true;
    }
    const auto frames = static_cast<double>(state.iterations());
    state.counters["frame_us"] = frameSeconds / frames * 1e6;
    state.counters["copy_us"] = copySeconds / frames * 1e6;
    state.counters["frame_per_copy"] = frameSeconds / copySeconds;
    state.counters["allocations_per_frame"] = static_cast<double>(allocated) / frames;
    state.counters["device_calls_per_frame"] = static_cast<double>(frame.deviceCalls() - callsBefore) / frames;
    state.counters["vertex_bytes"] = static_cast<double>(bytes);
    state.counters["casings_in_flight"] = static_cast<double>(casingPoses.size());
}

BENCHMARK(BM_HeaviestFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace trevik

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return trevik::steadyStateAllocated ? 1 : 0;
}
