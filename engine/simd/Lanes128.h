#pragma once
// Four floats and two doubles in SSE2 registers, with the operations the
// engine's kernels take: arithmetic lane by lane, a value in every lane
// (the explicit constructor), loads and stores, a choice by mask, and the
// conversions between a float vector's halves and doubles. A lane type
// converts to and from its register type, so kernels can mix them with
// the instructions no lane type names. Always inlined, as GCC's own
// intrinsics are: each computes exactly the instruction it names, so a
// kernel over lane types keeps the bits and the instructions of one
// written with intrinsics. Lanes256.h and Lanes512.h hold the wider types.

#include "InstructionSet.h"

#include <emmintrin.h>

namespace simd {
inline namespace DORVE_SIMD_SET {

struct F32x4 {
    static constexpr int kWidth = 4;

    F32x4() = default;
    [[gnu::always_inline]] F32x4(__m128 value) noexcept : v(value) { }
    [[gnu::always_inline]] explicit F32x4(float x) noexcept : v(_mm_set1_ps(x)) { }
    [[gnu::always_inline]] operator __m128() const noexcept { return v; }

    // From 16-byte aligned memory; to any.
    [[gnu::always_inline]] static F32x4 Load(const float* p) noexcept { return _mm_load_ps(p); }
    [[gnu::always_inline]] void StoreUnaligned(float* p) const noexcept { _mm_storeu_ps(p, v); }

    __m128 v;
};

struct F64x2 {
    F64x2() = default;
    [[gnu::always_inline]] F64x2(__m128d value) noexcept : v(value) { }
    [[gnu::always_inline]] explicit F64x2(double x) noexcept : v(_mm_set1_pd(x)) { }
    [[gnu::always_inline]] operator __m128d() const noexcept { return v; }

    [[gnu::always_inline]] static F64x2 Load(const double* p) noexcept { return _mm_load_pd(p); }
    // To 16-byte aligned memory.
    [[gnu::always_inline]] void Store(double* p) const noexcept { _mm_store_pd(p, v); }

    __m128d v;
};

// Four 32-bit integers, as the float lanes' positions and their tests.
struct I32x4 {
    I32x4() = default;
    [[gnu::always_inline]] I32x4(__m128i value) noexcept : v(value) { }
    [[gnu::always_inline]] explicit I32x4(int x) noexcept : v(_mm_set1_epi32(x)) { }
    [[gnu::always_inline]] operator __m128i() const noexcept { return v; }

    // To 16-byte aligned memory.
    [[gnu::always_inline]] void Store(int* p) const noexcept
    {
        _mm_store_si128(reinterpret_cast<__m128i*>(p), v);
    }

    __m128i v;
};

[[gnu::always_inline]] inline F32x4 operator+(F32x4 a, F32x4 b) noexcept
{
    return _mm_add_ps(a.v, b.v);
}
[[gnu::always_inline]] inline F32x4 operator-(F32x4 a, F32x4 b) noexcept
{
    return _mm_sub_ps(a.v, b.v);
}
[[gnu::always_inline]] inline F32x4 operator*(F32x4 a, F32x4 b) noexcept
{
    return _mm_mul_ps(a.v, b.v);
}

[[gnu::always_inline]] inline F64x2 operator+(F64x2 a, F64x2 b) noexcept
{
    return _mm_add_pd(a.v, b.v);
}
[[gnu::always_inline]] inline F64x2 operator-(F64x2 a, F64x2 b) noexcept
{
    return _mm_sub_pd(a.v, b.v);
}
[[gnu::always_inline]] inline F64x2 operator*(F64x2 a, F64x2 b) noexcept
{
    return _mm_mul_pd(a.v, b.v);
}

// The lesser and the greater of a and b lane by lane, b where either is
// not a number.
[[gnu::always_inline]] inline F32x4 Min(F32x4 a, F32x4 b) noexcept
{
    return _mm_min_ps(a.v, b.v);
}
[[gnu::always_inline]] inline F32x4 Max(F32x4 a, F32x4 b) noexcept
{
    return _mm_max_ps(a.v, b.v);
}

// Masks: all bits set in the lanes where a is not >= b (a NaN included),
// or where a == b.
[[gnu::always_inline]] inline F32x4 NotGreaterEqual(F32x4 a, F32x4 b) noexcept
{
    return _mm_cmpnge_ps(a.v, b.v);
}
[[gnu::always_inline]] inline F32x4 Equal(F32x4 a, F32x4 b) noexcept
{
    return _mm_cmpeq_ps(a.v, b.v);
}

// a in the lanes where `mask` (a comparison's result) is set, b in the
// others.
[[gnu::always_inline]] inline F32x4 Select(F32x4 mask, F32x4 a, F32x4 b) noexcept
{
    return _mm_or_ps(_mm_and_ps(mask.v, a.v), _mm_andnot_ps(mask.v, b.v));
}

// Bit j set where lane j of a mask is.
[[gnu::always_inline]] inline int MoveMask(F32x4 mask) noexcept
{
    return _mm_movemask_ps(mask.v);
}
[[gnu::always_inline]] inline int MoveMask(I32x4 mask) noexcept
{
    return _mm_movemask_ps(_mm_castsi128_ps(mask.v));
}

[[gnu::always_inline]] inline I32x4 operator+(I32x4 a, I32x4 b) noexcept
{
    return _mm_add_epi32(a.v, b.v);
}
[[gnu::always_inline]] inline I32x4 operator&(I32x4 a, I32x4 b) noexcept
{
    return _mm_and_si128(a.v, b.v);
}
// All bits set in the lanes where a > b.
[[gnu::always_inline]] inline I32x4 operator>(I32x4 a, I32x4 b) noexcept
{
    return _mm_cmpgt_epi32(a.v, b.v);
}

// Each lane truncated toward zero (INT_MIN for a NaN or a value out of
// range), and each integer as a float.
[[gnu::always_inline]] inline I32x4 Truncate(F32x4 x) noexcept
{
    return _mm_cvttps_epi32(x.v);
}
[[gnu::always_inline]] inline F32x4 ToFloat(I32x4 x) noexcept
{
    return _mm_cvtepi32_ps(x.v);
}

// Lanes 0-1 and 2-3 of x as doubles, and two pairs of doubles rounded to
// the four floats in that order.
[[gnu::always_inline]] inline F64x2 WidenLow(F32x4 x) noexcept
{
    return _mm_cvtps_pd(x.v);
}
[[gnu::always_inline]] inline F64x2 WidenHigh(F32x4 x) noexcept
{
    return _mm_cvtps_pd(_mm_movehl_ps(x.v, x.v));
}
[[gnu::always_inline]] inline F32x4 Narrow(F64x2 low, F64x2 high) noexcept
{
    return _mm_movelh_ps(_mm_cvtpd_ps(low.v), _mm_cvtpd_ps(high.v));
}

// step of each x's four lanes in double precision, rounded to float: in
// two halves of two (Lanes256.h takes one register of four with AVX2).
#ifndef __AVX2__
template <typename Step, typename... Rest>
[[gnu::always_inline]] inline F32x4 InDoubles(Step step, F32x4 x, Rest... rest) noexcept
{
    return Narrow(step(WidenLow(x), WidenLow(F32x4(rest))...),
                  step(WidenHigh(x), WidenHigh(F32x4(rest))...));
}
#endif

} // namespace DORVE_SIMD_SET
} // namespace simd
