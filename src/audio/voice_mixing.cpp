#include "audio/voice_mixing.h"

#include <emmintrin.h>

#include "lithtech/vector_path.h"

namespace trevik {
namespace {

alignas(16) const std::int16_t silence[mixBlockSamples] = {};

// Two unscaled voices' 8 samples into two accumulators of 4: pmaddwd of the interleaved pairs by
// (1, 1) widens and adds them in one step.
inline void addPair(__m128i a, __m128i b, __m128i ones, __m128i& low, __m128i& high) {
    low = _mm_add_epi32(low, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), ones));
    high = _mm_add_epi32(high, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), ones));
}

// One scaled voice's 8 samples into two accumulators of 4. Per sample volume * sample / 256
// towards zero is floor((volume * sample + bias) / 256) with a bias of 255 for a negative sample:
// pmaddwd on (sample, sign) pairs against (volume, -255) gives the biased 32-bit product in one
// step, and an arithmetic shift the floor.
inline void addScaled(__m128i samples, __m128i factors, __m128i& low, __m128i& high) {
    const __m128i sign = _mm_srai_epi16(samples, 15);
    low = _mm_add_epi32(low, _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(samples, sign), factors), 8));
    high = _mm_add_epi32(high, _mm_srai_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(samples, sign), factors), 8));
}

inline __m128i load(const void* at) { return _mm_loadu_si128(static_cast<const __m128i*>(at)); }

// 32 samples a block, the sums of each block in eight registers while every voice is added
// (written out: a loop over an array of registers would keep them in memory).
void mixFullVoicesSse2(const std::int32_t* sums, const FullVoices& voices, std::int16_t* out) {
    const __m128i ones = _mm_set1_epi16(1);
    for (std::size_t first = 0; first < mixBlockSamples; first += 32) {
        const std::int32_t* in = sums + first;
        __m128i a0 = load(in), a1 = load(in + 4), a2 = load(in + 8), a3 = load(in + 12), a4 = load(in + 16),
                a5 = load(in + 20), a6 = load(in + 24), a7 = load(in + 28);
        for (std::size_t v = 0; v < voices.unscaledCount; v += 2) {
            const std::int16_t* a = voices.unscaled[v] + first;
            const std::int16_t* b = voices.unscaled[v + 1] + first;
            addPair(load(a), load(b), ones, a0, a1);
            addPair(load(a + 8), load(b + 8), ones, a2, a3);
            addPair(load(a + 16), load(b + 16), ones, a4, a5);
            addPair(load(a + 24), load(b + 24), ones, a6, a7);
        }
        for (std::size_t v = 0; v < voices.scaledCount; ++v) {
            const __m128i factors = _mm_set1_epi32(voices.factors[v]);
            const std::int16_t* samples = voices.scaled[v] + first;
            addScaled(load(samples), factors, a0, a1);
            addScaled(load(samples + 8), factors, a2, a3);
            addScaled(load(samples + 16), factors, a4, a5);
            addScaled(load(samples + 24), factors, a6, a7);
        }
        // packssdw saturates: the clamp to 16 bits.
        __m128i* to = reinterpret_cast<__m128i*>(out + first);
        _mm_storeu_si128(to, _mm_packs_epi32(a0, a1));
        _mm_storeu_si128(to + 1, _mm_packs_epi32(a2, a3));
        _mm_storeu_si128(to + 2, _mm_packs_epi32(a4, a5));
        _mm_storeu_si128(to + 3, _mm_packs_epi32(a6, a7));
    }
}

}  // namespace

void FullVoices::add(const std::int16_t* samples, std::int32_t volume) {
    if (volume == 256) {
        unscaled[unscaledCount++] = samples;
    } else {
        scaled[scaledCount] = samples;
        factors[scaledCount++] = static_cast<std::int32_t>(0xFF010000u | static_cast<std::uint32_t>(volume));
    }
}

void FullVoices::pair() {
    if (unscaledCount % 2 != 0) unscaled[unscaledCount++] = silence;
}

void mixFullVoices(const std::int32_t* sums, const FullVoices& voices, std::int16_t* out) {
    if (vectorPath() == VectorPath::avx2)
        mixFullVoicesAvx2(sums, voices, out);
    else
        mixFullVoicesSse2(sums, voices, out);
}

}  // namespace trevik
