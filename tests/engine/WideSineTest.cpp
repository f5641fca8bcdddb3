// The AVX2 form of the four-lane sine gives the SSE2 form's bits: a sweep
// through the fast path's range dense enough to meet arguments whose sine
// lies near a midpoint (the slow path), lanes that mix the tiny, the
// ordinary and the out-of-range, and the values that are not numbers.
// (The exhaustive test checks both against the reference everywhere.)

#include "engine/core/SinglePrecisionSine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

std::uint32_t Bits(float x)
{
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

float FromBits(std::uint32_t bits)
{
    float x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// Lanes of both forms on four arguments; true where all match.
bool SameLanes(const float (&x)[4])
{
    alignas(16) float narrow[4];
    alignas(16) float wide[4];
    _mm_store_ps(narrow, float_sine::Sine4(_mm_loadu_ps(x)));
    _mm_store_ps(wide, float_sine::Sine4Wide(_mm_loadu_ps(x)));
    for (int i = 0; i < 4; ++i) {
        const bool bothNaN = std::isnan(narrow[i]) && std::isnan(wide[i]);
        if (!bothNaN && Bits(narrow[i]) != Bits(wide[i]))
            return false;
    }
    return true;
}

TEST(WideSine, SameBitsAsTheSse2Form)
{
    if (!float_sine::kWideLanes)
        GTEST_SKIP() << "no AVX2 on this processor";
    const std::uint32_t end = Bits(float_sine::kFastLimit) + 1;
    std::uint64_t mismatches = 0;
    // About three million arguments, signs alternating by lane.
    for (std::uint32_t b = 0; b < end; b += 4 * 97) {
        float x[4];
        for (std::uint32_t i = 0; i < 4; ++i)
            x[i] = FromBits(b + 97 * i < end ? b + 97 * i : end - 1) * (i % 2 == 0 ? 1.0f : -1.0f);
        mismatches += !SameLanes(x);
    }
    EXPECT_EQ(mismatches, 0u);

    constexpr float kInf = std::numeric_limits<float>::infinity();
    const float mixed[][4] = {
        {0.0f, -0.0f, 1.0e-30f, std::numeric_limits<float>::denorm_min()},
        {1.0e-4f, 65536.0f, 65536.0078f, -1.0e20f},
        {kInf, -kInf, std::numeric_limits<float>::quiet_NaN(), 3.14159274f},
        {std::numeric_limits<float>::max(), 1.5707964f, -6.2831855f, 0.5f},
    };
    for (const auto& row : mixed) {
        SCOPED_TRACE(testing::Message()
                     << row[0] << ' ' << row[1] << ' ' << row[2] << ' ' << row[3]);
        EXPECT_TRUE(SameLanes(row));
    }
}

} // namespace
