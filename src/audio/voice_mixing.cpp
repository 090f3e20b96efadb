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
    // An empty statement that takes and gives back both sums: they stay a chain, voice after voice.
    // The compiler would otherwise regroup the integer additions of a block's four voices into a
    // tree, whose partial sums need more than the 8 vector registers of 32-bit x86 and were kept on
    // the stack. No instruction is emitted and the additions are the same (integer sums, any order).
    asm("" : "+x"(low), "+x"(high));
}

inline __m128i load(const void* at) { return _mm_loadu_si128(static_cast<const __m128i*>(at)); }
inline void store(void* at, __m128i value) { _mm_storeu_si128(static_cast<__m128i*>(at), value); }

// The sums of 8 samples at `first`: into `carried`, or, for the last pass, clamped into `out`
// (packssdw saturates).
inline void storeSums(__m128i low, __m128i high, std::size_t first, std::int32_t* carried, std::int16_t* out) {
    if (out != nullptr) {
        store(out + first, _mm_packs_epi32(low, high));
    } else {
        store(carried + first, low);
        store(carried + first + 4, high);
    }
}

// A pass of unscaled pairs (or of no voices at all): 32 samples a block, the sums of each block
// in eight registers while the pass's pairs are added (written out: a loop over an array of
// registers would keep them in memory).
void mixUnscaledSse2(const std::int32_t* in, const FullVoices& voices, MixPass pass, std::int32_t* carried,
                     std::int16_t* out) {
    const __m128i ones = _mm_set1_epi16(1);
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
        storeSums(a0, a1, first, carried, out);
        storeSums(a2, a3, first + 8, carried, out);
        storeSums(a4, a5, first + 16, carried, out);
        storeSums(a6, a7, first + 24, carried, out);
    }
}

constexpr std::size_t scaledPerPass = 4;
// The AVX2 pass loops over its voices with the factors loaded per voice, and has 16 registers on
// x86-64 and no spilled sums on 32-bit x86: there, passes of 6 measured faster than of 4 (fewer
// stores and reloads of the carried sums) and than of 8 (more sample streams at once).
constexpr std::size_t scaledPerPassAvx2 = 6;

// A pass of up to scaledPerPass scaled voices, written out for exactly that many: 8 samples a
// block, every voice's factors in a register of their own for the whole pass, beside the two
// sums and the work (all of it fits the 8 vector registers of 32-bit x86, which 32-sample blocks
// did not). A pass of fewer voices is made up with silence at volume 0, which adds nothing.
void mixScaledSse2(const std::int32_t* in, const FullVoices& voices, MixPass pass, std::int32_t* carried,
                   std::int16_t* out) {
    const std::int16_t* samples[scaledPerPass];
    __m128i factors[scaledPerPass];
    for (std::size_t k = 0; k < scaledPerPass; ++k) {
        const std::size_t v = pass.scaledFirst + k;
        samples[k] = v < pass.scaledEnd ? voices.scaled[v] : silence;
        factors[k] = _mm_set1_epi32(v < pass.scaledEnd ? voices.factors[v] : 0);
    }
    const std::int16_t* const s0 = samples[0];
    const std::int16_t* const s1 = samples[1];
    const std::int16_t* const s2 = samples[2];
    const std::int16_t* const s3 = samples[3];
    const __m128i f0 = factors[0], f1 = factors[1], f2 = factors[2], f3 = factors[3];
    const __m128i zero = _mm_setzero_si128();
    for (std::size_t first = 0; first < mixBlockSamples; first += 8) {
        __m128i low = load(in + first);
        __m128i high = load(in + first + 4);
        addScaled(load(s0 + first), f0, zero, low, high);
        addScaled(load(s1 + first), f1, zero, low, high);
        addScaled(load(s2 + first), f2, zero, low, high);
        addScaled(load(s3 + first), f3, zero, low, high);
        storeSums(low, high, first, carried, out);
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
// block would wait on the next cache line of 48 sounds at once. Passes of 4 scaled voices (6 in
// AVX2) and of 8 unscaled ones (cheaper to add, so more of them carry the cost of storing and
// reloading the sums) measured fastest. The unscaled pairs come first, then the scaled voices;
// one pass without voices when there are none, to clamp the sums.
void mixFullVoices(const std::int32_t* sums, const FullVoices& voices, std::int16_t* out) {
    constexpr std::size_t unscaledPerPass = 8;  // whole pairs
    const bool avx2 = vectorPath() == VectorPath::avx2;
    const std::size_t scaledInPass = avx2 ? scaledPerPassAvx2 : scaledPerPass;
    std::int32_t carried[mixBlockSamples];
    const std::int32_t* in = sums;
    MixPass pass;
    do {
        pass.unscaledFirst = pass.unscaledEnd;
        if (pass.unscaledEnd < voices.unscaledCount) {
            pass.unscaledEnd = std::min(pass.unscaledFirst + unscaledPerPass, voices.unscaledCount);
        } else {
            pass.scaledFirst = pass.scaledEnd;
            pass.scaledEnd = std::min(pass.scaledFirst + scaledInPass, voices.scaledCount);
        }
        const bool last = pass.unscaledEnd == voices.unscaledCount && pass.scaledEnd == voices.scaledCount;
        std::int16_t* const to = last ? out : nullptr;
        if (avx2)
            mixPassAvx2(in, voices, pass, carried, to);
        else if (pass.scaledFirst < pass.scaledEnd)
            mixScaledSse2(in, voices, pass, carried, to);
        else
            mixUnscaledSse2(in, voices, pass, carried, to);
        in = carried;
    } while (pass.unscaledEnd < voices.unscaledCount || pass.scaledEnd < voices.scaledCount);
}

}  // namespace trevik
