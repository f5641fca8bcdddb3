#pragma once
// The IIR filter's group and chain steps over a four-lane sine-and-cosine
// form: built with SSE2 in IIRFilter.cpp and with AVX2 in IIRFilter.avx2.cpp,
// the same operations in the same order, so the same bits. Every member is
// instantiated on the file's own form, so neither file's copy can stand in
// for the other's.

#include "IIRFilter.h"

// The widest lane types of the file's instruction set: InDoubles takes
// four floats through one register of doubles with AVX2.
#ifdef __AVX2__
#include "engine/simd/Lanes256.h"
#else
#include "engine/simd/Lanes128.h"
#endif

#include <emmintrin.h>

namespace DSP_OBJECTS {

[[gnu::always_inline]] inline __m128 Lanes(FilterConstant constant) noexcept
{
    return _mm_load_ps(kFilterLanes[constant].data());
}

// `Form::SineCosine(x, sine, cosine)` gives sin and cos of four floats,
// and `Form::SineCosineFast` the same where no lane needs the slow path (it
// returns those that do).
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

    // The group step of one type: four filters side by side.
    template <Type kType>
    [[gnu::always_inline]] static void Run(StepGroup& group) noexcept
    {
        Recursion c;
        if (!Coefficients<kType, false>(group, c)) [[unlikely]] {
            RunWithSlowLanes<kType>(group);
            return;
        }
        SideBySide<kType != Type::kBandPass>(group, c);
    }

    // A run of group steps, one after another.
    template <Type kType>
    static void RunGroups(StepGroup* groups, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
            Run<kType>(groups[i]);
    }

    // A run of chain steps (StepGroup::run), whose FREQ and Q read no
    // output of the run: the coefficients of each group, and the products
    // of its histories, are taken while the group before it runs its
    // recursions, which wait on one another through INPUT; the processor
    // overlaps the two. Each recursion then adds the products in the
    // bodies' order.
    template <Type kType>
    static void RunChains(StepGroup* groups, int count) noexcept
    {
        constexpr bool kX1Term = kType != Type::kBandPass;
        Terms even, odd;
        Carry carry;
        Ahead<kType>(groups[0], even);
        int i = 0;
        for (; i + 1 < count; i += 2) {
            Ahead<kType>(groups[i + 1], odd);
            Recur<kX1Term>(groups[i], even, carry);
            if (i + 2 < count)
                Ahead<kType>(groups[i + 2], even);
            Recur<kX1Term>(groups[i + 1], odd, carry);
        }
        if (i < count)
            Recur<kX1Term>(groups[i], even, carry);
    }

