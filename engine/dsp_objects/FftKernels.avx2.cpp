// The FFT kernels' eight-lane passes with AVX2: built for AVX2
// (engine/CMakeLists.txt) and entered only where the processor has it.

#include "FftLanePasses.h"

#include <immintrin.h>

namespace DSP_OBJECTS {
namespace {

struct Avx2Lanes {
    __m256 v;

    static Avx2Lanes Load(const float* p) noexcept { return {_mm256_loadu_ps(p)}; }
    static void Store(float* p, Avx2Lanes x) noexcept { _mm256_storeu_ps(p, x.v); }
    static Avx2Lanes Splat(const float* p) noexcept { return {_mm256_broadcast_ss(p)}; }
    static void Transpose4(Avx2Lanes& a, Avx2Lanes& b, Avx2Lanes& c, Avx2Lanes& d) noexcept
    {
        const __m256 ab0 = _mm256_unpacklo_ps(a.v, b.v);
        const __m256 ab1 = _mm256_unpackhi_ps(a.v, b.v);
        const __m256 cd0 = _mm256_unpacklo_ps(c.v, d.v);
        const __m256 cd1 = _mm256_unpackhi_ps(c.v, d.v);
        a.v = _mm256_shuffle_ps(ab0, cd0, _MM_SHUFFLE(1, 0, 1, 0));
        b.v = _mm256_shuffle_ps(ab0, cd0, _MM_SHUFFLE(3, 2, 3, 2));
        c.v = _mm256_shuffle_ps(ab1, cd1, _MM_SHUFFLE(1, 0, 1, 0));
        d.v = _mm256_shuffle_ps(ab1, cd1, _MM_SHUFFLE(3, 2, 3, 2));
    }
    static Avx2Lanes Lows(Avx2Lanes a, Avx2Lanes b) noexcept
    {
        return {_mm256_permute2f128_ps(a.v, b.v, 0x20)};
    }
    static Avx2Lanes Highs(Avx2Lanes a, Avx2Lanes b) noexcept
    {
        return {_mm256_permute2f128_ps(a.v, b.v, 0x31)};
    }
    static Avx2Lanes LowHigh(Avx2Lanes a, Avx2Lanes b) noexcept
    {
        return {_mm256_blend_ps(a.v, b.v, 0xf0)};
    }
    template <int kMask>
    static Avx2Lanes Blend(Avx2Lanes a, Avx2Lanes b) noexcept
    {
        return {_mm256_blend_ps(a.v, b.v, kMask)};
    }
    static void StoreInterleaved(float* p, Avx2Lanes re, Avx2Lanes im) noexcept
    {
        const __m256 low = _mm256_unpacklo_ps(re.v, im.v);
        const __m256 high = _mm256_unpackhi_ps(re.v, im.v);
        _mm256_storeu_ps(p, _mm256_permute2f128_ps(low, high, 0x20));
        _mm256_storeu_ps(p + 8, _mm256_permute2f128_ps(low, high, 0x31));
    }
    static void Transpose8(Avx2Lanes* rows) noexcept
    {
        Transpose4(rows[0], rows[1], rows[2], rows[3]);
        Transpose4(rows[4], rows[5], rows[6], rows[7]);
        for (int k = 0; k < 4; ++k) {
            const Avx2Lanes upper = rows[k];
            rows[k] = Lows(upper, rows[k + 4]);
            rows[k + 4] = Highs(upper, rows[k + 4]);
        }
    }
};

inline Avx2Lanes operator+(Avx2Lanes a, Avx2Lanes b) noexcept
{
    return {_mm256_add_ps(a.v, b.v)};
}
inline Avx2Lanes operator-(Avx2Lanes a, Avx2Lanes b) noexcept
{
    return {_mm256_sub_ps(a.v, b.v)};
}
inline Avx2Lanes operator*(Avx2Lanes a, Avx2Lanes b) noexcept
{
    return {_mm256_mul_ps(a.v, b.v)};
}
inline Avx2Lanes operator-(Avx2Lanes a) noexcept
{
    return {_mm256_xor_ps(a.v, _mm256_set1_ps(-0.0f))};
}

} // namespace

constinit const FftLaneKernels kFftAvx2Kernels = FftLanePasses<Avx2Lanes>::Kernels();

} // namespace DSP_OBJECTS
