// The per-frame kernels give the same bits in both builds and on every vector path: a fixed
// viewmodel posed, blended, fitted and skinned, and a fixed 48-voice mix, against values recorded
// from the straight scalar code. Linux and Windows builds compare with the same stored values, so
// any reordered sum, fused multiply-add or different rounding in one of them shows here.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "audio/m4_audio.h"
#include "lithtech/model.h"
#include "lithtech/skinning.h"
#include "lithtech/vector_path.h"
#include "support/abc_writer.h"

namespace trevik {
namespace {

using namespace test;

// FNV-1a over the values' bytes: one stored number stands for every bit of a result.
class BitHash {
public:
    template <typename T>
    void add(const T& value) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char byte : bytes) hash_ = (hash_ ^ byte) * 0x100000001B3ull;
    }
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xCBF29CE484222325ull;
};

std::uint64_t hashOf(const std::vector<Transform>& pose) {
    BitHash hash;
    for (const Transform& t : pose) {
        for (float f : {t.translation.x, t.translation.y, t.translation.z}) hash.add(f);
        for (float f : {t.rotation.x, t.rotation.y, t.rotation.z, t.rotation.w}) hash.add(f);
    }
    return hash.value();
}

std::uint64_t hashOf(const std::vector<SkinnedVertex>& vertices) {
    BitHash hash;
    for (const SkinnedVertex& v : vertices)
        for (float f : {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z}) hash.add(f);
    return hash.value();
}

// An M4A1-like skeleton of 11 bones (so that blocks of 4 and 8 bones leave a remainder), turned
// bind frames on the odd bones, and a piece of 42 vertices with 1 to 4 influences each.
AbcModel fixedViewmodel() {
    AbcModel model;
    model.nodes = skeleton({{"root", -1},
                            {"j_M4", 0},
                            {"j_safety", 1},
                            {"stock", 1},
                            {"stock_end", 3},
                            {"magazine", 1},
                            {"l_wrist", 0},
                            {"l_finger", 6},
                            {"l_tip", 7},
                            {"r_wrist", 0},
                            {"r_finger", 9}});
    for (std::size_t n = 1; n < model.nodes.size(); n += 2)
        model.nodes[n].matrix = {0, 1, 0, 0, -0.6f, 0, 0.8f, 0, 0.8f, 0, 0.6f, 0, 0, 0, 0, 1};
    const auto nodeCount = static_cast<std::uint32_t>(model.nodes.size());

    AbcPiece piece{.name = "gun"};
    for (std::uint32_t i = 0; i < 42; ++i) {
        AbcVertex vertex;
        vertex.influences.clear();
        const std::uint32_t count = 1 + i % 4;
        for (std::uint32_t k = 0; k < count; ++k) {
            const float f = static_cast<float>(i * 4 + k);
            vertex.influences.push_back(
                {(i * 3 + k * 5) % nodeCount, {0.37f * f - 9.0f, 1.5f - 0.11f * f, 0.013f * f * f}, 0.7f / (k + 1)});
        }
        vertex.position = {static_cast<float>(i), 0, 0};
        vertex.normal = {0.3f - 0.05f * static_cast<float>(i), 0.9f, 0.1f * static_cast<float>(i % 7)};
        piece.vertices.push_back(vertex);
    }
    // Normals that cancel out.
    piece.vertices[5].influences = {{2, {1, 2, 3}, 0.5f}, {2, {1, 2, 3}, -0.5f}};
    for (std::uint16_t c = 0; c < 42; ++c) piece.corners.push_back({0, 0, c});
    model.pieces = {piece};

    // Keys built without the maths library, so that the fixture itself is the same in both builds;
    // the loader normalises the rotations.
    auto keys = [&](std::string name, std::vector<std::uint32_t> times, float phase) {
        AbcAnimation animation{.name = std::move(name), .keyTimes = times};
        for (std::size_t k = 0; k < times.size(); ++k)
            for (std::uint32_t n = 0; n < nodeCount; ++n) {
                const float a = phase + 0.1f * static_cast<float>(k * 3 + n);
                animation.frames.push_back({{a, 1.0f - a * 0.5f, 0.25f * static_cast<float>(n)},
                                            {0.2f * a - 0.1f, 0.3f - 0.07f * a, 0.05f * static_cast<float>(n), 1.0f}});
            }
        return animation;
    };
    model.animations = {keys("idle0", {0, 200, 450}, 0.0f), keys("fire", {0, 60}, 2.5f)};
    return model;
}

