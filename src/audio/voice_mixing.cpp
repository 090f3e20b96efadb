#include "audio/voice_mixing.h"

#include <emmintrin.h>

#include <algorithm>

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
// step, and an arithmetic shift the floor. The sign comes from a compare rather than a shift: the
// shifts and the unpacks share the same two vector units, the compare has others.
inline void addScaled(__m128i samples, __m128i factors, __m128i zero, __m128i& low, __m128i& high) {
    const __m128i sign = _mm_cmpgt_epi16(zero, samples);
    low = _mm_add_epi32(low, _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(samples, sign), factors), 8));
    high = _mm_add_epi32(high, _mm_srai_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(samples, sign), factors), 8));
}

inline __m128i load(const void* at) { return _mm_loadu_si128(static_cast<const __m128i*>(at)); }
inline void store(void* at, __m128i value) { _mm_storeu_si128(static_cast<__m128i*>(at), value); }

// One pass (mixPassAvx2 in SSE2): 32 samples a block, the sums of each block in eight registers
// while the pass's voices are added (written out: a loop over an array of registers would keep
// them in memory).
void mixPassSse2(const std::int32_t* in, const FullVoices& voices, MixPass pass, std::int32_t* carried,
                 std::int16_t* out) {
    const __m128i ones = _mm_set1_epi16(1);
    const __m128i zero = _mm_setzero_si128();
    for (std::size_t first = 0; first < mixBlockSamples; first += 32) {
        const std::int32_t* from = in + first;
        __m128i a0 = load(from), a1 = load(from + 4), a2 = load(from + 8), a3 = load(from + 12),
                a4 = load(from + 16), a5 = load(from + 20), a6 = load(from + 24), a7 = load(from + 28);
        for (std::size_t v = pass.unscaledFirst; v < pass.unscaledEnd; v += 2) {
            const std::int16_t* a = voices.unscaled[v] + first;
            const std::int16_t* b = voices.unscaled[v + 1] + first;
            addPair(load(a), load(b), ones, a0, a1);
            addPair(load(a + 8), load(b + 8), ones, a2, a3);
            addPair(load(a + 16), load(b + 16), ones, a4, a5);
            addPair(load(a + 24), load(b + 24), ones, a6, a7);
        }
        for (std::size_t v = pass.scaledFirst; v < pass.scaledEnd; ++v) {
            const __m128i factors = _mm_set1_epi32(voices.factors[v]);
            const std::int16_t* samples = voices.scaled[v] + first;
            addScaled(load(samples), factors, zero, a0, a1);
            addScaled(load(samples + 8), factors, zero, a2, a3);
            addScaled(load(samples + 16), factors, zero, a4, a5);
            addScaled(load(samples + 24), factors, zero, a6, a7);
        }
        if (out != nullptr) {
            // packssdw saturates: the clamp to 16 bits.
            std::int16_t* to = out + first;
            store(to, _mm_packs_epi32(a0, a1));
            store(to + 8, _mm_packs_epi32(a2, a3));
            store(to + 16, _mm_packs_epi32(a4, a5));
            store(to + 24, _mm_packs_epi32(a6, a7));
        } else {
            std::int32_t* to = carried + first;
            store(to, a0);
            store(to + 4, a1);
            store(to + 8, a2);
            store(to + 12, a3);
            store(to + 16, a4);
            store(to + 20, a5);
            store(to + 24, a6);
            store(to + 28, a7);
        }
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

// The voices are added a few at a time, each pass over the whole buffer: the processor's
// prefetchers follow that many sample streams ahead, while with every voice in one pass each
// 32-sample block would wait on the next cache line of 48 sounds at once. Passes of 4 scaled
// voices and of 8 unscaled ones (cheaper to add, so more of them carry the cost of storing and
// reloading the sums) measured fastest. The unscaled pairs come first, then the scaled voices;
// one pass without voices when there are none, to clamp the sums.
void mixFullVoices(const std::int32_t* sums, const FullVoices& voices, std::int16_t* out) {
    constexpr std::size_t unscaledPerPass = 8;  // whole pairs
    constexpr std::size_t scaledPerPass = 4;
    const bool avx2 = vectorPath() == VectorPath::avx2;
    std::int32_t carried[mixBlockSamples];
    const std::int32_t* in = sums;
    MixPass pass;
    do {
        pass.unscaledFirst = pass.unscaledEnd;
        if (pass.unscaledEnd < voices.unscaledCount) {
            pass.unscaledEnd = std::min(pass.unscaledFirst + unscaledPerPass, voices.unscaledCount);
        } else {
            pass.scaledFirst = pass.scaledEnd;
            pass.scaledEnd = std::min(pass.scaledFirst + scaledPerPass, voices.scaledCount);
        }
        const bool last = pass.unscaledEnd == voices.unscaledCount && pass.scaledEnd == voices.scaledCount;
        if (avx2)
            mixPassAvx2(in, voices, pass, carried, last ? out : nullptr);
        else
            mixPassSse2(in, voices, pass, carried, last ? out : nullptr);
        in = carried;
    } while (pass.unscaledEnd < voices.unscaledCount || pass.scaledEnd < voices.scaledCount);
}

}  // namespace trevik
