// The FFT kernels' eight-lane passes with AVX2: built for AVX2
// (engine/CMakeLists.txt) and entered only where the processor has it.

#include "FftLanePasses.h"
#include "engine/simd/Lanes256.h"

#include <immintrin.h>

namespace DSP_OBJECTS {
namespace {

// The form of FftLanePasses.h over simd::F32x8: one register of eight.
struct Avx2Form {
    using Lanes = simd::F32x8;

    static Lanes Load(const float* p) noexcept { return _mm256_loadu_ps(p); }
    static void Store(float* p, Lanes x) noexcept { x.StoreUnaligned(p); }
    static Lanes Splat(const float* p) noexcept { return _mm256_broadcast_ss(p); }
    // Two separate 4x4 transposes, one in each 128-bit half: a ends as a0 b0 c0 d0 | a4 b4 c4 d4.
    static void Transpose4(Lanes& a, Lanes& b, Lanes& c, Lanes& d) noexcept
    {
        const __m256 ab0 = _mm256_unpacklo_ps(a, b);
        const __m256 ab1 = _mm256_unpackhi_ps(a, b);
        const __m256 cd0 = _mm256_unpacklo_ps(c, d);
        const __m256 cd1 = _mm256_unpackhi_ps(c, d);
        a = _mm256_shuffle_ps(ab0, cd0, _MM_SHUFFLE(1, 0, 1, 0));
        b = _mm256_shuffle_ps(ab0, cd0, _MM_SHUFFLE(3, 2, 3, 2));
        c = _mm256_shuffle_ps(ab1, cd1, _MM_SHUFFLE(1, 0, 1, 0));
        d = _mm256_shuffle_ps(ab1, cd1, _MM_SHUFFLE(3, 2, 3, 2));
    }
    // The low half of a, then the low half of b; Highs pairs the high halves likewise.
    static Lanes Lows(Lanes a, Lanes b) noexcept { return _mm256_permute2f128_ps(a, b, 0x20); }
    static Lanes Highs(Lanes a, Lanes b) noexcept { return _mm256_permute2f128_ps(a, b, 0x31); }
    static Lanes LowHigh(Lanes a, Lanes b) noexcept { return _mm256_blend_ps(a, b, 0xf0); }
    // Bit k of kMask takes lane k from b, so 0xaa takes the odd lanes. The instruction needs a
    // compile-time mask.
    template <int kMask>
    static Lanes Blend(Lanes a, Lanes b) noexcept
    {
        return _mm256_blend_ps(a, b, kMask);
    }
    // Unpacking stays within halves, so low holds points 0, 1, 4, 5 and high 2, 3, 6, 7; the
    // permutes restore the order 0 to 7.
    static void StoreInterleaved(float* p, Lanes re, Lanes im) noexcept
    {
        const __m256 low = _mm256_unpacklo_ps(re, im);
        const __m256 high = _mm256_unpackhi_ps(re, im);
        _mm256_storeu_ps(p, _mm256_permute2f128_ps(low, high, 0x20));
        _mm256_storeu_ps(p + 8, _mm256_permute2f128_ps(low, high, 0x31));
    }
    static void Transpose8(Lanes* rows) noexcept
    {
        Transpose4(rows[0], rows[1], rows[2], rows[3]);
        Transpose4(rows[4], rows[5], rows[6], rows[7]);
        for (int k = 0; k < 4; ++k) {
            // Kept because rows[k] is overwritten before its high half is used for row k + 4.
            const Lanes upper = rows[k];
            rows[k] = Lows(upper, rows[k + 4]);
            rows[k + 4] = Highs(upper, rows[k + 4]);
        }
    }
};

} // namespace

// Constant initialization has this table ready before FftKernels.cpp copies it at load, and runs
// no AVX2 instruction to build it.
constinit const FftLaneKernels kFftAvx2Kernels = FftLanePasses<Avx2Form>::Kernels();

} // namespace DSP_OBJECTS
