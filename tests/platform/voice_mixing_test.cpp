// The vector mixer against the mix as defined (per voice volume * sample / 256 towards zero,
// summed, clamped), for voice counts around the few voices it adds in each pass over the buffer, on
// every vector path. In both runners: the Win32 build has half the vector registers.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "audio/m4_audio.h"
#include "lithtech/vector_path.h"

namespace trevik {
namespace {

struct MixCase {
    std::size_t unscaled;  // voices at full volume
    std::size_t scaled;    // voices at other volumes, 0 and 255 among them
    bool endingVoice;      // one more voice that ends 100 samples into the buffer
};

// Samples over the whole 16-bit range, the extremes included.
std::vector<std::int16_t> noise(std::uint32_t& seed, std::size_t count) {
    std::vector<std::int16_t> samples(count);
    for (std::int16_t& s : samples) {
        seed = seed * 1664525u + 1013904223u;
        s = static_cast<std::int16_t>(seed >> 16);
    }
    samples[0] = -32768;
    samples[1] = 32767;
    samples[2] = -1;
    return samples;
}

std::array<std::int16_t, outputBufferSamples> definedMix(const std::array<Voice, voiceCount>& voices) {
    std::array<std::int32_t, outputBufferSamples> sums{};
    for (const Voice& voice : voices) {
        if (voice.sound == nullptr) continue;
        const std::size_t left = voice.sound->samples.size() - voice.position;
        for (std::size_t i = 0; i < std::min(left, outputBufferSamples); ++i)
            sums[i] += voice.volume * voice.sound->samples[voice.position + i] / 256;
    }
    std::array<std::int16_t, outputBufferSamples> out{};
    for (std::size_t i = 0; i < outputBufferSamples; ++i)
        out[i] = static_cast<std::int16_t>(std::clamp(sums[i], -32768, 32767));
    return out;
}

TEST(VoiceMixing, EveryVoiceAddedOnceWhateverTheCounts) {
    const MixCase cases[] = {
        {0, 0, false}, {0, 0, true},  {1, 0, false}, {0, 1, false}, {3, 0, false},  {4, 0, false},
        {5, 0, true},  {0, 4, false}, {0, 5, false}, {2, 3, true},  {5, 4, false},  {9, 8, true},
        {0, 47, true}, {47, 0, true}, {48, 0, false}, {0, 48, false}, {17, 31, false}, {0, 6, false},
        {0, 7, true},
    };
    static SoundBank bank;
    std::uint32_t seed = 777;
    for (std::size_t i = 0; i < voiceCount; ++i) bank[i] = {soundNames[i], noise(seed, 700 + 13 * i)};
    for (const VectorPath path : {VectorPath::sse2, VectorPath::avx2}) {
        if (!setVectorPath(path)) continue;
        for (const MixCase& c : cases) {
            SCOPED_TRACE(testing::Message() << (path == VectorPath::sse2 ? "SSE2 " : "AVX2 ") << c.unscaled
                                            << " unscaled, " << c.scaled << " scaled, ending voice " << c.endingVoice);
            std::array<Voice, voiceCount> voices{};
            std::size_t next = 0;
            for (std::size_t v = 0; v < c.unscaled; ++v, ++next)
                voices[next] = {&bank[next], static_cast<std::uint32_t>(3 * next), fullVolume};
            for (std::size_t v = 0; v < c.scaled; ++v, ++next) {
                const std::int32_t volume = v == 0 ? 0 : v == 1 ? 255 : static_cast<std::int32_t>(v * 37 % 255);
                voices[next] = {&bank[next], static_cast<std::uint32_t>(5 * next), volume};
            }
            if (c.endingVoice) {
                const std::uint32_t size = static_cast<std::uint32_t>(bank[next].samples.size());
                voices[next] = {&bank[next], size - 100, 200};
            }
            const std::array<std::int16_t, outputBufferSamples> expected = definedMix(voices);
            std::array<std::int16_t, outputBufferSamples> out{};
            mixVoices(voices, out);
            EXPECT_EQ(out, expected);
        }
    }
    setVectorPath(bestVectorPath());
}

}  // namespace
}  // namespace trevik
