// The mixer's per-frame cost: update() refilling all four buffers with a given number of voices
// playing, on the simulated device. Reported per output sample; the one-voice run is the baseline
// that the 48-voice run compares with in the same process. update() runs inside the game's frame
// and must not allocate: every allocation in the measured loop is counted and fails the run.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>

#include "audio/m4_audio.h"
#include "platform/sim/sim_platform.h"
#include "platform/sim/sim_waveout_control.h"

namespace {
long allocations = 0;  // the program has one thread
}  // namespace

void* operator new(std::size_t size) {
    ++allocations;
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
// The replaced operator new takes its memory from malloc, so free is the matching release; GCC
// cannot see that the two replacements belong together.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
#pragma GCC diagnostic pop

namespace trevik {
namespace {

// A multiple of the four buffers, so that every voice ends on a buffer boundary and restarts.
constexpr std::size_t soundSamples = 8 * 1024;

void restartVoices(M4Audio& audio, std::size_t voices) {
    for (std::size_t v = 0; v < voices; ++v) audio.play(soundNames[7 + v], 1.0f);
}

void updateAllBuffers(benchmark::State& state) {
    const auto voices = static_cast<std::size_t>(state.range(0));
    sim::resetPlatform();
    sim::setWaveOutRecording(false);
    static M4Audio audio;
    for (std::size_t v = 0; v < voiceCount; ++v) {
        std::vector<std::int16_t> samples(soundSamples);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::int16_t>((i * (v + 3)) % 20000 - 10000);
        audio.sounds[7 + v] = {soundNames[7 + v], std::move(samples)};
    }
    if (!audio.open()) {
        state.SkipWithError("the simulated device did not open");
        return;
    }
    // One frame first: the simulated device sizes its queue on the first writes.
    restartVoices(audio, voices);
    audio.update();
    const long allocationsBefore = allocations;
    for (auto _ : state) {
        if (audio.voices[0].sound == nullptr) restartVoices(audio, voices);
        // 47 ms: the device has finished all four buffers (46.4 ms), so update() mixes every one.
        sim::advanceClockMs(47);
        audio.update();
        benchmark::DoNotOptimize(audio.buffers[3].data[255]);
    }
    const long allocated = allocations - allocationsBefore;
    if (allocated != 0) state.SkipWithError("update() allocated memory");
    state.counters["allocations"] = static_cast<double>(allocated);
    const double samples = static_cast<double>(state.iterations()) * outputBufferCount * outputBufferSamples;
    // Seconds per output sample, printed with its unit (e.g. "120ns").
    state.counters["per_sample"] =
        benchmark::Counter(samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    audio.close();
}

BENCHMARK(updateAllBuffers)->Arg(1)->Arg(48);

}  // namespace
}  // namespace trevik

BENCHMARK_MAIN();
