// Built with AVX2 and FMA (engine/CMakeLists.txt) and entered only where
// the processor has them. It calls nothing inline from the headers but the
// templates, which no other file instantiates on four-lane doubles, and the
// always-inlined helpers. So no AVX2 copy of a function shared with the
// other files can stand in for theirs.

#include "SinglePrecisionSineWide.h"

#include <cstdint>

namespace float_sine {

namespace wide {
namespace {

constexpr std::int32_t kWordValues[kRepeatedWordCount] = {
    static_cast<std::int32_t>(detail::kTinyBits), static_cast<std::int32_t>(detail::kFastLimitBits),
    0x7fffffff};

} // namespace

alignas(32) constinit const simd::RepeatedRows<std::int32_t, 8, kRepeatedWordCount> kRepeatedWords =
    simd::Repeat<8>(kWordValues);

__m256 PatchLanes8(__m256 v, __m256 x, unsigned lanes) noexcept
{
    __m128 low = simd::Low(v);
    __m128 high = simd::High(v);
    if ((lanes & 0xfu) != 0)
        low = detail::PatchLanes(low, simd::Low(x), static_cast<int>(lanes & 0xfu));
    if ((lanes >> 4) != 0)
        high = detail::PatchLanes(high, simd::High(x), static_cast<int>(lanes >> 4));
    return simd::Join(low, high);
}

} // namespace wide

__m128 Sine4Wide(__m128 x) noexcept
{
    return wide::Sine4(x);
}

void Sine8Wide(const float* x, float* y) noexcept
{
    const __m256 v = _mm256_loadu_ps(x);
    __m256 sine;
    wide::Sine8<1>(&v, &sine);
    _mm256_storeu_ps(y, sine);
}

} // namespace float_sine
