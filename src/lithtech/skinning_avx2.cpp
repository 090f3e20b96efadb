// Compiled with -mavx2. Only this file's own functions may use it: nothing here may be an inline
// function shared with the rest of the program, or the linker could keep the AVX2 copy for all.

#include <immintrin.h>

#include "lithtech/skinning_kernel.h"

namespace trevik {
namespace {

#define VELMAR_AVX2 __attribute__((always_inline)) static inline

// 8 vertices a register. The pose entries of lanes j and j + 4 share a 256-bit row, so that the
// 128-bit-half transposes of AVX put every component in lane order.
struct Avx2Lanes {
    using F = __m256;
    static constexpr std::size_t width = 8;
    VELMAR_AVX2 F set1(float v) { return _mm256_set1_ps(v); }
    VELMAR_AVX2 F load(const float* at) { return _mm256_loadu_ps(at); }
    VELMAR_AVX2 F add(F a, F b) { return _mm256_add_ps(a, b); }
    VELMAR_AVX2 F sub(F a, F b) { return _mm256_sub_ps(a, b); }
    VELMAR_AVX2 F mul(F a, F b) { return _mm256_mul_ps(a, b); }
    VELMAR_AVX2 F div(F a, F b) { return _mm256_div_ps(a, b); }
    VELMAR_AVX2 F sqrt(F a) { return _mm256_sqrt_ps(a); }
    VELMAR_AVX2 F greaterMask(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_GT_OQ); }
    VELMAR_AVX2 F andMask(F a, F mask) { return _mm256_and_ps(a, mask); }

    VELMAR_AVX2 F pairRow(const float* low, const float* high) {
        return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(low)), _mm_loadu_ps(high), 1);
    }
    VELMAR_AVX2 void transpose(F& r0, F& r1, F& r2, F& r3) {
        const F t0 = _mm256_unpacklo_ps(r0, r1);
        const F t1 = _mm256_unpacklo_ps(r2, r3);
        const F t2 = _mm256_unpackhi_ps(r0, r1);
        const F t3 = _mm256_unpackhi_ps(r2, r3);
        r0 = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(1, 0, 1, 0));
        r1 = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(3, 2, 3, 2));
        r2 = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(1, 0, 1, 0));
        r3 = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(3, 2, 3, 2));
    }

    VELMAR_AVX2 void gatherBones(const Transform* pose, const std::uint32_t* bone, F& qx, F& qy, F& qz, F& qw, F& tx,
                                 F& ty, F& tz) {
        qx = pairRow(&entry(pose, bone[0]).rotation.x, &entry(pose, bone[4]).rotation.x);
        qy = pairRow(&entry(pose, bone[1]).rotation.x, &entry(pose, bone[5]).rotation.x);
        qz = pairRow(&entry(pose, bone[2]).rotation.x, &entry(pose, bone[6]).rotation.x);
        qw = pairRow(&entry(pose, bone[3]).rotation.x, &entry(pose, bone[7]).rotation.x);
        transpose(qx, qy, qz, qw);
        tx = pairRow(&entry(pose, bone[0]).translation.x, &entry(pose, bone[4]).translation.x);
        ty = pairRow(&entry(pose, bone[1]).translation.x, &entry(pose, bone[5]).translation.x);
        tz = pairRow(&entry(pose, bone[2]).translation.x, &entry(pose, bone[6]).translation.x);
        F unused = pairRow(&entry(pose, bone[3]).translation.x, &entry(pose, bone[7]).translation.x);
        transpose(tx, ty, tz, unused);
    }

    // Position and normal.x as one 16-byte store, normal.y and z as one 8-byte store, per lane.
    VELMAR_AVX2 void scatter(SkinnedVertex* out, const std::uint32_t* vertex, std::size_t lanes, F px, F py, F pz,
                             F nx, F ny, F nz) {
        transpose(px, py, pz, nx);
        const F yzLow = _mm256_unpacklo_ps(ny, nz);
        const F yzHigh = _mm256_unpackhi_ps(ny, nz);
        const __m128 rows[8] = {_mm256_castps256_ps128(px), _mm256_castps256_ps128(py),
                                _mm256_castps256_ps128(pz), _mm256_castps256_ps128(nx),
                                _mm256_extractf128_ps(px, 1), _mm256_extractf128_ps(py, 1),
                                _mm256_extractf128_ps(pz, 1), _mm256_extractf128_ps(nx, 1)};
        const __m128 yz[4] = {_mm256_castps256_ps128(yzLow), _mm256_castps256_ps128(yzHigh),
                              _mm256_extractf128_ps(yzLow, 1), _mm256_extractf128_ps(yzHigh, 1)};
        for (std::size_t j = 0; j < lanes; ++j) {
            SkinnedVertex& target = out[vertex[j]];
            _mm_storeu_ps(&target.position.x, rows[j]);
            // Lanes 0, 1 | 2, 3 | 4, 5 | 6, 7 sit in the low and high halves of yz[0..3].
            const __m128 pair = yz[j / 2];
            if (j % 2 == 0)
                _mm_storel_pi(reinterpret_cast<__m64*>(&target.normal.y), pair);
            else
                _mm_storeh_pi(reinterpret_cast<__m64*>(&target.normal.y), pair);
        }
    }
};

#undef VELMAR_AVX2

}  // namespace

void skinBlocksAvx2(const SkinningBlock* blocks, std::size_t blockCount, const SkinningSlot* slots,
                    const Transform* pose, SkinnedVertex* out) {
    SkinningLanes<Avx2Lanes>::skin(blocks, blockCount, slots, pose, out);
}

}  // namespace trevik
