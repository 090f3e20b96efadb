// The skinning and mixing kernels timed in the Win32 build, the code the game loads. Google
// Benchmark has no mingw build here, so this program times them itself: QueryPerformanceCounter
// around about 50 ms of calls, the median of several such runs, each kernel against the same
// scalar baseline in the same run, on the fixtures of the Linux benchmarks (kernel_fixtures.h).
// It prints the figures the Linux benchmarks report. Run by hand under wine: scripts/wine-bench.sh.
//
// The mixer is timed through mixVoices, four buffers a call: what M4Audio::update mixes when the
// device has finished all four, without the device calls themselves (here they would be the
// real or wine's waveOut, not the mixer).

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "audio/m4_audio.h"
#include "kernel_fixtures.h"
#include "lithtech/vector_path.h"

namespace trevik::bench {
namespace {

constexpr int runs = 9;

double seconds() {
    LARGE_INTEGER counter;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Seconds per call of `work`: the median over `runs` runs of about 50 ms each.
template <typename Work>
double secondsPerCall(Work work) {
    std::array<double, runs> perCall{};
    for (double& result : perCall) {
        const double start = seconds();
        double elapsed = 0;
        long calls = 0;
        do {
            for (int i = 0; i < 16; ++i) work();
            calls += 16;
            elapsed = seconds() - start;
        } while (elapsed < 0.05);
        result = elapsed / static_cast<double>(calls);
    }
    std::sort(perCall.begin(), perCall.end());
    return perCall[runs / 2];
}

volatile float skinSink;
volatile std::int16_t mixSink;

void skinning(const char* pathName) {
    const LithTechModel model = skeletonModel(false);
    std::vector<Transform> pose;
    model.pose("fire", 500, 0, pose);
    const ModelPiece piece = skinnedPiece();
    std::vector<SkinnedVertex> out;
    skinPiece(piece, pose, out);
    const double baseline = secondsPerCall([&] {
        scalarSkin(piece, pose, out);
        skinSink = out.back().position.x;
    });
    const double measured = secondsPerCall([&] {
        skinPiece(piece, pose, out);
        skinSink = out.back().position.x;
    });
    const double influences = static_cast<double>(skinnedVertexCount) * influencesPerVertex;
    std::printf("BM_SkinPiece/avx2:%s  %.0f ns  baseline_us=%.3f ns_per_influence=%.3f speedup=%.3f\n", pathName,
                measured * 1e9, baseline * 1e6, measured * 1e9 / influences, baseline / measured);
}

void mixing(std::size_t voiceTotal, const char* pathName, bool scaled) {
    static SoundBank bank;
    for (std::size_t v = 0; v < voiceCount; ++v) bank[7 + v] = {soundNames[7 + v], mixedSound(v)};
    std::array<Voice, voiceCount> voices{};
    std::array<std::int16_t, outputBufferSamples> out{};
    // The voices start again whenever they have ended, as play() would start them.
    auto restart = [&] {
        if (voices[0].sound != nullptr) return;
        for (std::size_t v = 0; v < voiceTotal; ++v) voices[v] = {&bank[7 + v], 0, quantisedVolume(v, scaled)};
    };
    const double baseline = secondsPerCall([&] {
        restart();
        for (std::size_t b = 0; b < outputBufferCount; ++b) scalarMix(voices, out);
        mixSink = out[255];
    });
    voices.fill(Voice{});
    const double measured = secondsPerCall([&] {
        restart();
        for (std::size_t b = 0; b < outputBufferCount; ++b) mixVoices(voices, out);
        mixSink = out[255];
    });
    const double samples = static_cast<double>(outputBufferCount) * outputBufferSamples;
    std::printf("mixVoices/voices:%zu/avx2:%s/scaled:%d  %.0f ns  per_sample=%.3fns scalar_per_sample_ns=%.3f "
                "speedup=%.3f\n",
                voiceTotal, pathName, scaled ? 1 : 0, measured * 1e9, measured * 1e9 / samples,
                baseline * 1e9 / samples, baseline / measured);
}

// Runs `measure` on the SSE2 path, then on AVX2 when the processor has it.
template <typename Measure>
void onPaths(bool bothPaths, Measure measure) {
    setVectorPath(VectorPath::sse2);
    measure("0");
    if (bothPaths && setVectorPath(VectorPath::avx2)) measure("1");
    setVectorPath(bestVectorPath());
}

}  // namespace
}  // namespace trevik::bench

int main() {
    using namespace trevik::bench;
    std::printf("Medians of %d runs of about 50 ms; baselines timed in the same run.%s\n", runs,
                trevik::bestVectorPath() == trevik::VectorPath::avx2 ? "" : " No AVX2 here: SSE2 only.");
    onPaths(true, [](const char* path) { skinning(path); });
    onPaths(false, [](const char* path) { mixing(1, path, false); });
    onPaths(true, [](const char* path) { mixing(48, path, false); });
    onPaths(true, [](const char* path) { mixing(48, path, true); });
    return 0;
}