struct FrameResults {
    std::uint64_t pose;
    std::uint64_t blended;
    std::uint64_t fitted;
    std::uint64_t skinned;
};

FrameResults frameOf(const LithTechModel& model) {
    std::vector<Transform> idle;
    std::vector<Transform> fire;
    std::vector<SkinnedVertex> skinned;
    model.pose("idle0", 130.5f, 30.0f, idle);
    model.pose("fire", 41.0f, -12.5f, fire);
    FrameResults results{hashOf(idle), 0, 0, 0};
    blendPose(idle, fire, 0.35f);
    results.blended = hashOf(fire);
    model.fitHands(fire);
    results.fitted = hashOf(fire);
    skinPiece(model.pieces.at(0), fire, skinned);
    results.skinned = hashOf(skinned);
    return results;
}

// 48 voices over sounds of different lengths (some end inside a buffer), full-range samples,
// volumes from 0 to 256, three buffers in a row: partial voices, saturation both ways, freeing.
std::uint64_t mixedStreamHash() {
    static SoundBank bank;
    std::array<Voice, voiceCount> voices{};
    std::uint32_t seed = 12345;
    for (std::size_t v = 0; v < voiceCount; ++v) {
        std::vector<std::int16_t> samples(300 + 37 * v);
        for (std::int16_t& s : samples) {
            seed = seed * 1664525u + 1013904223u;
            s = static_cast<std::int16_t>(seed >> 16);
        }
        bank[v] = {soundNames[v], std::move(samples)};
        voices[v] = {&bank[v], static_cast<std::uint32_t>(v * 3), v == 0 ? fullVolume : static_cast<std::int32_t>(v * 53 % 257)};
    }
    voices[7] = Voice{};  // a free voice among them
    BitHash hash;
    std::array<std::int16_t, outputBufferSamples> out{};
    for (int buffer = 0; buffer < 3; ++buffer) {
        mixVoices(voices, out);
        for (std::int16_t s : out) hash.add(s);
    }
    for (const Voice& voice : voices) hash.add(voice.position);
    return hash.value();
}

// Runs `check` on every vector path this processor has, restoring the automatic choice after.
template <typename Check>
void onEveryPath(Check check) {
    for (VectorPath path : {VectorPath::sse2, VectorPath::avx2}) {
        if (!setVectorPath(path)) continue;
        SCOPED_TRACE(path == VectorPath::sse2 ? "SSE2" : "AVX2");
        check();
    }
    setVectorPath(bestVectorPath());
}

TEST(KernelBits, FrameOfAFixedViewmodel) {
    LithTechModel model;
    model.loadFromMemory(abcImage(fixedViewmodel()));
    ASSERT_TRUE(model.fitsHands);
    onEveryPath([&] {
        const FrameResults results = frameOf(model);
        EXPECT_EQ(results.pose, 17434055059080685229ull);
        EXPECT_EQ(results.blended, 17494288114940747356ull);
        EXPECT_EQ(results.fitted, 6544120668724871974ull);
        EXPECT_EQ(results.skinned, 12475668478727018376ull);
    });
}

TEST(KernelBits, MixedStreamOf48Voices) {
    onEveryPath([] { EXPECT_EQ(mixedStreamHash(), 14606376432490392822ull); });
}

}  // namespace
}  // namespace trevik