    // The runs of every type, as IIRFilter::GroupKernels holds them.
    static constexpr IIRFilter::GroupKernels Kernels() noexcept
    {
        return {
            {RunGroups<Type::kLowPass>, RunGroups<Type::kHighPass>, RunGroups<Type::kBandPass>},
            {RunChains<Type::kLowPass>, RunChains<Type::kHighPass>, RunChains<Type::kBandPass>}};
    }

private:
    // Run where a lane's sine and cosine take the slow path: out of line, so
    // that the common path needs no frame for the call.
    template <Type kType>
    [[gnu::noinline]] static void RunWithSlowLanes(StepGroup& group) noexcept
    {
        Recursion c;
        Coefficients<kType, true>(group, c);
        SideBySide<kType != Type::kBandPass>(group, c);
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

    // FREQ or Q, whose forms are most often a base alone or one signal
    // moving all four: those are tried first.
    [[gnu::always_inline]] static __m128 SettingPort(const GroupPort& p) noexcept
    {
        if (p.kind == GroupPort::Kind::kConstant)
            return _mm_load_ps(p.base);
        if (p.kind == GroupPort::Kind::kOneTermShared)
            return group_detail::OneTerm(p, _mm_set1_ps(*p.source[0]));
        return EvaluateGroupPort(p);
    }

    template <Type kType, bool kSlowLanes>
    [[gnu::always_inline]] static bool Coefficients(StepGroup& g, Recursion& c) noexcept
    {
        __m128 freqHz = SettingPort(g.ports[1]);
        __m128 q = SettingPort(g.ports[2]);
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
            // -1 - cos in double precision.
            b1 = simd::InDoubles([](auto c) { return decltype(c)(-1.0) - c; }, simd::F32x4(s.cs));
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

    // What a chain step's recursion takes from its coefficients and
    // histories, lane by lane: the coefficient of x, and the four products
    // x2 b2, y2 a2, x1 b1, y1 a1 (each rounded, as in the bodies' sum).
    enum TermRow : int { kB0, kX2B2, kY2A2, kX1B1, kY1A1, kTermRows };
    struct Terms {
        alignas(16) float rows[kTermRows][StepGroup::kLanes];
    };

    // The last output of a chain and its cell: an INPUT of one term on that
    // cell takes the value from here rather than from memory, where it
    // would wait for the store.
    struct Carry {
        float y = 0.0f;
        const float* cell = nullptr;
    };

    // The part of four chain steps that reads no INPUT: FREQ and Q, the
    // coefficients, and the products of the histories, which move on by one
    // sample here (y2 := y1, x2 := x1); the recursion stores y1 and x1.
    template <Type kType>
    [[gnu::always_inline]] static void Ahead(StepGroup& g, Terms& t) noexcept
    {
        Recursion c;
        if (!Coefficients<kType, false>(g, c)) [[unlikely]] {
            AheadWithSlowLanes<kType>(g, t);
            return;
        }
        Products<kType != Type::kBandPass>(g, c, t);
    }

    template <Type kType>
    [[gnu::noinline]] static void AheadWithSlowLanes(StepGroup& g, Terms& t) noexcept
    {
        Recursion c;
        Coefficients<kType, true>(g, c);
        Products<kType != Type::kBandPass>(g, c, t);
    }

    template <bool kX1Term>
    [[gnu::always_inline]] static void Products(StepGroup& g, const Recursion& c, Terms& t) noexcept
    {
        const __m128 y1 = _mm_load_ps(g.state[IIRFilter::kY1Row]);
        const __m128 x1 = _mm_load_ps(g.state[IIRFilter::kX1Row]);
        _mm_store_ps(t.rows[kB0], c.b0);
        _mm_store_ps(t.rows[kX2B2], _mm_mul_ps(_mm_load_ps(g.state[IIRFilter::kX2Row]), c.b2));
        _mm_store_ps(t.rows[kY2A2], _mm_mul_ps(_mm_load_ps(g.state[IIRFilter::kY2Row]), c.a2));
        if constexpr (kX1Term)
            _mm_store_ps(t.rows[kX1B1], _mm_mul_ps(x1, c.b1));
        _mm_store_ps(t.rows[kY1A1], _mm_mul_ps(y1, c.a1));
        _mm_store_ps(g.state[IIRFilter::kY2Row], y1);
        _mm_store_ps(g.state[IIRFilter::kX2Row], x1);
    }

    // Lane k's recursion from its INPUT x: x b0 + x2 b2 - y2 a2 + x1 b1 -
    // y1 a1, left to right, as the bodies sum it.
    template <bool kX1Term>
    [[gnu::always_inline]] static float Chain(const Terms& t, int k, float x) noexcept
    {
        float y = x * t.rows[kB0][k] + t.rows[kX2B2][k] - t.rows[kY2A2][k];
        if constexpr (kX1Term)
            y = y + t.rows[kX1B1][k];
        return y - t.rows[kY1A1][k];
    }

    // The recursions of four chain steps in order, each lane reading INPUT
    // (`read(k)`) after the lanes before it have written their outputs.
    template <bool kX1Term, typename Read>
    [[gnu::always_inline]] static void RecurLanes(StepGroup& g, const Terms& t, Carry& carry,
                                                  const Read& read) noexcept
    {
#pragma GCC unroll 4
        for (int k = 0; k < StepGroup::kLanes; ++k) {
            const float x = read(k);
            const float y = Chain<kX1Term>(t, k, x);
            g.state[IIRFilter::kY1Row][k] = y;
            g.state[IIRFilter::kX1Row][k] = x;
            *g.outputs[k] = y;
            carry.y = y;
            carry.cell = g.outputs[k];
        }
    }

    // INPUT as EvaluatePort gives it. Where each lane's port is linked to
    // the output before it (GroupPort::linked), that output is in the
    // carry, and times 1 plus +0 it is itself unless it is a zero or
    // subnormal (a result, it is never a signalling NaN): INPUT is taken
    // from it without an operation on the way from one filter to the next,
    // the four inputs are checked at once, and the group is run again the
    // long way where one is a zero or subnormal, before anything is stored.
    // The other forms are read out of line: inlined beside the linked one,
    // they would have the compiler load all twenty terms ahead of both,
    // more than the registers hold.
    template <bool kX1Term>
    [[gnu::always_inline]] static void Recur(StepGroup& g, const Terms& t, Carry& carry) noexcept
    {
        if (g.ports[0].linked != kAllLanes) [[unlikely]] {
            carry = RecurOtherForms<kX1Term>(g, t, carry);
            return;
        }
        const float y0 = Chain<kX1Term>(t, 0, carry.y);
        const float y1 = Chain<kX1Term>(t, 1, y0);
        const float y2 = Chain<kX1Term>(t, 2, y1);
        const float y3 = Chain<kX1Term>(t, 3, y2);
        const __m128 y = _mm_setr_ps(y0, y1, y2, y3);
        // (carry, y0, y1, y2)
        const __m128 x = _mm_move_ss(_mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(y), 4)),
                                     _mm_set_ss(carry.y));
        const __m128i exponents = _mm_and_si128(_mm_castps_si128(x), _mm_set1_epi32(kExponentBits));
        if (_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(exponents, _mm_setzero_si128()))) != 0)
            [[unlikely]] {
            carry = RecurOtherForms<kX1Term>(g, t, carry);
            return;
        }
        _mm_store_ps(g.state[IIRFilter::kY1Row], y);
        _mm_store_ps(g.state[IIRFilter::kX1Row], x);
        ScatterOutputs(g, y);
        carry = {y3, g.outputs[StepGroup::kLanes - 1]};
    }

    // A port of one term on the output before it takes the value from the
    // carry, times its gain plus its base.
    template <bool kX1Term>
    [[gnu::noinline]] static Carry RecurOtherForms(StepGroup& g, const Terms& t,
                                                   Carry carry) noexcept
    {
        const GroupPort& p = g.ports[0];
        RecurLanes<kX1Term>(g, t, carry, [&p, &carry](int k) {
            switch (p.kind) {
            case GroupPort::Kind::kConstant:
                return p.base[k];
            case GroupPort::Kind::kGeneral: {
                const PortTerm* term = p.first[k];
                return EvaluatePort(term);
            }
            default: {
                const float* source = p.source[k];
                const float cell = source == carry.cell ? carry.y : *source;
                return cell * p.gain[k] + p.base[k];
            }
            }
        });
        return carry;
    }

    static constexpr int kAllLanes = (1 << StepGroup::kLanes) - 1;
    static constexpr int kExponentBits = 0x7f800000;
};

} // namespace DSP_OBJECTS
