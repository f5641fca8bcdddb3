#include "SinglePrecisionSine.h"

#include <cmath>

namespace float_sine {

// Extended precision carries 64 bits, twenty more than the fast path's
// error: enough to settle the arguments whose sine lies near a midpoint
// between floats, and its own reduction serves the arguments beyond the
// fast path.
float SineSlow(float x) noexcept
{
    return static_cast<float>(std::sin(static_cast<long double>(x)));
}

namespace detail {

alignas(32) constinit const simd::RepeatedRows<std::int32_t, 8, kMidpointRowCount> kMidpointRows =
    simd::Repeat<8>({kNearTopBias, kNearTopFloor});

// Arguments from 8 to the fast limit take the four-lane forms' reduction
// by pi and polynomial, one lane of it.
float SineBeyondTable(float x) noexcept
{
    const std::uint32_t m = MagnitudeBits(x);
    if (m < kTinyBits)
        return x;
    if (m <= kTableLimitBits)
        return -Sine(-x);
    if (m > kFastLimitBits)
        return SineSlow(x);
    double shifted;
    const double r = Reduce(static_cast<double>(x), shifted);
    return Round(Signed(SinOfRemainder(r), shifted), x);
}

__m128 PatchLanes(__m128 v, __m128 x, int lanes) noexcept
{
    alignas(16) float values[4];
    alignas(16) float arguments[4];
    _mm_store_ps(values, v);
    _mm_store_ps(arguments, x);
    for (int i = 0; i < 4; ++i)
        if ((lanes >> i) & 1)
            values[i] = SineSlow(arguments[i]);
    return _mm_load_ps(values);
}

} // namespace detail

} // namespace float_sine
