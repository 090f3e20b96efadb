// The per-frame LithTech work at its largest (256 bones posed, blended and fitted; a piece of 6,000
// vertices with 4 influences each skinned) and the one-time load of a 16 MiB viewmodel, measured
// against a plain copy of the same bytes in the same run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "lithtech/model.h"
#include "lithtech/skinning.h"
#include "support/abc_writer.h"

namespace trevik {
namespace {

using namespace test;

constexpr std::uint32_t boneCount = 256;

Quat turn(Vec3 axis, float radians) {
    const float s = std::sin(radians / 2);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(radians / 2)};
}

// Bones in chains of eight under one root, with the weapon and selector bones among them; an
// M4A1 when `m4`, with both wrists heading chains of their own.
std::vector<AbcBone> bones(bool m4) {
    std::vector<AbcBone> list{{"root", -1}};
    for (std::uint32_t i = 1; i < boneCount; ++i) {
        const std::int32_t parent = (i - 1) % 8 == 0 ? 0 : static_cast<std::int32_t>(i - 1);
        list.push_back({"bone" + std::to_string(i), parent});
    }
    list[1].name = m4 ? "j_M4" : "ak47_b";
    list[2].name = "j_safety";
    if (m4) {
        list[9].name = "l_wrist";
        list[17].name = "r_wrist";
    }
    return list;
}

// Two keys, 0 and 1000 ms, with every bone moved and turned.
AbcAnimation twoKeys(std::string name) {
    AbcAnimation animation{.name = std::move(name), .keyTimes = {0, 1000}};
    for (int k = 0; k < 2; ++k)
        for (std::uint32_t n = 0; n < boneCount; ++n)
            animation.frames.push_back({{0.1f * static_cast<float>(k), 0.5f, 0.01f * static_cast<float>(n)},
                                        turn(normalized({1, static_cast<float>(n % 3), 2}), 0.05f * (1 + k))});
    return animation;
}

LithTechModel skeletonModel(bool m4) {
    AbcModel description;
    description.nodes = skeleton(bones(m4));
    description.pieces = {boxPiece("gun", 1)};
    description.animations = {twoKeys("idle0"), twoKeys("fire")};
    LithTechModel model;
    model.loadFromMemory(abcImage(description));
    return model;
}

void setPerBone(benchmark::State& state) {
    state.counters["ns_per_bone"] = benchmark::Counter(
        boneCount * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Pose(benchmark::State& state) {
    const LithTechModel model = skeletonModel(false);
    std::vector<Transform> pose;
    model.pose("fire", 400, 30, pose);
    float time = 400;
    for (auto _ : state) {
        model.pose("fire", time, 30, pose);
        benchmark::DoNotOptimize(pose.data());
        time = time < 900 ? time + 1 : 100;
    }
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
    for (auto _ : state) {
        blendPose(from, to, 0.4f);
        benchmark::DoNotOptimize(to.data());
    }
    setPerBone(state);
}
BENCHMARK(BM_BlendPose);

void BM_FitHands(benchmark::State& state) {
    const LithTechModel model = skeletonModel(true);
    std::vector<Transform> rest;
    model.pose("idle0", 0, 0, rest);
    std::vector<Transform> pose = rest;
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
    // Only the two wrist subtrees move; the time per call is the figure that matters.
}
BENCHMARK(BM_FitHands);

void BM_SkinPiece(benchmark::State& state) {
    constexpr std::uint32_t vertexCount = 6000;
    const LithTechModel model = skeletonModel(false);
    std::vector<Transform> pose;
    model.pose("fire", 500, 0, pose);
    ModelPiece piece;
    for (std::uint32_t i = 0; i < vertexCount; ++i) {
        ModelVertex vertex{};
        vertex.influenceCount = 4;
        for (std::uint32_t k = 0; k < 4; ++k)
            vertex.influences[k] = {(i * 7 + k * 31) % boneCount, 0.25f, {0.1f * k, 0.2f, 0.3f}, {0, 0.25f, 0}};
        piece.vertices.push_back(vertex);
    }
    std::vector<SkinnedVertex> out;
    skinPiece(piece, pose, out);
    for (auto _ : state) {
        skinPiece(piece, pose, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["ns_per_influence"] = benchmark::Counter(
        vertexCount * 4 * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SkinPiece);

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
    using Clock = std::chrono::steady_clock;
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
}
BENCHMARK(BM_LoadVersusCopy)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trevik

BENCHMARK_MAIN();
