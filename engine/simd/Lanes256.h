#pragma once
// Eight floats and four doubles in AVX2 registers, as Lanes128.h gives the
// SSE2 ones, with the halves of an eight-float vector, the conversions
// between four floats and four doubles, and, in files built with FMA too,
// the fused multiply-adds, which round once.

#if !defined(__AVX2__)
#error "Lanes256.h is for files built with AVX2"
#endif

#include "Lanes128.h"

#include <immintrin.h>

namespace simd {
inline namespace DORVE_SIMD_SET {

struct F32x8 {
    static constexpr int kWidth = 8;

    F32x8() = default;
    [[gnu::always_inline]] F32x8(__m256 value) noexcept : v(value) { }
    [[gnu::always_inline]] explicit F32x8(float x) noexcept : v(_mm256_set1_ps(x)) { }
    [[gnu::always_inline]] operator __m256() const noexcept { return v; }

    // From 32-byte aligned memory; to any.
    [[gnu::always_inline]] static F32x8 Load(const float* p) noexcept { return _mm256_load_ps(p); }
    [[gnu::always_inline]] void StoreUnaligned(float* p) const noexcept { _mm256_storeu_ps(p, v); }

    __m256 v;
};

struct F64x4 {
    F64x4() = default;
    [[gnu::always_inline]] F64x4(__m256d value) noexcept : v(value) { }
    [[gnu::always_inline]] explicit F64x4(double x) noexcept : v(_mm256_set1_pd(x)) { }
    [[gnu::always_inline]] operator __m256d() const noexcept { return v; }

    [[gnu::always_inline]] static F64x4 Load(const double* p) noexcept { return _mm256_load_pd(p); }
    // To 32-byte aligned memory.
    [[gnu::always_inline]] void Store(double* p) const noexcept { _mm256_store_pd(p, v); }

    __m256d v;
};

struct I32x8 {
    I32x8() = default;
    [[gnu::always_inline]] I32x8(__m256i value) noexcept : v(value) { }
    [[gnu::always_inline]] explicit I32x8(int x) noexcept : v(_mm256_set1_epi32(x)) { }
    [[gnu::always_inline]] operator __m256i() const noexcept { return v; }

    // To 32-byte aligned memory.
    [[gnu::always_inline]] void Store(int* p) const noexcept
    {
        _mm256_store_si256(reinterpret_cast<__m256i*>(p), v);
    }

    __m256i v;
};

[[gnu::always_inline]] inline F32x8 operator+(F32x8 a, F32x8 b) noexcept
{
    return _mm256_add_ps(a.v, b.v);
}
[[gnu::always_inline]] inline F32x8 operator-(F32x8 a, F32x8 b) noexcept
{
    return _mm256_sub_ps(a.v, b.v);
}
[[gnu::always_inline]] inline F32x8 operator*(F32x8 a, F32x8 b) noexcept
{
    return _mm256_mul_ps(a.v, b.v);
}
// -a by its sign bit, so -0 for 0.
[[gnu::always_inline]] inline F32x8 operator-(F32x8 a) noexcept
{
    return _mm256_xor_ps(a.v, _mm256_set1_ps(-0.0f));
}

[[gnu::always_inline]] inline F64x4 operator+(F64x4 a, F64x4 b) noexcept
{
    return _mm256_add_pd(a.v, b.v);
}
[[gnu::always_inline]] inline F64x4 operator-(F64x4 a, F64x4 b) noexcept
{
    return _mm256_sub_pd(a.v, b.v);
}
[[gnu::always_inline]] inline F64x4 operator*(F64x4 a, F64x4 b) noexcept
{
    return _mm256_mul_pd(a.v, b.v);
}
[[gnu::always_inline]] inline F64x4 operator/(F64x4 a, F64x4 b) noexcept
{
    return _mm256_div_pd(a.v, b.v);
}

[[gnu::always_inline]] inline F32x8 Min(F32x8 a, F32x8 b) noexcept
{
    return _mm256_min_ps(a.v, b.v);
}
[[gnu::always_inline]] inline F32x8 Max(F32x8 a, F32x8 b) noexcept
{
    return _mm256_max_ps(a.v, b.v);
}
[[gnu::always_inline]] inline F32x8 NotGreaterEqual(F32x8 a, F32x8 b) noexcept
{
    return _mm256_cmp_ps(a.v, b.v, _CMP_NGE_UQ);
}
[[gnu::always_inline]] inline F32x8 Equal(F32x8 a, F32x8 b) noexcept
{
    return _mm256_cmp_ps(a.v, b.v, _CMP_EQ_OQ);
}
[[gnu::always_inline]] inline F32x8 Select(F32x8 mask, F32x8 a, F32x8 b) noexcept
{
    return _mm256_blendv_ps(b.v, a.v, mask.v);
}
[[gnu::always_inline]] inline int MoveMask(F32x8 mask) noexcept
{
    return _mm256_movemask_ps(mask.v);
}
[[gnu::always_inline]] inline int MoveMask(I32x8 mask) noexcept
{
    return _mm256_movemask_ps(_mm256_castsi256_ps(mask.v));
}

[[gnu::always_inline]] inline I32x8 operator+(I32x8 a, I32x8 b) noexcept
{
    return _mm256_add_epi32(a.v, b.v);
}
[[gnu::always_inline]] inline I32x8 operator&(I32x8 a, I32x8 b) noexcept
{
    return _mm256_and_si256(a.v, b.v);
}
[[gnu::always_inline]] inline I32x8 operator>(I32x8 a, I32x8 b) noexcept
{
    return _mm256_cmpgt_epi32(a.v, b.v);
}
[[gnu::always_inline]] inline I32x8 Truncate(F32x8 x) noexcept
{
    return _mm256_cvttps_epi32(x.v);
}
[[gnu::always_inline]] inline F32x8 ToFloat(I32x8 x) noexcept
{
    return _mm256_cvtepi32_ps(x.v);
}

// The eight lanes of x as two halves of four, and two halves joined.
[[gnu::always_inline]] inline F32x4 Low(F32x8 x) noexcept
{
    return _mm256_castps256_ps128(x.v);
}
[[gnu::always_inline]] inline F32x4 High(F32x8 x) noexcept
{
    return _mm256_extractf128_ps(x.v, 1);
}
[[gnu::always_inline]] inline F32x8 Join(F32x4 low, F32x4 high) noexcept
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(low.v), high.v, 1);
}

