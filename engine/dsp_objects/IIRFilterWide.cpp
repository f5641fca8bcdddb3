// The filter's group steps with AVX2: built for AVX2 (engine/CMakeLists.txt)
// and entered only where the processor has it.

#include "IIRFilterGroupSteps.h"
#include "engine/core/SinglePrecisionSineCosineWide.h"

namespace DSP_OBJECTS {
namespace {

// The four-lane form handed to IIRFilterGroupSteps as Form. The shared steps try SineCosineFast
// first and, where it returns non-zero, run the group's coefficients again with SineCosine. Being
// in an unnamed namespace, the type gives this file its own instantiation of the steps.
struct Avx2Lanes {
    [[gnu::always_inline]] static void SineCosine(__m128 x, __m128& sine, __m128& cosine) noexcept
    {
        float_sine::wide::SineCosine4(x, sine, cosine);
    }
    // A non-zero result means sine and cosine are not finished for the group. Prepare then returns
    // before it stores the last angle, sine and cosine, so the second attempt starts from
    // unchanged state.
    [[gnu::always_inline]] static int SineCosineFast(__m128 x, __m128& sine,
                                                     __m128& cosine) noexcept
    {
        return float_sine::wide::SineCosine4Fast(x, sine, cosine);
    }
    [[gnu::always_inline]] static __m128 MinusOneMinus(__m128 v) noexcept
    {
        // The four floats widen exactly into one register of doubles, and the difference returns
        // to float at the end: 0.5 gives -1.5.
        return _mm256_cvtpd_ps(_mm256_sub_pd(_mm256_set1_pd(-1.0), _mm256_cvtps_pd(v)));
    }
};

// The lanes of two groups whose records follow one another, as
// GroupLanes gives one group's.
struct Avx2PairLanes {
    using V = __m256;
    static constexpr int kGroups = 2;

    [[gnu::always_inline]] static V Join(__m128 low, __m128 high) noexcept
    {
        // The cast leaves the upper half undefined until the insert fills it. Lanes 0 to 3 are the
        // first group's, lanes 4 to 7 the second's.
        return _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
    }
    [[gnu::always_inline]] static V Port(const StepGroup* g, int port) noexcept
    {
        // Both groups' ports are read before either group has a result, so the second group must
        // not depend on an output of the first.
        return Join(EvaluateGroupPort(g[0].ports[port]), EvaluateGroupPort(g[1].ports[port]));
    }
    [[gnu::always_inline]] static V Row(const StepGroup* g, int row) noexcept
    {
        return Join(_mm_load_ps(g[0].state[row]), _mm_load_ps(g[1].state[row]));
    }
    [[gnu::always_inline]] static void SetRow(StepGroup* g, int row, V v) noexcept
    {
        _mm_store_ps(g[0].state[row], _mm256_castps256_ps128(v));
        _mm_store_ps(g[1].state[row], _mm256_extractf128_ps(v, 1));
    }
    [[gnu::always_inline]] static V Constant(FilterConstant c) noexcept
    {
        return _mm256_broadcast_ps(reinterpret_cast<const __m128*>(kFilterLanes[c]));
    }
    [[gnu::always_inline]] static V Zero() noexcept { return _mm256_setzero_ps(); }
    [[gnu::always_inline]] static V Mul(V a, V b) noexcept { return _mm256_mul_ps(a, b); }
    [[gnu::always_inline]] static V Div(V a, V b) noexcept { return _mm256_div_ps(a, b); }
    [[gnu::always_inline]] static V Add(V a, V b) noexcept { return _mm256_add_ps(a, b); }
    [[gnu::always_inline]] static V Sub(V a, V b) noexcept { return _mm256_sub_ps(a, b); }
    [[gnu::always_inline]] static V Min(V a, V b) noexcept { return _mm256_min_ps(a, b); }
    // For a value that is not a number the instruction returns its second operand, so the order
    // matters: with the limit passed as b, such a value becomes the limit.
    [[gnu::always_inline]] static V Max(V a, V b) noexcept { return _mm256_max_ps(a, b); }
    [[gnu::always_inline]] static bool Equal(V a, V b) noexcept
    {
        // Compares bits, not values: +0 and -0 differ, while a NaN equals the same NaN. All 32
        // mask bits set read as -1, so one differing lane gives false.
        return _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_castps_si256(a),
                                                       _mm256_castps_si256(b)))
               == -1;
    }
    [[gnu::always_inline]] static void SineCosine(V x, V& sine, V& cosine) noexcept
    {
        __m128 sl, cl, sh, ch;
        float_sine::wide::SineCosine4(_mm256_castps256_ps128(x), sl, cl);
        float_sine::wide::SineCosine4(_mm256_extractf128_ps(x, 1), sh, ch);
        sine = Join(sl, sh);
        cosine = Join(cl, ch);
    }
    [[gnu::always_inline]] static int SineCosineFast(V x, V& sine, V& cosine) noexcept
    {
        __m128 sl, cl, sh, ch;
        const int low = float_sine::wide::SineCosine4Fast(_mm256_castps256_ps128(x), sl, cl);
        const int high = float_sine::wide::SineCosine4Fast(_mm256_extractf128_ps(x, 1), sh, ch);
        sine = Join(sl, sh);
        cosine = Join(cl, ch);
        // The two lane masks share the same bits: lane 1 of either half gives 2. The result tells
        // that some lane needs the slow path, not which group it is in.
        return low | high;
    }
    [[gnu::always_inline]] static V MinusOneMinus(V v) noexcept
    {
        return Join(Avx2Lanes::MinusOneMinus(_mm256_castps256_ps128(v)),
                    Avx2Lanes::MinusOneMinus(_mm256_extractf128_ps(v, 1)));
    }
    // Needs a 32-byte aligned address, unlike SetRow, which stores each half with 16-byte
    // alignment.
    [[gnu::always_inline]] static void Store(float* to, V v) noexcept { _mm256_store_ps(to, v); }
};

using Avx2Steps = IIRFilterGroupSteps<Avx2Lanes>;

} // namespace

void IIRFilter::LowPassGroupsAvx2(StepGroup* groups, int count) noexcept
{
    Avx2Steps::RunGroups<Avx2Steps::Type::kLowPass>(groups, count);
}

// The count must be at least 1, as RunChains prepares groups[0] before it looks at the count. With
// 3 groups the order is: prepare 0, prepare 1, recur 0, prepare 2, recur 1, recur 2.
void IIRFilter::LowPassChainsAvx2(StepGroup* groups, int count) noexcept
{
    Avx2Steps::RunChains<Avx2Steps::Type::kLowPass>(groups, count);
}

// FREQ and Q enter the coefficients as the ports give them; only the low-pass limits them first.
void IIRFilter::HighPassGroupsAvx2(StepGroup* groups, int count) noexcept
{
    Avx2Steps::RunGroups<Avx2Steps::Type::kHighPass>(groups, count);
}

void IIRFilter::HighPassChainsAvx2(StepGroup* groups, int count) noexcept
{
    Avx2Steps::RunChains<Avx2Steps::Type::kHighPass>(groups, count);
}

void IIRFilter::BandPassGroupsAvx2(StepGroup* groups, int count) noexcept
{
    Avx2Steps::RunGroups<Avx2Steps::Type::kBandPass>(groups, count);
}

// With no x1 term, the row for x1 b1 is neither written nor read here.
void IIRFilter::BandPassChainsAvx2(StepGroup* groups, int count) noexcept
{
    Avx2Steps::RunChains<Avx2Steps::Type::kBandPass>(groups, count);
}

} // namespace DSP_OBJECTS
