// Built with AVX-512 F and VL and FMA (engine/CMakeLists.txt) and entered
// only where the processor has them. It calls nothing inline from the
// headers but the templates, which no other file instantiates on
// eight-lane doubles, and the always-inlined helpers.

#include "SinglePrecisionSineAvx512.h"

#include <cstdint>

namespace float_sine {

namespace avx512 {
namespace {

// The midpoint rule's constants in the whole 64-bit lanes: the bias added
// to the high word, and the floor over a low word of all ones.
constexpr std::int64_t kNearTopBias64 = static_cast<std::int64_t>(
    static_cast<std::uint64_t>(static_cast<std::uint32_t>(detail::kNearTopBias)) << 32);
constexpr std::int64_t kNearTopFloor64 = static_cast<std::int64_t>(
    (static_cast<std::uint64_t>(static_cast<std::uint32_t>(detail::kNearTopFloor)) << 32)
    | 0xffffffffu);

constexpr std::int64_t kQuadValues[kRepeatedQuadCount] = {kNearTopBias64, kNearTopFloor64};

} // namespace

alignas(64) constinit const simd::RepeatedRows<std::int64_t, 8, kRepeatedQuadCount> kRepeatedQuads =
    simd::Repeat<8>(kQuadValues);

} // namespace avx512

void Sine8Avx512(const float* x, float* y) noexcept
{
    const __m256 v = _mm256_loadu_ps(x);
    __m256 sine;
    avx512::Sine8<1>(&v, &sine);
    _mm256_storeu_ps(y, sine);
}

} // namespace float_sine
