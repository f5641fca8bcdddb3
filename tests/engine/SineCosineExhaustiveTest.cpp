// Every float from 0 to the fast path's limit against the floats nearest to
// its true sine and cosine, in the scalar and the four-lane forms (also the
// AVX2 one where the processor has it), those within pi/4 with and without
// the reduction, and the negative arguments as their mirror; a long test,
// the range split across the machine's threads. Also counts where libm's
// sincosf, which the filters used before, differs.

#include "engine/core/SinglePrecisionSineCosine.h"
#include "engine/simd/ProcessorFeatures.h"
#include "support/FloatSweep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

struct Tally {
    std::uint64_t wrongSine = 0;
    std::uint64_t wrongCosine = 0;
    std::uint64_t laneMismatches = 0;
    std::uint64_t asymmetric = 0;
    std::uint64_t libmDiffers = 0;
    std::uint64_t libmDiffersToPi = 0;
    std::uint32_t libmWorstUlps = 0;
    FirstWrong firstWrong;

    void Add(const Tally& t)
    {
        wrongSine += t.wrongSine;
        wrongCosine += t.wrongCosine;
        laneMismatches += t.laneMismatches;
        asymmetric += t.asymmetric;
        libmDiffers += t.libmDiffers;
        libmDiffersToPi += t.libmDiffersToPi;
        libmWorstUlps = std::max(libmWorstUlps, t.libmWorstUlps);
        firstWrong.Add(t.firstWrong);
    }
};

// The filters' arguments for frequencies up to half the sampling rate.
const std::uint32_t kPiBits = Bits(3.14159274f);
// Four arguments within pi/4 take the polynomials of x itself; beside an
// argument above it they take the reduction by pi/2.
const std::uint32_t kQuarterPiBits = Bits(0.785398126f);
constexpr float kAboveQuarter = 1.0f;

// The four lanes of the SSE2 form on x, and of the AVX2 form where the
// processor has it (else the SSE2 form's again).
struct Lanes {
    alignas(16) float sine[4];
    alignas(16) float cosine[4];
};

using Form = void (*)(__m128, __m128&, __m128&) noexcept;

void Narrow(__m128 x, __m128& sine, __m128& cosine) noexcept
{
    float_sine::SineCosine4(x, sine, cosine);
}

Lanes RunForm(Form form, __m128 x)
{
    Lanes l;
    __m128 s, c;
    form(x, s, c);
    _mm_store_ps(l.sine, s);
    _mm_store_ps(l.cosine, c);
    return l;
}

Lanes NarrowLanes(__m128 x)
{
    return RunForm(Narrow, x);
}

Lanes WideLanes(__m128 x)
{
    return RunForm(simd::kHasAvx2 ? float_sine::SineCosine4Wide : Narrow, x);
}

void CheckBlock(std::uint32_t first, std::uint32_t end, Tally& t)
{
    for (std::uint32_t b = first; b < end; b += 4) {
        alignas(16) float x[4];
        for (std::uint32_t i = 0; i < 4; ++i)
            x[i] = FromBits(std::min(b + i, end - 1));
        const __m128 v = _mm_load_ps(x);
        const Lanes lanes = NarrowLanes(v);
        const Lanes wide = WideLanes(v);
        const Lanes mirrored = NarrowLanes(_mm_xor_ps(v, _mm_set1_ps(-0.0f)));
        // Lanes 0 and 1, then 2 and 3, beside arguments above pi/4.
        Lanes reduced[2][2] = {{lanes, lanes}, {wide, wide}};
        if (b + 3 <= kQuarterPiBits) {
            const __m128 low = _mm_setr_ps(x[0], x[1], kAboveQuarter, kAboveQuarter);
            const __m128 high = _mm_setr_ps(kAboveQuarter, kAboveQuarter, x[2], x[3]);
            reduced[0][0] = NarrowLanes(low);
            reduced[0][1] = NarrowLanes(high);
            reduced[1][0] = WideLanes(low);
            reduced[1][1] = WideLanes(high);
        }
        for (std::uint32_t i = 0; i < 4 && b + i < end; ++i) {
            float s, c;
            float_sine::SineCosine(x[i], s, c);
            bool same = Bits(lanes.sine[i]) == Bits(s) && Bits(lanes.cosine[i]) == Bits(c)
                        && Bits(wide.sine[i]) == Bits(s) && Bits(wide.cosine[i]) == Bits(c);
            for (const Lanes(&form)[2] : reduced)
                same = same && Bits(form[i / 2].sine[i]) == Bits(s)
                       && Bits(form[i / 2].cosine[i]) == Bits(c);
            if (!same)
                ++t.laneMismatches;
            float ms, mc;
            float_sine::SineCosine(-x[i], ms, mc);
            if (Bits(ms) != Bits(-s) || Bits(mc) != Bits(c) || Bits(mirrored.sine[i]) != Bits(-s)
                || Bits(mirrored.cosine[i]) != Bits(c))
                ++t.asymmetric;
            const float sine = Nearest(
                x[i], [](double a) { return std::sin(a); }, [](__float128 a) { return sinq(a); });
            const float cosine = Nearest(
                x[i], [](double a) { return std::cos(a); }, [](__float128 a) { return cosq(a); });
            const bool wrongSine = Bits(s) != Bits(sine);
            const bool wrongCosine = Bits(c) != Bits(cosine);
            t.wrongSine += wrongSine;
            t.wrongCosine += wrongCosine;
            if (wrongSine || wrongCosine)
                t.firstWrong.Note(b + i);
            float libmSine, libmCosine;
            ::sincosf(x[i], &libmSine, &libmCosine);
            if (Bits(libmSine) != Bits(sine) || Bits(libmCosine) != Bits(cosine)) {
                ++t.libmDiffers;
                t.libmDiffersToPi += b + i <= kPiBits;
                t.libmWorstUlps = std::max({t.libmWorstUlps, UlpDistance(libmSine, sine),
                                            UlpDistance(libmCosine, cosine)});
            }
        }
    }
}

