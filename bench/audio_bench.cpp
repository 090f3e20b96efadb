// The mixer's per-frame cost: update() refilling all four buffers with a given number of voices
// playing, on the simulated device, on the SSE2 and the AVX2 path. Reported per output sample, and
// against a straight scalar mix of the same voices (the mixer as it was first written) timed in the
// same run: "speedup" is the scalar time over the measured one. update() runs inside the game's
// frame and must not allocate: every allocation in the measured loop is counted and fails the run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <new>

#include "allocation_counter.h"
#include "kernel_fixtures.h"
#include "audio/m4_audio.h"
#include "lithtech/vector_path.h"
#include "sim/platform/sim_platform.h"
#include "sim/platform/sim_waveout_control.h"

namespace trevik {
namespace {

using namespace bench;

// Seconds per output sample of the scalar mix with these voices playing (each restarted whenever
// it ends), over a fixed number of buffers.
double scalarSecondsPerSample(const M4Audio& audio, std::size_t voices, bool scaled) {
    constexpr int buffers = 4000;
    std::array<Voice, voiceCount> copy{};
    std::array<std::int16_t, outputBufferSamples> out{};
    const auto start = std::chrono::steady_clock::now();
    for (int b = 0; b < buffers; ++b) {
        if (copy[0].sound == nullptr)
            for (std::size_t v = 0; v < voices; ++v) 
                copy[v] = {&audio.sounds[7 + v], 0, quantisedVolume(v, scaled)};
        scalarMix(copy, out);
        benchmark::DoNotOptimize(out.data());
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / (buffers * static_cast<double>(outputBufferSamples));
}

void restartVoices(M4Audio& audio, std::size_t voices, bool scaled) {
    for (std::size_t v = 0; v < voices; ++v) audio.play(soundNames[7 + v], mixedVolume(v, scaled));
}

void updateAllBuffers(benchmark::State& state) {
    const auto voices = static_cast<std::size_t>(state.range(0));
    const auto path = static_cast<VectorPath>(state.range(1));
    const bool scaled = state.range(2) != 0;
    if (!setVectorPath(path)) {
        state.SkipWithError("this processor has no AVX2");
        return;
    }
    sim::resetPlatform();
    sim::setWaveOutRecording(false);
    static M4Audio audio;
    for (std::size_t v = 0; v < voiceCount; ++v) audio.sounds[7 + v] = {soundNames[7 + v], mixedSound(v)};
    if (!audio.open()) {
        state.SkipWithError("the simulated device did not open");
        return;
    }
    // One frame first: the simulated device sizes its queue on the first writes.
    restartVoices(audio, voices, scaled);
    audio.update();
    const double scalarPerSample = scalarSecondsPerSample(audio, voices, scaled);
    const long allocationsBefore = allocations;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (audio.voices[0].sound == nullptr) restartVoices(audio, voices, scaled);
        // 47 ms: the device has finished all four buffers (46.4 ms), so update() mixes every one.
        sim::advanceClockMs(47);
        audio.update();
        benchmark::DoNotOptimize(audio.buffers[3].data[255]);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const long allocated = allocations - allocationsBefore;
    if (allocated != 0) state.SkipWithError("update() allocated memory");
    state.counters["allocations"] = static_cast<double>(allocated);
    const double samples = static_cast<double>(state.iterations()) * outputBufferCount * outputBufferSamples;
    // Seconds per output sample, printed with its unit (e.g. "120ns").
    state.counters["per_sample"] =
        benchmark::Counter(samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["scalar_per_sample_ns"] = scalarPerSample * 1e9;
    state.counters["speedup"] = scalarPerSample / (elapsed.count() / samples);
    audio.close();
    setVectorPath(bestVectorPath());
}

// (voices, vector path: 0 SSE2, 1 AVX2, volumes: 0 full, 1 scaled)
BENCHMARK(updateAllBuffers)
    ->ArgNames({"voices", "avx2", "scaled"})
    ->Args({1, 0, 0})
    ->Args({48, 0, 0})
    ->Args({48, 1, 0})
    ->Args({48, 0, 1})
    ->Args({48, 1, 1});

}  // namespace
}  // namespace trevik

BENCHMARK_MAIN();
