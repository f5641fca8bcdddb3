#pragma once
// The IIR filter's group and chain steps over a four-lane sine-and-cosine
// form: built with SSE2 in IIRFilter.cpp and with AVX2 in IIRFilterWide.cpp,
// the same operations in the same order, so the same bits. Every member is
// instantiated on the file's own form, so neither file's copy can stand in
// for the other's.

#include "IIRFilter.h"

#include <emmintrin.h>

namespace DSP_OBJECTS {

[[gnu::always_inline]] inline __m128 Lanes(FilterConstant constant) noexcept
{
    return _mm_load_ps(kFilterLanes[constant]);
}

// `Form::SineCosine(x, sine, cosine)` gives sin and cos of four floats,
// `Form::SineCosineFast` the same where no lane needs the slow path (it
// returns those that do), and `Form::MinusOneMinus(v)` -1 - v in double
// precision, rounded to float.
template <typename Form>
struct IIRFilterGroupSteps {
    enum class Type { kLowPass, kHighPass, kBandPass };

    // IIRFilter::Prepare's values, lane by lane.
    struct Shape {
        __m128 sn, cs, alpha, r;
    };

    // The coefficients of x, x2, y2, x1 and y1, each times r as the bodies
    // take them (the band-pass has no x1 term).
    struct Recursion {
        __m128 b0, b2, a2, b1, a1;
    };

    // The group step (four filters side by side) or the chain step (INPUT
    // read and the recursion run lane by lane, in order) of one type.
    template <Type kType, bool kChain>
    [[gnu::always_inline]] static void Run(StepGroup& group) noexcept
    {
        Recursion c;
        if (!Coefficients<kType, false>(group, c)) [[unlikely]] {
            RunWithSlowLanes<kType, kChain>(group);
            return;
        }
        Finish<kType, kChain>(group, c);
    }

    // A run of group steps, one after another.
    template <Type kType>
    static void RunGroups(StepGroup* groups, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
            Run<kType, false>(groups[i]);
    }

private:
    // Run where a lane's sine and cosine take the slow path: out of line, so
    // that the common path needs no frame for the call.
    template <Type kType, bool kChain>
    [[gnu::noinline]] static void RunWithSlowLanes(StepGroup& group) noexcept
    {
        Recursion c;
        Coefficients<kType, true>(group, c);
        Finish<kType, kChain>(group, c);
    }

    template <Type kType, bool kChain>
    [[gnu::always_inline]] static void Finish(StepGroup& group, const Recursion& c) noexcept
    {
        constexpr bool kX1Term = kType != Type::kBandPass;
        if constexpr (kChain)
            InOrder<kX1Term>(group, c);
        else
            SideBySide<kX1Term>(group, c);
    }

    // IIRFilter::Limit lane by lane: the maximum takes the lower limit
    // where v is not a number, and where v equals a limit both give the
    // same bits (neither limit is zero).
    [[gnu::always_inline]] static __m128 Limit(__m128 v, FilterConstant lo,
                                               FilterConstant hi) noexcept
    {
        return _mm_min_ps(_mm_max_ps(v, Lanes(lo)), Lanes(hi));
    }

    // IIRFilter::Prepare lane by lane; the four last angles are compared
    // at once, bit for bit.

    // False, with s unfinished, where a lane needs the slow path and
    // kSlowLanes does not take it.
    template <bool kSlowLanes>
    [[gnu::always_inline]] static bool Prepare(__m128 freqHz, __m128 q, StepGroup& g,
                                               Shape& s) noexcept
    {
        const __m128 w = _mm_mul_ps(freqHz, _mm_load_ps(g.state[IIRFilter::kAngularFactorRow]));
        const __m128i same = _mm_cmpeq_epi32(
            _mm_castps_si128(w),
            _mm_load_si128(reinterpret_cast<const __m128i*>(g.state[IIRFilter::kLastAngleRow])));
        if (_mm_movemask_epi8(same) == 0xFFFF) {
            s.sn = _mm_load_ps(g.state[IIRFilter::kLastSineRow]);
            s.cs = _mm_load_ps(g.state[IIRFilter::kLastCosineRow]);
        } else {
            if constexpr (kSlowLanes)
                Form::SineCosine(w, s.sn, s.cs);
            else if (Form::SineCosineFast(w, s.sn, s.cs) != 0)
                return false;
            _mm_store_ps(g.state[IIRFilter::kLastAngleRow], w);
            _mm_store_ps(g.state[IIRFilter::kLastSineRow], s.sn);
            _mm_store_ps(g.state[IIRFilter::kLastCosineRow], s.cs);
        }
        s.alpha = _mm_mul_ps(_mm_div_ps(s.sn, q), Lanes(kTwoLanes));
        s.r = _mm_div_ps(Lanes(kOneLanes), _mm_add_ps(Lanes(kOneLanes), s.alpha));
        return true;
    }

