// The AVX2 forms of the sine, on four lanes and on eight, and the AVX-512
// form on eight give the SSE2 form's bits: a sweep through the fast path's
// range dense enough to meet arguments whose sine lies near a midpoint
// (the slow path), lanes that mix the tiny, the ordinary and the
// out-of-range, and the values that are not numbers. (The exhaustive test
// checks every form against the reference everywhere.)

#include "engine/core/SinglePrecisionSine.h"
#include "engine/simd/ProcessorFeatures.h"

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

bool Same(const float (&a)[8], const float (&b)[8])
{
    for (int i = 0; i < 8; ++i) {
        const bool bothNaN = std::isnan(a[i]) && std::isnan(b[i]);
        if (!bothNaN && Bits(a[i]) != Bits(b[i]))
            return false;
    }
    return true;
}

enum class Form { kAvx2, kAvx512 };

struct FormCase {
    Form form;
    const char* name;
};

const FormCase kFormCases[] = {{Form::kAvx2, "Avx2"}, {Form::kAvx512, "Avx512"}};

// The form's lanes on eight arguments (the AVX2 form's on four lanes and on
// eight); true where they match the SSE2 form's.
bool SameLanes(const float (&x)[8], Form form)
{
    alignas(32) float narrow[8];
    alignas(32) float other[8];
    for (int half = 0; half < 8; half += 4)
        _mm_store_ps(narrow + half, float_sine::Sine4(_mm_loadu_ps(x + half)));
    if (form == Form::kAvx512) {
        float_sine::Sine8Avx512(x, other);
        return Same(narrow, other);
    }
    for (int half = 0; half < 8; half += 4)
        _mm_store_ps(other + half, float_sine::Sine4Wide(_mm_loadu_ps(x + half)));
    bool same = Same(narrow, other);
    float_sine::Sine8Wide(x, other);
    return Same(narrow, other) && same;
}

class WideSine : public testing::TestWithParam<FormCase> { };

TEST_P(WideSine, SameBitsAsTheSse2Form)
{
    const Form form = GetParam().form;
    if (!(form == Form::kAvx2 ? simd::kHasAvx2 : simd::kHasAvx512))
        GTEST_SKIP() << "this processor lacks the " << GetParam().name << " form";
    const std::uint32_t end = Bits(float_sine::kFastLimit) + 1;
    std::uint64_t mismatches = 0;
    // About three million arguments, signs alternating by lane.
    for (std::uint32_t b = 0; b < end; b += 8 * 97) {
        float x[8];
        for (std::uint32_t i = 0; i < 8; ++i)
            x[i] = FromBits(b + 97 * i < end ? b + 97 * i : end - 1) * (i % 2 == 0 ? 1.0f : -1.0f);
        mismatches += !SameLanes(x, form);
    }
    EXPECT_EQ(mismatches, 0u);

    constexpr float kInf = std::numeric_limits<float>::infinity();
    const float mixed[][8] = {
        {0.0f, -0.0f, 1.0e-30f, std::numeric_limits<float>::denorm_min(), 1.0e-4f, 65536.0f,
         65536.0078f, -1.0e20f},
        {kInf, -kInf, std::numeric_limits<float>::quiet_NaN(), 3.14159274f,
         std::numeric_limits<float>::max(), 1.5707964f, -6.2831855f, 0.5f},
        {1.0e-4f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 1.0e30f},
    };
    for (const auto& row : mixed) {
        SCOPED_TRACE(testing::Message()
                     << row[0] << ' ' << row[1] << ' ' << row[2] << ' ' << row[3] << ' ' << row[4]
                     << ' ' << row[5] << ' ' << row[6] << ' ' << row[7]);
        EXPECT_TRUE(SameLanes(row, form));
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, WideSine, testing::ValuesIn(kFormCases),
                         [](const testing::TestParamInfo<FormCase>& info) {
                             return info.param.name;
                         });

} // namespace