TEST(SinglePrecisionSineCosineExhaustive, EveryFloatUpToTheFastLimit)
{
    const std::uint32_t endBits = Bits(float_sine::kFastLimit) + 1;
    Tally total;
    for (const Tally& t : SweepFloats<Tally>(endBits, CheckBlock))
        total.Add(t);

    EXPECT_EQ(total.wrongSine, 0u);
    EXPECT_EQ(total.wrongCosine, 0u);
    total.firstWrong.Report();
    EXPECT_EQ(total.laneMismatches, 0u);
    EXPECT_EQ(total.asymmetric, 0u);
    // libm is faithful: where it differs, by one float.
    EXPECT_LE(total.libmWorstUlps, 1u);
    std::printf("floats checked: %u; libm sincosf differs from the nearest floats at %llu "
                "arguments (%llu in [0, pi]), by at most %u ulp\n",
                endBits, static_cast<unsigned long long>(total.libmDiffers),
                static_cast<unsigned long long>(total.libmDiffersToPi), total.libmWorstUlps);
}

// Tiny arguments, those beyond the fast path, infinities and NaN, alone and
// beside ordinary arguments in the lanes, and both sides of the scalar
// form's grid limit: every form alike.
TEST(SinglePrecisionSineCosineExhaustive, ArgumentsOutsideTheSeries)
{
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float rows[][4] = {
        {65536.0078f, 1.0e6f, -3.0e7f, 1.0e38f},
        {std::numeric_limits<float>::max(), -1.0e20f, 0.0f, -0.0f},
        {std::numeric_limits<float>::denorm_min(), 1.0e-30f, -2.4e-4f, 1.5707964f},
        {kInf, 0.5f, -kInf, kNaN},
        // The scalar form's grid path ends at the last float below pi.
        {3.14159250f, 3.14159274f, -3.14159250f, -3.14159274f},
    };
    for (const auto& row : rows) {
        const __m128 v = _mm_loadu_ps(row);
        const Lanes lanes = NarrowLanes(v);
        const Lanes wide = WideLanes(v);
        for (int i = 0; i < 4; ++i) {
            const float x = row[i];
            SCOPED_TRACE(x);
            float s, c;
            float_sine::SineCosine(x, s, c);
            if (std::isfinite(x)) {
                EXPECT_EQ(Bits(s), Bits(static_cast<float>(sinq(static_cast<__float128>(x)))));
                EXPECT_EQ(Bits(c), Bits(static_cast<float>(cosq(static_cast<__float128>(x)))));
                for (const Lanes& l : {lanes, wide}) {
                    EXPECT_EQ(Bits(l.sine[i]), Bits(s));
                    EXPECT_EQ(Bits(l.cosine[i]), Bits(c));
                }
            } else {
                for (const float value :
                     {s, c, lanes.sine[i], lanes.cosine[i], wide.sine[i], wide.cosine[i]})
                    EXPECT_TRUE(std::isnan(value));
            }
        }
    }
    // Without AVX2 the wide lanes are the SSE2 form's again, here and in the
    // sweep: said as a skip, after the checks of the SSE2 form.
    if (!simd::kHasAvx2)
        GTEST_SKIP() << "this processor lacks the AVX2 form: only the SSE2 form was checked";
}

} // namespace
