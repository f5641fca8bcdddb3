// Every float from 0 to the fast path's limit against the float nearest to
// its true sine, in the scalar form and every lane form the processor runs
// (SSE2 on four lanes; AVX2 on four and eight; AVX-512 on eight), and the
// negative arguments as their mirror; a long test, the range split across
// the machine's threads. The reference is the double-precision libm value,
// settled by quadruple precision where it lies too near a midpoint between
// floats to round safely. Also measures the scalar table's error in double
// precision against the window it treats as ambiguous, and counts where
// libm's own sinf, which the oscillator used before, differs.

#include "engine/core/FloatingPointGuard.h"
#include "engine/core/SinglePrecisionSine.h"
#include "engine/simd/ProcessorFeatures.h"
#include "support/FloatSweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <vector>

namespace {

struct Tally {
    std::uint64_t wrong = 0;
    std::uint64_t laneMismatches = 0;
    std::uint64_t asymmetric = 0;
    std::uint64_t libmDiffers = 0;
    std::uint64_t libmDiffersInCycle = 0;
    std::uint32_t libmWorstUlps = 0;
    // The scalar table's largest error, in units of its result's last place.
    double tableWorstUnits = 0.0;
    FirstWrong firstWrong;

    void Add(const Tally& t)
    {
        wrong += t.wrong;
        laneMismatches += t.laneMismatches;
        asymmetric += t.asymmetric;
        libmDiffers += t.libmDiffers;
        libmDiffersInCycle += t.libmDiffersInCycle;
        libmWorstUlps = std::max(libmWorstUlps, t.libmWorstUlps);
        tableWorstUnits = std::max(tableWorstUnits, t.tableWorstUnits);
        firstWrong.Add(t.firstWrong);
    }
};

// The largest argument of the oscillator: 2 pi, rounded to float.
const std::uint32_t kCycleEndBits = Bits(6.2831855f);

// |y - reference| in units of y's last place.
double UnitsApart(double y, double reference)
{
    int exponent;
    std::frexp(y, &exponent);
    return std::fabs(y - reference) / std::ldexp(1.0, exponent - 53);
}

// The lane forms the processor runs on eight arguments, each against the
// scalar form's results: false where one differs.
bool LaneFormsAgree(const float (&x)[8], const float (&scalar)[8])
{
    alignas(32) float y[8];
    bool agree = true;
    const auto check = [&] {
        for (int i = 0; i < 8; ++i)
            agree = agree && Bits(y[i]) == Bits(scalar[i]);
    };
    for (int half = 0; half < 8; half += 4)
        _mm_store_ps(y + half, float_sine::Sine4(_mm_load_ps(x + half)));
    check();
    if (simd::kHasAvx2) {
        for (int half = 0; half < 8; half += 4)
            _mm_store_ps(y + half, float_sine::Sine4Wide(_mm_load_ps(x + half)));
        check();
        float_sine::Sine8Wide(x, y);
        check();
    }
    if (simd::kHasAvx512) {
        float_sine::Sine8Avx512(x, y);
        check();
    }
    return agree;
}

void CheckBlock(std::uint32_t first, std::uint32_t end, Tally& t)
{
    for (std::uint32_t b = first; b < end; b += 8) {
        alignas(32) float x[8];
        alignas(32) float scalar[8];
        alignas(32) float negated[8];
        alignas(32) float mirrored[8];
        for (std::uint32_t i = 0; i < 8; ++i) {
            x[i] = FromBits(std::min(b + i, end - 1));
            scalar[i] = float_sine::Sine(x[i]);
            negated[i] = -x[i];
            mirrored[i] = -scalar[i];
        }
        // The mirrored arguments, by lanes, give the mirrored sines.
        t.laneMismatches += !LaneFormsAgree(x, scalar);
        t.asymmetric += !LaneFormsAgree(negated, mirrored);
        for (std::uint32_t i = 0; i < 8 && b + i < end; ++i) {
            const float v = x[i];
            const float s = scalar[i];
            if (Bits(float_sine::Sine(-v)) != Bits(-s))
                ++t.asymmetric;
            const double reference = std::sin(static_cast<double>(v));
            const float expected = Nearest(
                v, [reference](double) { return reference; }, [](__float128 a) { return sinq(a); });
            if (b + i >= float_sine::detail::kTinyBits
                && b + i <= float_sine::detail::kTableLimitBits)
                t.tableWorstUnits = std::max(
                    t.tableWorstUnits,
                    UnitsApart(float_sine::detail::SineFromTable(static_cast<double>(v)),
                               reference));
            if (Bits(s) != Bits(expected)) {
                ++t.wrong;
                t.firstWrong.Note(b + i);
            }
            const float libm = ::sinf(v);
            if (Bits(libm) != Bits(expected)) {
                ++t.libmDiffers;
                t.libmDiffersInCycle += b + i <= kCycleEndBits;
                t.libmWorstUlps = std::max(t.libmWorstUlps, UlpDistance(libm, expected));
            }
        }
    }
}

TEST(SinglePrecisionSineExhaustive, EveryFloatUpToTheFastLimit)
{
    const std::uint32_t endBits = Bits(float_sine::kFastLimit) + 1;
    Tally total;
    for (const Tally& t : SweepFloats<Tally>(endBits, CheckBlock))
        total.Add(t);

    EXPECT_EQ(total.wrong, 0u);
    total.firstWrong.Report();
    EXPECT_EQ(total.laneMismatches, 0u);
    EXPECT_EQ(total.asymmetric, 0u);
    // libm is faithful: where it differs, by one float.
    EXPECT_LE(total.libmWorstUlps, 1u);
    // The window's soundness rests on the table's error bound; the libm
    // reference is within a unit of the true sine.
    EXPECT_LT(total.tableWorstUnits + 1.0, float_sine::detail::kTableErrorUnits);
    std::printf("floats checked: %u; libm sinf differs from the nearest float at %llu arguments "
                "(%llu in [0, 2 pi]), by at most %u ulp; the scalar table's error is at most "
                "%.0f units of its last place (window %u)\n",
                endBits, static_cast<unsigned long long>(total.libmDiffers),
                static_cast<unsigned long long>(total.libmDiffersInCycle), total.libmWorstUlps,
                total.tableWorstUnits, float_sine::detail::kTableAmbiguity);
}

enum class LaneForm { kSse2, kAvx2, kAvx512 };

struct LaneFormCase {
    LaneForm form;
    const char* name;
};

const LaneFormCase kLaneForms[] = {
    {LaneForm::kSse2, "Sse2"}, {LaneForm::kAvx2, "Avx2"}, {LaneForm::kAvx512, "Avx512"}};

// x's sine from one lane form, x in every lane: the AVX2 form on four
// lanes and on eight.
std::vector<float> LaneForms(float x, LaneForm form)
{
    alignas(32) float v[8];
    alignas(32) float y[8];
    std::fill(std::begin(v), std::end(v), x);
    switch (form) {
    case LaneForm::kSse2:
        return {_mm_cvtss_f32(float_sine::Sine4(_mm_set1_ps(x)))};
    case LaneForm::kAvx2:
        float_sine::Sine8Wide(v, y);
        return {_mm_cvtss_f32(float_sine::Sine4Wide(_mm_set1_ps(x))), y[7]};
    default:
        float_sine::Sine8Avx512(v, y);
        return {y[7]};
    }
}

// Each lane form a case of its own; a form the processor lacks, which the
// sweep above leaves out too, is reported as skipped.
class SineLaneForms : public testing::TestWithParam<LaneFormCase> {
protected:
    void SetUp() override
    {
        const LaneForm form = GetParam().form;
        if ((form == LaneForm::kAvx2 && !simd::kHasAvx2)
            || (form == LaneForm::kAvx512 && !simd::kHasAvx512))
            GTEST_SKIP() << "this processor lacks the " << GetParam().name
                         << " form: neither this test nor the sweep checks it";
    }
};

// Tiny arguments, those beyond the fast path, infinities and NaN: the same
// in every form.
TEST_P(SineLaneForms, ArgumentsOutsideTheSeries)
{
    const float cases[] = {65536.0078f,
                           1.0e6f,
                           -3.0e7f,
                           1.0e38f,
                           std::numeric_limits<float>::max(),
                           -1.0e20f,
                           0.0f,
                           -0.0f,
                           std::numeric_limits<float>::denorm_min(),
                           1.0e-30f};
    for (const float x : cases) {
        SCOPED_TRACE(x);
        const float s = float_sine::Sine(x);
        EXPECT_EQ(Bits(s), Bits(static_cast<float>(sinq(static_cast<__float128>(x)))));
        for (const float lanes : LaneForms(x, GetParam().form))
            EXPECT_EQ(Bits(lanes), Bits(s));
    }
    for (const float x :
         {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
          std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_TRUE(std::isnan(float_sine::Sine(x)));
        for (const float lanes : LaneForms(x, GetParam().form))
            EXPECT_TRUE(std::isnan(lanes));
    }
}

// The engine runs with denormals flushed to zero and read as zero: no
// form may then give other bits than without, and a denormal argument is
// still its own sine, as the lane forms give it.
TEST_P(SineLaneForms, FlushedDenormalsChangeNoResult)
{
    const float cases[] = {std::numeric_limits<float>::denorm_min(),
                           -std::numeric_limits<float>::denorm_min(),
                           1.0e-40f,
                           std::numeric_limits<float>::min(),
                           0x1p-12f,
                           0x1.fffffep-13f,
                           0.0245437f,
                           3.14159274f,
                           6.2831855f,
                           8.0f,
                           8.0000005f,
                           -0.5f};
    for (const float x : cases) {
        SCOPED_TRACE(x);
        const float plain = float_sine::Sine(x);
        const FloatingPointGuard flushed;
        EXPECT_EQ(Bits(float_sine::Sine(x)), Bits(plain));
        for (const float lanes : LaneForms(x, GetParam().form))
            EXPECT_EQ(Bits(lanes), Bits(plain));
    }
    EXPECT_EQ(Bits(float_sine::Sine(1.0e-40f)), Bits(1.0e-40f));
}

INSTANTIATE_TEST_SUITE_P(Forms, SineLaneForms, testing::ValuesIn(kLaneForms),
                         [](const testing::TestParamInfo<LaneFormCase>& info) {
                             return info.param.name;
                         });

} // namespace
