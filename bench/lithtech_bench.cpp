// The per-frame LithTech work at its largest (256 bones posed, blended and fitted; a piece of 6,000
// vertices with 4 influences each skinned) and the one-time load of a 16 MiB viewmodel. Each is
// measured against a baseline timed in the same run, so that the gain reads the same on any
// machine: pose, blend and skinning against the straight scalar code they replaced (kept here),
// hand fitting against a plain copy of the pose, loading against a plain copy of the file's bytes.
// "speedup" is the baseline's time over the measured one.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "lithtech/model.h"
#include "lithtech/skinning.h"
#include "lithtech/vector_path.h"
#include "kernel_fixtures.h"
#include "support/abc_writer.h"

namespace trevik {
namespace {

using namespace test;

using namespace bench;

// ----------------------------------------------------------------------------------------------
// Baselines: the scalar forms, bone by bone and vertex by vertex, as first written.

float dot4(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

Quat scalarInterpolate(Quat a, Quat b, float t) {
    if (dot4(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
    return quatNormalized({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
}

void scalarPose(const LithTechModel& model, std::string_view name, float timeMs, float selectorDegrees,
                std::vector<Transform>& out) {
    const Animation& sampled = model.animation(name);
    const std::size_t keyCount = sampled.keyTimes.size();
    const std::size_t nodeCount = model.nodes.size();
    const auto after = std::upper_bound(sampled.keyTimes.begin(), sampled.keyTimes.end(), timeMs,
                                        [](float time, std::uint32_t key) { return time < static_cast<float>(key); });
    const std::size_t next = std::min(static_cast<std::size_t>(after - sampled.keyTimes.begin()), keyCount - 1);
    const std::size_t prev = next > 0 ? next - 1 : 0;
    const std::uint32_t prevTime = sampled.keyTimes[prev];
    const std::uint32_t nextTime = sampled.keyTimes[next];
    float alpha = 0.0f;
    if (prevTime < nextTime)
        alpha =
            std::clamp((timeMs - static_cast<float>(prevTime)) / static_cast<float>(nextTime - prevTime), 0.0f, 1.0f);
    const float half = selectorDegrees * 3.14159265358979f / 360.0f;
    const float s = std::sin(half);
    const Vec3 axis = model.selectorAxis;
    const Quat selectorTurn{axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
    out.resize(nodeCount);
    const Transform* from = sampled.frames.data() + prev * nodeCount;
    const Transform* to = sampled.frames.data() + next * nodeCount;
    for (std::size_t i = 0; i < nodeCount; ++i) {
        const Transform& a = from[i];
        const Transform& b = to[i];
        const Vec3 translation = a.translation + (b.translation - a.translation) * alpha;
        Quat rotation = scalarInterpolate(a.rotation, b.rotation, alpha);
        if (i == model.selectorBone) rotation = quatMultiply(rotation, selectorTurn);
        const std::int32_t parent = model.nodes[i].parent;
        if (parent < 0) {
            out[i] = {translation, rotation};
        } else {
            const Transform& p = out[static_cast<std::size_t>(parent)];
            out[i] = {p.translation + quatRotate(p.rotation, translation), quatMultiply(p.rotation, rotation)};
        }
    }
}

void scalarBlend(const std::vector<Transform>& from, std::vector<Transform>& to, float t) {
    for (std::size_t i = 0; i < to.size(); ++i) {
        const Transform& a = from[i];
        Transform& b = to[i];
        b.translation = a.translation + (b.translation - a.translation) * t;
        b.rotation = scalarInterpolate(a.rotation, b.rotation, t);
    }
}

using Clock = std::chrono::steady_clock;

// Seconds per call of `work`, repeated for about 50 ms.
template <typename Work>
double secondsPerCall(Work work) {
    const Clock::time_point start = Clock::now();
    std::size_t calls = 0;
    std::chrono::duration<double> elapsed{};
    do {
        for (int i = 0; i < 64; ++i) work();
        calls += 64;
        elapsed = Clock::now() - start;
    } while (elapsed.count() < 0.05);
    return elapsed.count() / static_cast<double>(calls);
}

// Runs the benchmark loop on `work` and reports the baseline's time per call and the speedup.
template <typename Work>
void measureAgainst(benchmark::State& state, double baselineSeconds, Work work) {
    const Clock::time_point start = Clock::now();
    for (auto _ : state) work();
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    const double measured = elapsed.count() / static_cast<double>(state.iterations());
    state.counters["baseline_us"] = baselineSeconds * 1e6;
    state.counters["speedup"] = baselineSeconds / measured;
}

// The vector path of the argument (0 SSE2, 1 AVX2); false, with the run skipped, when missing.
bool choosePath(benchmark::State& state, std::int64_t path) {
    if (setVectorPath(static_cast<VectorPath>(path))) return true;
    state.SkipWithError("this processor has no AVX2");
    return false;
}

// ----------------------------------------------------------------------------------------------

void setPerBone(benchmark::State& state) {
    state.counters["ns_per_bone"] = benchmark::Counter(
        boneCount * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Pose(benchmark::State& state) {
    const LithTechModel model = skeletonModel(false);
    std::vector<Transform> pose;
    model.pose("fire", 400, 30, pose);
    float time = 400;
    auto advance = [&] { time = time < 900 ? time + 1 : 100; };
    const double baseline = secondsPerCall([&] {
        scalarPose(model, "fire", time, 30, pose);
        benchmark::DoNotOptimize(pose.data());
        advance();
    });
    measureAgainst(state, baseline, [&] {
        model.pose("fire", time, 30, pose);
        benchmark::DoNotOptimize(pose.data());
        advance();
    });
    setPerBone(state);
}
BENCHMARK(BM_Pose);

void BM_BlendPose(benchmark::State& state) {
    const LithTechModel model = skeletonModel(false);
    std::vector<Transform> from;
    std::vector<Transform> to;
    model.pose("idle0", 300, 0, from);
    model.pose("fire", 700, 0, to);
    // Blending again and again moves `to` towards `from`; the work per call stays the same.
    const double baseline = secondsPerCall([&] {
        scalarBlend(from, to, 0.4f);
        benchmark::DoNotOptimize(to.data());
    });
    model.pose("fire", 700, 0, to);
    measureAgainst(state, baseline, [&] {
        blendPose(from, to, 0.4f);
        benchmark::DoNotOptimize(to.data());
    });
    setPerBone(state);
}
BENCHMARK(BM_BlendPose);

void BM_FitHands(benchmark::State& state) {
    const LithTechModel model = skeletonModel(true);
    std::vector<Transform> rest;
    model.pose("idle0", 0, 0, rest);
    std::vector<Transform> pose = rest;
    std::vector<Transform> copy;
    const double baseline = secondsPerCall([&] {
        copy = rest;
        benchmark::DoNotOptimize(copy.data());
    });
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        model.fitHands(pose);
        benchmark::DoNotOptimize(pose.data());
        // Both hands turn fully only near rest: put back what the call moved (each wrist's subtree
        // and its forearm) before the next one.
        for (const HandFit& hand : model.hands) {
            std::copy(rest.begin() + hand.wristBone, rest.begin() + hand.subtreeEnd, pose.begin() + hand.wristBone);
            const std::int32_t forearm = model.nodes[hand.wristBone].parent;
            pose[static_cast<std::size_t>(forearm)] = rest[static_cast<std::size_t>(forearm)];
        }
    }
    // Only the two wrist subtrees move; the time per call is the figure that matters, and a plain
    // copy of the pose the baseline (the restoring copies above are timed with the call).
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    state.counters["baseline_us"] = baseline * 1e6;
    state.counters["speedup"] = baseline / (elapsed.count() / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FitHands);

void BM_SkinPiece(benchmark::State& state) {
    if (!choosePath(state, state.range(0))) return;
    const LithTechModel model = skeletonModel(false);
    std::vector<Transform> pose;
    model.pose("fire", 500, 0, pose);
    const ModelPiece piece = skinnedPiece();
    std::vector<SkinnedVertex> out;
    skinPiece(piece, pose, out);
    const double baseline = secondsPerCall([&] {
        scalarSkin(piece, pose, out);
        benchmark::DoNotOptimize(out.data());
    });
    measureAgainst(state, baseline, [&] {
        skinPiece(piece, pose, out);
        benchmark::DoNotOptimize(out.data());
    });
    setVectorPath(bestVectorPath());
    state.counters["ns_per_influence"] = benchmark::Counter(
        skinnedVertexCount * influencesPerVertex * 1e-9,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SkinPiece)->ArgName("avx2")->Arg(0)->Arg(1);

// A viewmodel just under the 16 MiB limit: the 256-bone skeleton, pieces of 45,000 four-influence
// vertices and 15,000 triangles each, and animations filling the rest.
std::vector<std::uint8_t> largeModel() {
    AbcModel description;
    description.nodes = skeleton(bones(false));
    for (int p = 0; p < 3; ++p) {
        AbcPiece piece{.name = "piece" + std::to_string(p)};
        for (std::uint32_t i = 0; i < 45000; ++i) {
            AbcVertex vertex;
            vertex.influences.clear();
            for (std::uint32_t k = 0; k < 4; ++k)
                vertex.influences.push_back({(i + k * 17) % boneCount, {0.1f, 0.2f, 0.3f}, 0.25f});
            vertex.position = {static_cast<float>(i), 0, 0};
            piece.vertices.push_back(vertex);
        }
        for (std::uint32_t c = 0; c < 45000; ++c)
            piece.corners.push_back({0.5f, 0.5f, static_cast<std::uint16_t>((c * 13) % 45000)});
        description.pieces.push_back(std::move(piece));
    }
    for (int a = 0; a < 6; ++a) description.animations.push_back(twoKeys("anim" + std::to_string(a)));
    std::vector<std::uint8_t> image = abcImage(description);
    // Fill to just under the limit with one more long animation.
    const std::size_t perKey = boneCount * 36 + 6;
    // (the animation's own header and track kinds take about 1 KiB)
    const std::size_t room = (0x1000000 - image.size() - 2048) / perKey;
    AbcAnimation filler{.name = "filler"};
    filler.keyTimes.clear();
    for (std::size_t k = 0; k < room && k < 2000; ++k) filler.keyTimes.push_back(static_cast<std::uint32_t>(k));
    description.animations.push_back(filler);
    return abcImage(description);
}

void BM_LoadVersusCopy(benchmark::State& state) {
    const std::vector<std::uint8_t> file = largeModel();
    if (file.size() > 0x1000000) {
        state.SkipWithError("the large model exceeds the 16 MiB limit");
        return;
    }
    double copySeconds = 0;
    double loadSeconds = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        std::vector<std::uint8_t> copy = file;
        benchmark::DoNotOptimize(copy.data());
        const Clock::time_point copied = Clock::now();
        LithTechModel model;
        model.loadFromMemory(file);
        benchmark::DoNotOptimize(model.pieces.data());
        const Clock::time_point loaded = Clock::now();
        copySeconds += std::chrono::duration<double>(copied - start).count();
        const double load = std::chrono::duration<double>(loaded - copied).count();
        loadSeconds += load;
        state.SetIterationTime(load);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["file_MiB"] = static_cast<double>(file.size()) / (1024 * 1024);
    state.counters["copy_ms"] = copySeconds / n * 1e3;
    state.counters["load_ms"] = loadSeconds / n * 1e3;
    state.counters["load_per_copy"] = loadSeconds / copySeconds;
    state.counters["speedup"] = copySeconds / loadSeconds;
}
BENCHMARK(BM_LoadVersusCopy)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trevik

BENCHMARK_MAIN();
