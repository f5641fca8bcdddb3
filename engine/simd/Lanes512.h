#pragma once
// Eight doubles in one AVX-512 register, as Lanes256.h gives four, for the
// files built with AVX-512 F and VL and FMA: the arithmetic, the fused
// multiply-adds and the conversions from and to eight floats.

#if !defined(__AVX512F__) || !defined(__AVX512VL__) || !defined(__FMA__)
#error "Lanes512.h is for files built with AVX-512 F and VL and FMA"
#endif

#include "Lanes256.h"

#include <immintrin.h>

namespace simd {
inline namespace DORVE_SIMD_SET {

struct F64x8 {
    F64x8() = default;
    [[gnu::always_inline]] F64x8(__m512d value) noexcept : v(value) { }
    [[gnu::always_inline]] explicit F64x8(double x) noexcept : v(_mm512_set1_pd(x)) { }
    [[gnu::always_inline]] operator __m512d() const noexcept { return v; }

    __m512d v;
};

[[gnu::always_inline]] inline F64x8 operator-(F64x8 a, F64x8 b) noexcept
{
    return _mm512_sub_pd(a.v, b.v);
}
[[gnu::always_inline]] inline F64x8 operator*(F64x8 a, F64x8 b) noexcept
{
    return _mm512_mul_pd(a.v, b.v);
}
[[gnu::always_inline]] inline F64x8 operator/(F64x8 a, F64x8 b) noexcept
{
    return _mm512_div_pd(a.v, b.v);
}

[[gnu::always_inline]] inline F64x8 MulAdd(F64x8 a, F64x8 b, F64x8 c) noexcept
{
    return _mm512_fmadd_pd(a.v, b.v, c.v);
}
[[gnu::always_inline]] inline F64x8 NegMulAdd(F64x8 a, F64x8 b, F64x8 c) noexcept
{
    return _mm512_fnmadd_pd(a.v, b.v, c.v);
}

// Eight floats as doubles, and eight doubles rounded to floats. (The
// masked forms with every lane set are the plain conversions; GCC 12's
// plain forms take an uninitialised source that its own warning then
// flags.)
[[gnu::always_inline]] inline F64x8 Widen(F32x8 x) noexcept
{
    return _mm512_maskz_cvtps_pd(0xff, x.v);
}
[[gnu::always_inline]] inline F32x8 Narrow(F64x8 y) noexcept
{
    return _mm512_maskz_cvtpd_ps(0xff, y.v);
}

// step of each x's eight lanes in double precision, rounded to float.
template <typename Step, typename... Rest>
[[gnu::always_inline]] inline F32x8 InDoubles(Step step, F32x8 x, Rest... rest) noexcept
{
    return Narrow(step(Widen(x), Widen(F32x8(rest))...));
}

} // namespace DORVE_SIMD_SET
} // namespace simd
