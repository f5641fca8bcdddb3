#pragma once
// The delay's grouped linear taps, one tap per lane of a float lane type F
// (simd::F32x4 in Delay.cpp, simd::F32x8 in Delay.avx2.cpp, built for AVX2
// and entered only where the processor has it). Every lane's operations
// are DoDSP's for its tap, in its order, and the feedback is added tap by
// tap in body order, so every width gives the same bits.
//
// Besides F's own operations, the kernel takes from its file a form R of
// the neighbour reads:
//   R::Pairs                          the values at i and i + 1 of every
//                                     lane's position i
//   R::Gather(line, i)                Pairs read at positions i, all of
//                                     them inside the line and its guard
//   R::FromArrays(early, late)        Pairs from kWidth values each
//   R::Interpolated(pairs, a)         e x (1 - a) + l x a in double,
//                                     rounded to float, lane by lane

#include "Delay.h"

namespace DSP_OBJECTS {
namespace delay_taps {

// What every group of taps reads in one sample, in the lanes of F.
template <typename F>
struct TapLanes {
    using I = decltype(Truncate(F()));

    explicit TapLanes(const Delay& d) noexcept
        : maxTime(d.maxTime), samplesPerMs(d.samplesPerMs),
          writeNext(static_cast<float>(d.writePos + 1)), length(static_cast<float>(d.lineLength)),
          readEnd(d.readEnd), line(d.line.get()), outputs(d.tapOutputs)
    {
    }

    F maxTime;
    F samplesPerMs;
    F writeNext;
    F length;
    I readEnd;
    const float* line;
    float* outputs;
};

// s plus each lane's term, in lane order, as AddFeedback adds them; a lane
// set in `silent` (its FEED_BACK is 0) adds nothing.
template <int kWidth>
[[gnu::always_inline]] inline float AddTerms(float s, const double* terms, int silent) noexcept
{
    if (silent == 0) [[likely]] {
#pragma GCC unroll 8
        for (int j = 0; j < kWidth; ++j)
            s = static_cast<float>(static_cast<double>(s) + terms[j]);
        return s;
    }
    for (int j = 0; j < kWidth; ++j)
        if (((silent >> j) & 1) == 0)
            s = static_cast<float>(static_cast<double>(s) + terms[j]);
    return s;
}

// s plus the feedback of the F::kWidth linear taps from tap k, whose ports
// read `time` and `feedback`: LinearTap's arithmetic lane by lane up to
// each tap's share of the feedback, which is added to s tap by tap.
template <typename F, typename R>
[[gnu::always_inline]] inline float LinearTaps(const Delay& d, const TapLanes<F>& lanes, F time,
                                               F feedback, int k, float s) noexcept
{
    using I = typename TapLanes<F>::I;
    constexpr int kWidth = F::kWidth;
    const F zero(0.0f);
    // Clamped as ClampTimeMs and ClampFeedbackPercent do: Max gives its
    // second operand where the first is not a number.
    const F t = Min(lanes.maxTime, Max(time, F(0.1f)));
    const F f = Min(F(99.9f), Max(feedback, F(-99.9f)));
    F pos = lanes.writeNext - t * lanes.samplesPerMs;
    pos = Select(NotGreaterEqual(pos, zero), pos + lanes.length, pos);
    const I i = Truncate(pos);
    const F a = pos - ToFloat(i);
    const I inside = (i > I(-1)) & (lanes.readEnd > i + I(1));
    typename R::Pairs pairs;
    if (MoveMask(inside) == (1 << kWidth) - 1) [[likely]] {
        pairs = R::Gather(lanes.line, i);
    } else {
        alignas(sizeof(F)) int index[kWidth];
        alignas(sizeof(F)) float early[kWidth];
        alignas(sizeof(F)) float late[kWidth];
        i.Store(index);
        for (int j = 0; j < kWidth; j += 4)
            d.ReadNeighbours(index + j, early + j, late + j);
        pairs = R::FromArrays(early, late);
    }
    const F output = R::Interpolated(pairs, a);
    output.StoreUnaligned(lanes.outputs + k);

    // AddFeedback's terms, product in single precision, scaling in double.
    const F product = output * f;
    const decltype(WidenLow(product)) hundredth(0.01);
    alignas(sizeof(F)) double terms[kWidth];
    (WidenLow(product) * hundredth).Store(terms);
    (WidenHigh(product) * hundredth).Store(terms + kWidth / 2);
    return AddTerms<kWidth>(s, terms, MoveMask(Equal(f, zero)));
}

} // namespace delay_taps
} // namespace DSP_OBJECTS
