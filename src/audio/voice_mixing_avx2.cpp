// Compiled with -mavx2. Only this file's own functions may use it: nothing here may be an inline
// function shared with the rest of the program, or the linker could keep the AVX2 copy for all.

#include <immintrin.h>

#include "audio/voice_mixing.h"

namespace trevik {
namespace {

// The SSE2 form's arithmetic (voice_mixing.cpp) on 16 samples per register.
__attribute__((always_inline)) inline void addPair(__m256i a, __m256i b, __m256i ones, __m256i& low, __m256i& high) {
    low = _mm256_add_epi32(low, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), ones));
    high = _mm256_add_epi32(high, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), ones));
}

__attribute__((always_inline)) inline void addScaled(__m256i samples, __m256i factors, __m256i& low, __m256i& high) {
    const __m256i sign = _mm256_srai_epi16(samples, 15);
    low = _mm256_add_epi32(low,
                           _mm256_srai_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(samples, sign), factors), 8));
    high = _mm256_add_epi32(high,
                            _mm256_srai_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(samples, sign), factors), 8));
    // As in the SSE2 form: the sums stay in registers if the compiler works one half of a block
    // at a time (no instruction; the same additions).
    asm("" : "+x"(low), "+x"(high));
}

__attribute__((always_inline)) inline __m256i load(const std::int16_t* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

// The 256-bit unpacks work within each 128-bit half, so a register's sums are those of samples
// 0-3 with 8-11 (or 4-7 with 12-15); the carried sums are loaded in that order, and the in-half
// pack puts everything back in sample order.
__attribute__((always_inline)) inline __m256i halves(const std::int32_t* low, const std::int32_t* high) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

// The inverse of halves: the sums back in sample order.
__attribute__((always_inline)) inline void storeHalves(std::int32_t* low, std::int32_t* high, __m256i sums) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(low), _mm256_castsi256_si128(sums));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(high), _mm256_extracti128_si256(sums, 1));
}

// The sums of a 32-sample block: into `carried`, or clamped into `out` when it is not null.
__attribute__((always_inline)) inline void storeBlock(__m256i a0, __m256i a1, __m256i a2, __m256i a3,
                                                      std::size_t first, std::int32_t* carried, std::int16_t* out) {
    if (out != nullptr) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + first), _mm256_packs_epi32(a0, a1));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + first + 16), _mm256_packs_epi32(a2, a3));
    } else {
        std::int32_t* to = carried + first;
        storeHalves(to, to + 8, a0);
        storeHalves(to + 4, to + 12, a1);
        storeHalves(to + 16, to + 24, a2);
        storeHalves(to + 20, to + 28, a3);
    }
}

// A pass holds unscaled pairs or scaled voices, never both: each kind has a loop of its own, so
// that the (1, 1) of the unscaled pairs does not take a register from the scaled loop. 32-bit x86
// has 8 vector registers; with it the scaled loop kept one of its four sums on the stack.
void mixUnscaledAvx2(const std::int32_t* in, const FullVoices& voices, MixPass pass, std::int32_t* carried,
                     std::int16_t* out) {
    const __m256i ones = _mm256_set1_epi16(1);
    for (std::size_t first = 0; first < mixBlockSamples; first += 32) {
        const std::int32_t* s = in + first;
        __m256i a0 = halves(s, s + 8), a1 = halves(s + 4, s + 12), a2 = halves(s + 16, s + 24),
                a3 = halves(s + 20, s + 28);
        for (std::size_t v = pass.unscaledFirst; v < pass.unscaledEnd; v += 2) {
            const std::int16_t* a = voices.unscaled[v] + first;
            const std::int16_t* b = voices.unscaled[v + 1] + first;
            addPair(load(a), load(b), ones, a0, a1);
            addPair(load(a + 16), load(b + 16), ones, a2, a3);
        }
        storeBlock(a0, a1, a2, a3, first, carried, out);
    }
}

void mixScaledAvx2(const std::int32_t* in, const FullVoices& voices, MixPass pass, std::int32_t* carried,
                   std::int16_t* out) {
    for (std::size_t first = 0; first < mixBlockSamples; first += 32) {
        const std::int32_t* s = in + first;
        __m256i a0 = halves(s, s + 8), a1 = halves(s + 4, s + 12), a2 = halves(s + 16, s + 24),
                a3 = halves(s + 20, s + 28);
        for (std::size_t v = pass.scaledFirst; v < pass.scaledEnd; ++v) {
            const __m256i factors = _mm256_set1_epi32(voices.factors[v]);
            const std::int16_t* samples = voices.scaled[v] + first;
            addScaled(load(samples), factors, a0, a1);
            addScaled(load(samples + 16), factors, a2, a3);
        }
        storeBlock(a0, a1, a2, a3, first, carried, out);
    }
}

}  // namespace

void mixPassAvx2(const std::int32_t* in, const FullVoices& voices, MixPass pass, std::int32_t* carried,
                 std::int16_t* out) {
    if (pass.scaledFirst < pass.scaledEnd)
        mixScaledAvx2(in, voices, pass, carried, out);
    else
        mixUnscaledAvx2(in, voices, pass, carried, out);
}

}  // namespace trevik