    template <Type kType, bool kSlowLanes>
    [[gnu::always_inline]] static bool Coefficients(StepGroup& g, Recursion& c) noexcept
    {
        __m128 freqHz = EvaluateGroupPort(g.ports[1]);
        __m128 q = EvaluateGroupPort(g.ports[2]);
        if constexpr (kType == Type::kLowPass) {
            freqHz = Limit(freqHz, kTwentyLanes, kTwentyThousandLanes);
            q = Limit(q, kHundredthLanes, kHundredLanes);
        }
        Shape s;
        if (!Prepare<kSlowLanes>(freqHz, q, g, s))
            return false;
        const __m128 a1 = _mm_mul_ps(s.cs, Lanes(kMinusTwoLanes));
        const __m128 a2 = _mm_sub_ps(Lanes(kOneLanes), s.alpha);
        c.a2 = _mm_mul_ps(a2, s.r);
        c.a1 = _mm_mul_ps(a1, s.r);
        if constexpr (kType == Type::kBandPass) {
            c.b0 = _mm_mul_ps(s.alpha, s.r);
            c.b2 = _mm_mul_ps(_mm_sub_ps(_mm_setzero_ps(), s.alpha), s.r);
            c.b1 = _mm_setzero_ps();
            return true;
        }
        __m128 b1;
        __m128 b0;
        if constexpr (kType == Type::kLowPass) {
            b1 = _mm_sub_ps(Lanes(kOneLanes), s.cs);
            b0 = _mm_mul_ps(Lanes(kHalfLanes), b1);
        } else {
            b1 = Form::MinusOneMinus(s.cs);
            b0 = _mm_mul_ps(Lanes(kMinusHalfLanes), b1);
        }
        c.b0 = _mm_mul_ps(b0, s.r);
        c.b2 = c.b0;
        c.b1 = _mm_mul_ps(b1, s.r);
        return true;
    }

    // x b0 + x2 b2 - y2 a2 + x1 b1 - y1 a1, left to right, in four lanes;
    // then IIRFilter::Store lane by lane.
    template <bool kX1Term>
    [[gnu::always_inline]] static void SideBySide(StepGroup& g, const Recursion& c) noexcept
    {
        const __m128 x = EvaluateGroupPort(g.ports[0]);
        const __m128 y1 = _mm_load_ps(g.state[IIRFilter::kY1Row]);
        const __m128 x1 = _mm_load_ps(g.state[IIRFilter::kX1Row]);
        __m128 y = _mm_add_ps(_mm_mul_ps(x, c.b0),
                              _mm_mul_ps(_mm_load_ps(g.state[IIRFilter::kX2Row]), c.b2));
        y = _mm_sub_ps(y, _mm_mul_ps(_mm_load_ps(g.state[IIRFilter::kY2Row]), c.a2));
        if constexpr (kX1Term)
            y = _mm_add_ps(y, _mm_mul_ps(x1, c.b1));
        y = _mm_sub_ps(y, _mm_mul_ps(y1, c.a1));
        _mm_store_ps(g.state[IIRFilter::kY2Row], y1);
        _mm_store_ps(g.state[IIRFilter::kY1Row], y);
        _mm_store_ps(g.state[IIRFilter::kX2Row], x1);
        _mm_store_ps(g.state[IIRFilter::kX1Row], x);
        ScatterOutputs(g, y);
    }

    // The same recursion lane by lane: each lane reads INPUT after the
    // lanes before it have written their outputs, as one by one.
    template <bool kX1Term>
    [[gnu::always_inline]] static void InOrder(StepGroup& g, const Recursion& c) noexcept
    {
        alignas(16) float b0[4], b2[4], a2[4], b1[4], a1[4];
        _mm_store_ps(b0, c.b0);
        _mm_store_ps(b2, c.b2);
        _mm_store_ps(a2, c.a2);
        _mm_store_ps(b1, c.b1);
        _mm_store_ps(a1, c.a1);
        float(&y1)[4] = g.state[IIRFilter::kY1Row];
        float(&y2)[4] = g.state[IIRFilter::kY2Row];
        float(&x1)[4] = g.state[IIRFilter::kX1Row];
        float(&x2)[4] = g.state[IIRFilter::kX2Row];
        for (int k = 0; k < StepGroup::kLanes; ++k) {
            const PortTerm* t = g.ports[0].first[k];
            const float x = EvaluatePort(t);
            float y = x * b0[k] + x2[k] * b2[k] - y2[k] * a2[k];
            if constexpr (kX1Term)
                y = y + x1[k] * b1[k];
            y = y - y1[k] * a1[k];
            y2[k] = y1[k];
            y1[k] = y;
            x2[k] = x1[k];
            x1[k] = x;
            *g.outputs[k] = y;
        }
    }
};

} // namespace DSP_OBJECTS
