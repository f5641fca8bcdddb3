// Every float from 0 to the fast path's limit against the float nearest to
// its true sine and cosine, in the scalar and the four-lane forms; a long
// test, the range split across the machine's threads. The reference is the
// double-precision libm value, settled by quadruple precision where it lies
// too near a midpoint between floats to round safely. Also counts where
// libm's own sinf and cosf differ, which the engine used before.

#include "engine/core/SinglePrecisionSine.h"

#include <gtest/gtest.h>
#include <quadmath.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

namespace {

float FromBits(std::uint32_t bits)
{
    float x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

std::uint32_t Bits(float x)
{
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// Distance in floats between two finite values of one sign.
std::uint32_t UlpDistance(float a, float b)
{
    const std::uint32_t x = Bits(a) & 0x7fffffffu;
    const std::uint32_t y = Bits(b) & 0x7fffffffu;
    return x > y ? x - y : y - x;
}

// The float nearest to f(x): the libm double rounds safely unless it lies
// within a few units of 2^-53 of a midpoint between floats.
template <typename Double, typename Quad>
float Nearest(float x, Double doubleFunction, Quad quadFunction)
{
    const double y = doubleFunction(static_cast<double>(x));
    std::uint64_t bits;
    std::memcpy(&bits, &y, sizeof bits);
    const std::int64_t low = static_cast<std::int64_t>(bits & 0x1fffffffu);
    if (std::llabs(low - (1 << 28)) > 16)
        return static_cast<float>(y);
    return static_cast<float>(quadFunction(static_cast<__float128>(x)));
}

struct Tally {
    std::uint64_t wrongSine = 0;
    std::uint64_t wrongCosine = 0;
    std::uint64_t laneMismatches = 0;
    std::uint64_t asymmetric = 0;
    std::uint64_t libmSineDiffers = 0;
    std::uint64_t libmSineDiffersInCycle = 0;
    std::uint64_t libmCosineDiffers = 0;
    std::uint32_t libmWorstUlps = 0;
    std::uint32_t firstWrong = 0;
    bool anyWrong = false;

    void Add(const Tally& t)
    {
        wrongSine += t.wrongSine;
        wrongCosine += t.wrongCosine;
        laneMismatches += t.laneMismatches;
        asymmetric += t.asymmetric;
        libmSineDiffers += t.libmSineDiffers;
        libmSineDiffersInCycle += t.libmSineDiffersInCycle;
        libmCosineDiffers += t.libmCosineDiffers;
        libmWorstUlps = std::max(libmWorstUlps, t.libmWorstUlps);
        if (t.anyWrong && (!anyWrong || t.firstWrong < firstWrong)) {
            firstWrong = t.firstWrong;
            anyWrong = true;
        }
    }
};

// The largest argument of the oscillator: 2 pi, rounded to float.
const std::uint32_t kCycleEndBits = Bits(6.2831855f);

void CheckBlock(std::uint32_t first, std::uint32_t end, Tally& t)
{
    for (std::uint32_t b = first; b < end; b += 4) {
        alignas(16) float x[4];
        alignas(16) float s4[4];
        alignas(16) float c4[4];
        alignas(16) float sOnly4[4];
        for (std::uint32_t i = 0; i < 4; ++i)
            x[i] = FromBits(std::min(b + i, end - 1));
        __m128 sv, cv;
        float_sine::SinCos4(_mm_load_ps(x), sv, cv);
        _mm_store_ps(s4, sv);
        _mm_store_ps(c4, cv);
        _mm_store_ps(sOnly4, float_sine::Sine4(_mm_load_ps(x)));
        for (std::uint32_t i = 0; i < 4 && b + i < end; ++i) {
            const float v = x[i];
            const float s = float_sine::Sine(v);
            float ss, cc;
            float_sine::SinCos(v, ss, cc);
            if (Bits(ss) != Bits(s) || Bits(s4[i]) != Bits(s) || Bits(sOnly4[i]) != Bits(s)
                || Bits(c4[i]) != Bits(cc))
                ++t.laneMismatches;
            float ns, nc;
            float_sine::SinCos(-v, ns, nc);
            if (Bits(ns) != Bits(-s) || Bits(nc) != Bits(cc)
                || Bits(float_sine::Sine(-v)) != Bits(-s))
                ++t.asymmetric;
            const float expectSine = Nearest(
                v, [](double a) { return std::sin(a); }, [](__float128 a) { return sinq(a); });
            const float expectCosine = Nearest(
                v, [](double a) { return std::cos(a); }, [](__float128 a) { return cosq(a); });
            const bool sineWrong = Bits(s) != Bits(expectSine);
            const bool cosineWrong = Bits(cc) != Bits(expectCosine);
            t.wrongSine += sineWrong;
            t.wrongCosine += cosineWrong;
            if ((sineWrong || cosineWrong) && !t.anyWrong) {
                t.anyWrong = true;
                t.firstWrong = b + i;
            }
            const float libmSine = ::sinf(v);
            const float libmCosine = ::cosf(v);
            if (Bits(libmSine) != Bits(expectSine)) {
                ++t.libmSineDiffers;
                t.libmSineDiffersInCycle += b + i <= kCycleEndBits;
                t.libmWorstUlps = std::max(t.libmWorstUlps, UlpDistance(libmSine, expectSine));
            }
            if (Bits(libmCosine) != Bits(expectCosine)) {
                ++t.libmCosineDiffers;
                t.libmWorstUlps = std::max(t.libmWorstUlps, UlpDistance(libmCosine, expectCosine));
            }
        }
    }
}

TEST(SinglePrecisionSineExhaustive, EveryFloatUpToTheFastLimit)
{
    const std::uint32_t endBits = Bits(float_sine::kFastLimit) + 1;
    constexpr std::uint32_t kChunk = 1u << 16;
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
    std::atomic<std::uint32_t> next{0};
    std::vector<Tally> tallies(threads);
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < threads; ++w)
        workers.emplace_back([&, w] {
            for (;;) {
                const std::uint32_t first = next.fetch_add(kChunk);
                if (first >= endBits)
                    return;
                CheckBlock(first, std::min(first + kChunk, endBits), tallies[w]);
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    Tally total;
    for (const Tally& t : tallies)
        total.Add(t);

    EXPECT_EQ(total.wrongSine, 0u);
    EXPECT_EQ(total.wrongCosine, 0u);
    if (total.anyWrong)
        ADD_FAILURE() << "first wrong argument " << FromBits(total.firstWrong) << " (bits 0x"
                      << std::hex << total.firstWrong << ")";
    EXPECT_EQ(total.laneMismatches, 0u);
    EXPECT_EQ(total.asymmetric, 0u);
    // libm is faithful: where it differs, by one float.
    EXPECT_LE(total.libmWorstUlps, 1u);
    std::printf("floats checked: %u; libm sinf differs from the nearest float at %llu arguments "
                "(%llu in [0, 2 pi]), cosf at %llu, by at most %u ulp\n",
                endBits, static_cast<unsigned long long>(total.libmSineDiffers),
                static_cast<unsigned long long>(total.libmSineDiffersInCycle),
                static_cast<unsigned long long>(total.libmCosineDiffers), total.libmWorstUlps);
}

// Tiny arguments, those beyond the fast path, infinities and NaN: the same
// in both forms.
TEST(SinglePrecisionSineExhaustive, ArgumentsOutsideTheSeries)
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
        float s, c;
        float_sine::SinCos(x, s, c);
        EXPECT_EQ(Bits(s), Bits(static_cast<float>(sinq(static_cast<__float128>(x)))));
        EXPECT_EQ(Bits(c), Bits(static_cast<float>(cosq(static_cast<__float128>(x)))));
        __m128 s4, c4;
        float_sine::SinCos4(_mm_set1_ps(x), s4, c4);
        EXPECT_EQ(Bits(_mm_cvtss_f32(s4)), Bits(s));
        EXPECT_EQ(Bits(_mm_cvtss_f32(c4)), Bits(c));
    }
    for (const float x :
         {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
          std::numeric_limits<float>::quiet_NaN()}) {
        float s, c;
        float_sine::SinCos(x, s, c);
        EXPECT_TRUE(std::isnan(s));
        EXPECT_TRUE(std::isnan(c));
        EXPECT_TRUE(std::isnan(_mm_cvtss_f32(float_sine::Sine4(_mm_set1_ps(x)))));
    }
}

} // namespace
