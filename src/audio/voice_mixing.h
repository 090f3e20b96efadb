#pragma once
// The inner loop of the mixer: the voices that each fill a whole output buffer, added to the sums
// of the others and clamped to 16 bits. Vector code over 8 or 16 samples at a time; the integer
// sums are exact, so the result is the scalar mixer's to the bit on every path.

#include <array>
#include <cstddef>
#include <cstdint>

namespace trevik {

inline constexpr std::size_t mixBlockSamples = 256;
inline constexpr std::size_t mixMaxVoices = 48;

// The voices of one buffer that play all of it, sorted by how they are scaled.
struct FullVoices {
    // Voices at volume 256 (volume * sample / 256 is the sample itself), in pairs: an odd one is
    // paired with silence. mixBlockSamples samples each, from the voice's position.
    std::array<const std::int16_t*, mixMaxVoices + 1> unscaled;
    std::size_t unscaledCount = 0;  // even
    // The others, with the 16-bit pair (volume 0..255, -255) that pmaddwd multiplies by.
    std::array<const std::int16_t*, mixMaxVoices> scaled;
    std::array<std::int32_t, mixMaxVoices> factors;
    std::size_t scaledCount = 0;

    void add(const std::int16_t* samples, std::int32_t volume);
    // Pads the unscaled voices to pairs; call once, after the last add.
    void pair();
};

// out[i] = clamp(sums[i] + the sum over the voices of volume * samples[i] / 256, -32768, 32767),
// the division towards zero, for the mixBlockSamples samples. SSE2, or AVX2 where chosen.
void mixFullVoices(const std::int32_t* sums, const FullVoices& voices, std::int16_t* out);

// mixFullVoices adds a few voices at a time, in passes over the buffer: these are the voices of
// one pass, unscaled[unscaledFirst, unscaledEnd) (whole pairs) and scaled[scaledFirst, scaledEnd).
struct MixPass {
    std::size_t unscaledFirst = 0, unscaledEnd = 0;
    std::size_t scaledFirst = 0, scaledEnd = 0;
};

// One pass in AVX2 (voice_mixing_avx2.cpp, compiled for AVX2; call only where the processor has
// it): the pass's voices added to the sums `in`, left in `carried`, or clamped into `out` when it
// is not null. `in` may be `carried`.
void mixPassAvx2(const std::int32_t* in, const FullVoices& voices, MixPass pass, std::int32_t* carried,
                 std::int16_t* out);

}  // namespace trevik