// Four floats as doubles, and four doubles rounded to floats.
[[gnu::always_inline]] inline F64x4 Widen(F32x4 x) noexcept
{
    return _mm256_cvtps_pd(x.v);
}
// Lanes 0-3 and 4-7 of x as doubles, as WidenLow and WidenHigh take the
// halves of four floats.
[[gnu::always_inline]] inline F64x4 WidenLow(F32x8 x) noexcept
{
    return Widen(Low(x));
}
[[gnu::always_inline]] inline F64x4 WidenHigh(F32x8 x) noexcept
{
    return Widen(High(x));
}
[[gnu::always_inline]] inline F32x4 Narrow(F64x4 y) noexcept
{
    return _mm256_cvtpd_ps(y.v);
}

// step of each x's four lanes in double precision, rounded to float, in
// one register.
template <typename Step, typename... Rest>
[[gnu::always_inline]] inline F32x4 InDoubles(Step step, F32x4 x, Rest... rest) noexcept
{
    return Narrow(step(Widen(x), Widen(F32x4(rest))...));
}

// step of each x's eight lanes in double precision, rounded to float: in
// two halves of four (Lanes512.h takes one register of eight with
// AVX-512).
#ifndef __AVX512F__
template <typename Step, typename... Rest>
[[gnu::always_inline]] inline F32x8 InDoubles(Step step, F32x8 x, Rest... rest) noexcept
{
    return Join(Narrow(step(Widen(Low(x)), Widen(Low(F32x8(rest)))...)),
                Narrow(step(Widen(High(x)), Widen(High(F32x8(rest)))...)));
}
#endif

#ifdef __FMA__
// a b + c and c - a b, each rounded once.
[[gnu::always_inline]] inline F64x4 MulAdd(F64x4 a, F64x4 b, F64x4 c) noexcept
{
    return _mm256_fmadd_pd(a.v, b.v, c.v);
}
[[gnu::always_inline]] inline F64x4 NegMulAdd(F64x4 a, F64x4 b, F64x4 c) noexcept
{
    return _mm256_fnmadd_pd(a.v, b.v, c.v);
}
#endif

} // namespace DORVE_SIMD_SET
} // namespace simd
