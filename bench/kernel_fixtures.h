#pragma once
// What the skinning and mixing benchmarks time, shared by the Linux benchmarks (lithtech_bench.cpp,
// audio_bench.cpp) and the Win32 timing program (kernels_win32.cpp), so that both builds time the
// same work against the same baselines: the 256-bone skeleton in chains of eight and its "fire"
// pose, a piece of 6,000 vertices with 4 influences each, the 48 voices' sounds and volumes, and
// the straight scalar forms that the kernels replaced.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/m4_audio.h"
#include "lithtech/model.h"
#include "lithtech/skinning.h"
#include "support/abc_writer.h"

namespace trevik::bench {

inline constexpr std::uint32_t boneCount = 256;

inline Quat turn(Vec3 axis, float radians) {
    const float s = std::sin(radians / 2);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(radians / 2)};
}

// Bones in chains of eight under one root, with the weapon and selector bones among them; an
// M4A1 when `m4`, with both wrists heading chains of their own.
inline std::vector<test::AbcBone> bones(bool m4) {
    std::vector<test::AbcBone> list{{"root", -1}};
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
inline test::AbcAnimation twoKeys(std::string name) {
    test::AbcAnimation animation{.name = std::move(name), .keyTimes = {0, 1000}};
    for (int k = 0; k < 2; ++k)
        for (std::uint32_t n = 0; n < boneCount; ++n)
            animation.frames.push_back({{0.1f * static_cast<float>(k), 0.5f, 0.01f * static_cast<float>(n)},
                                        turn(normalized({1, static_cast<float>(n % 3), 2}), 0.05f * (1 + k))});
    return animation;
}

inline LithTechModel skeletonModel(bool m4) {
    test::AbcModel description;
    description.nodes = test::skeleton(bones(m4));
    description.pieces = {test::boxPiece("gun", 1)};
    description.animations = {twoKeys("idle0"), twoKeys("fire")};
    LithTechModel model;
    model.loadFromMemory(abcImage(description));
    return model;
}

// ----------------------------------------------------------------------------------------------
// Skinning: 6,000 vertices of 4 influences each, spread over all bones, skinned by the "fire" pose
// at 500 ms of skeletonModel(false).

inline constexpr std::uint32_t skinnedVertexCount = 6000;
inline constexpr std::uint32_t influencesPerVertex = 4;

inline ModelPiece skinnedPiece() {
    ModelPiece piece;
    for (std::uint32_t i = 0; i < skinnedVertexCount; ++i) {
        ModelVertex vertex{};
        vertex.influenceCount = influencesPerVertex;
        for (std::uint32_t k = 0; k < influencesPerVertex; ++k)
            vertex.influences[k] = {(i * 7 + k * 31) % boneCount, 0.25f, {0.1f * k, 0.2f, 0.3f}, {0, 0.25f, 0}};
        piece.vertices.push_back(vertex);
    }
    prepareSkinning(piece);
    return piece;
}

// The baseline: vertex by vertex from the records, as skinning was first written.
inline void scalarSkin(const ModelPiece& piece, const std::vector<Transform>& pose, std::vector<SkinnedVertex>& out) {
    out.resize(piece.vertices.size());
    SkinnedVertex* target = out.data();
    for (const ModelVertex& vertex : piece.vertices) {
        Vec3 position{0, 0, 0};
        Vec3 normal{0, 0, 0};
        for (std::uint32_t i = 0; i < vertex.influenceCount; ++i) {
            const VertexInfluence& influence = vertex.influences[i];
            const Transform& bone = pose[influence.bone];
            position = position + (quatRotate(bone.rotation, influence.offset) + bone.translation * influence.weight);
            normal = normal + quatRotate(bone.rotation, influence.normal);
        }
        target->position = position;
        target->normal = normalized(normal);
        ++target;
    }
}

// ----------------------------------------------------------------------------------------------
// Mixing: voice v plays bank entry 7 + v, a sawtooth of its own pitch, restarted whenever it ends.

// A multiple of the four buffers, so that every voice ends on a buffer boundary and restarts.
inline constexpr std::size_t mixedSoundSamples = 8 * 1024;

inline std::vector<std::int16_t> mixedSound(std::size_t voice) {
    std::vector<std::int16_t> samples(mixedSoundSamples);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>((i * (voice + 3)) % 20000 - 10000);
    return samples;
}

// Full volume, as the weapons play their sounds; or, when `scaled`, a different volume below
// full for every voice.
inline float mixedVolume(std::size_t voice, bool scaled) {
    return scaled ? 1.0f - static_cast<float>(voice + 1) / 256.0f : 1.0f;
}

// The volume M4Audio::play makes of mixedVolume.
inline std::int32_t quantisedVolume(std::size_t voice, bool scaled) {
    return static_cast<std::int32_t>(mixedVolume(voice, scaled) * 256.0f + 0.5f);
}

// The baseline: the mixer as it was before its vector kernels, voice by voice into a wide
// accumulator in memory (the compiler's own vectorisation of the fixed-length loop), one buffer.
inline void scalarMix(std::array<Voice, voiceCount>& voices, std::array<std::int16_t, outputBufferSamples>& out) {
    std::array<std::int32_t, outputBufferSamples> sums{};
    for (Voice& voice : voices) {
        if (voice.sound == nullptr) continue;
        const std::int16_t* samples = voice.sound->samples.data() + voice.position;
        const std::size_t left = voice.sound->samples.size() - voice.position;
        const std::size_t count = std::min<std::size_t>(outputBufferSamples, left);
        const std::int32_t volume = voice.volume;
        if (count == outputBufferSamples) {
            for (std::size_t i = 0; i < outputBufferSamples; ++i) sums[i] += volume * samples[i] / 256;
        } else {
            for (std::size_t i = 0; i < count; ++i) sums[i] += volume * samples[i] / 256;
        }
        voice.position += static_cast<std::uint32_t>(count);
        if (voice.position == voice.sound->samples.size()) voice = Voice{};
    }
    for (std::size_t i = 0; i < outputBufferSamples; ++i)
        out[i] = static_cast<std::int16_t>(std::clamp<std::int32_t>(sums[i], -32768, 32767));
}

}  // namespace trevik::bench
