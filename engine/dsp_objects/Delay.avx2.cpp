// The delay's linear taps eight at a time, two groups of four side by side
// (DelayTapLanes.h), with their double-precision interpolation four lanes
// to one AVX2 register and the line read by gathers.

#include "Delay.h"
#include "DelayTapLanes.h"
#include "engine/simd/Lanes256.h"

#include <immintrin.h>

namespace DSP_OBJECTS {
namespace {

// The neighbour reads of eight taps: for each half of four, the taps'
// early values in the low half of a register and their late ones in the
// high half.
struct EightTapReads {
    struct Pairs {
        simd::F32x8 low;
        simd::F32x8 high;
    };

    // Four taps' neighbours sorted from the 64-bit pairs (early, late) of
    // each tap in order.
    [[gnu::always_inline]] static simd::F32x8 Sorted(__m256i pairs) noexcept
    {
        return _mm256_permutevar8x32_ps(_mm256_castsi256_ps(pairs),
                                        _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
    }

    [[gnu::always_inline]] static Pairs Gather(const float* l, simd::I32x8 i) noexcept
    {
        // Each tap's two neighbours as one 64-bit element.
        const auto* const pairs = reinterpret_cast<const long long*>(l);
        return {Sorted(_mm256_i32gather_epi64(pairs, _mm256_castsi256_si128(i), 4)),
                Sorted(_mm256_i32gather_epi64(pairs, _mm256_extracti128_si256(i, 1), 4))};
    }

    [[gnu::always_inline]] static Pairs FromArrays(const float* early, const float* late) noexcept
    {
        return {simd::Join(simd::F32x4::Load(early), simd::F32x4::Load(late)),
                simd::Join(simd::F32x4::Load(early + 4), simd::F32x4::Load(late + 4))};
    }

    // Four taps at a time in double, from their sorted neighbours.
    [[gnu::always_inline]] static simd::F32x4 Interpolated(simd::F32x8 sorted,
                                                           simd::F32x4 a) noexcept
    {
        const simd::F64x4 ad = simd::Widen(a);
        return simd::Narrow(simd::WidenLow(sorted) * (simd::F64x4(1.0) - ad)
                            + simd::WidenHigh(sorted) * ad);
    }
    [[gnu::always_inline]] static simd::F32x8 Interpolated(Pairs p, simd::F32x8 a) noexcept
    {
        return simd::Join(Interpolated(p.low, simd::Low(a)), Interpolated(p.high, simd::High(a)));
    }
};

} // namespace

float Delay::LinearTapPairsWide(float s) noexcept
{
    const delay_taps::TapLanes<simd::F32x8> lanes(*this);
    const LinearTapGroup* const groups = linearGroups.get();
    int k = constTapEnd;
    for (int g = 0; g + 2 <= linearGroupCount; g += 2, k += 2 * StepGroup::kLanes) {
        const simd::F32x8 time = simd::Join(EvaluateGroupPort(groups[g].time),
                                            EvaluateGroupPort(groups[g + 1].time));
        const simd::F32x8 feedback = simd::Join(EvaluateGroupPort(groups[g].feedback),
                                                EvaluateGroupPort(groups[g + 1].feedback));
        s = delay_taps::LinearTaps<simd::F32x8, EightTapReads>(*this, lanes, time, feedback, k, s);
    }
    return s;
}

} // namespace DSP_OBJECTS
