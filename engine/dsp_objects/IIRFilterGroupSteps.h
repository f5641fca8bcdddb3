#pragma once
// The IIR filter's group and chain steps over a four-lane sine-and-cosine
// form: built with SSE2 in IIRFilter.cpp and with AVX2 in IIRFilterWide.cpp,
// the same operations in the same order, so the same bits. Every member is
// instantiated on the file's own form, so neither file's copy can stand in
// for the other's.

#include "IIRFilter.h"

#include <emmintrin.h>

#include <bit>
#include <cstdint>

namespace DSP_OBJECTS {

[[gnu::always_inline]] inline __m128 Lanes(FilterConstant constant) noexcept
{
    return _mm_load_ps(kFilterLanes[constant]);
}

// The lanes of one group, for the arithmetic that IIRFilterGroupSteps
// writes once for any number of lanes. A lanes type gives: V, the vector
// of its lanes, and kGroups, the groups it spans (four lanes each);
// Port(groups, p) and Row(groups, row), a port's values and a state row of
// its groups, and SetRow; Constant(c) from kFilterLanes; Mul, Div, Add,
// Sub, Min and Max; Equal(a, b), whether all lanes have the same bits;
// SineCosine, SineCosineFast and MinusOneMinus as `Form` gives them; and
// Store(to, v), to kGroups * 4 aligned floats.
template <typename Form>
struct GroupLanes {
    using V = __m128;
    static constexpr int kGroups = 1;

    [[gnu::always_inline]] static V Port(const StepGroup* g, int port) noexcept
    {
        return EvaluateGroupPort(g->ports[port]);
    }
    [[gnu::always_inline]] static V Row(const StepGroup* g, int row) noexcept
    {
        return _mm_load_ps(g->state[row]);
    }
    [[gnu::always_inline]] static void SetRow(StepGroup* g, int row, V v) noexcept
    {
        _mm_store_ps(g->state[row], v);
    }
    [[gnu::always_inline]] static V Constant(FilterConstant c) noexcept { return Lanes(c); }
    [[gnu::always_inline]] static V Zero() noexcept { return _mm_setzero_ps(); }
    [[gnu::always_inline]] static V Mul(V a, V b) noexcept { return _mm_mul_ps(a, b); }
    [[gnu::always_inline]] static V Div(V a, V b) noexcept { return _mm_div_ps(a, b); }
    [[gnu::always_inline]] static V Add(V a, V b) noexcept { return _mm_add_ps(a, b); }
    [[gnu::always_inline]] static V Sub(V a, V b) noexcept { return _mm_sub_ps(a, b); }
    [[gnu::always_inline]] static V Min(V a, V b) noexcept { return _mm_min_ps(a, b); }
    [[gnu::always_inline]] static V Max(V a, V b) noexcept { return _mm_max_ps(a, b); }
    [[gnu::always_inline]] static bool Equal(V a, V b) noexcept
    {
        return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_castps_si128(a), _mm_castps_si128(b)))
               == 0xFFFF;
    }
    [[gnu::always_inline]] static void SineCosine(V x, V& sine, V& cosine) noexcept
    {
        Form::SineCosine(x, sine, cosine);
    }
    [[gnu::always_inline]] static int SineCosineFast(V x, V& sine, V& cosine) noexcept
    {
        return Form::SineCosineFast(x, sine, cosine);
    }
    [[gnu::always_inline]] static V MinusOneMinus(V v) noexcept { return Form::MinusOneMinus(v); }
    [[gnu::always_inline]] static void Store(float* to, V v) noexcept { _mm_store_ps(to, v); }
};

// `Form::SineCosine(x, sine, cosine)` gives sin and cos of four floats,
// `Form::SineCosineFast` the same where no lane needs the slow path (it
// returns those that do), and `Form::MinusOneMinus(v)` -1 - v in double
// precision, rounded to float. `ChainLanes` are the lanes in which a run of
// chain steps takes its coefficients: one group's, or more.
template <typename Form, typename ChainLanes = GroupLanes<Form>>
struct IIRFilterGroupSteps {
    enum class Type { kLowPass, kHighPass, kBandPass };

    // The group step of one type: four filters side by side.
    template <Type kType>
    [[gnu::always_inline]] static void Run(StepGroup& group) noexcept
    {
        Recursion<Quad> c;
        if (!Coefficients<Quad, kType, false>(&group, c)) [[unlikely]] {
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
    // output of the run: the coefficients of each block of groups (as many
    // as ChainLanes spans), and the products of their histories, are taken
    // while the block before it runs its recursions, which wait on one
    // another through INPUT; the processor overlaps the two. Each
    // recursion then adds the products in the bodies' order.
    template <Type kType>
    static void RunChains(StepGroup* groups, int count) noexcept
    {
        constexpr bool kX1Term = kType != Type::kBandPass;
        Terms even, odd;
        Carry carry;
        Ahead<Quad, kType>(groups, even);
        int i = 0;
        for (; i + 1 < count; i += 2) {
            Ahead<Quad, kType>(groups + i + 1, odd);
            Recur<kX1Term>(groups[i], even, 0, carry);
            if (i + 2 < count)
                Ahead<Quad, kType>(groups + i + 2, even);
            Recur<kX1Term>(groups[i + 1], odd, 0, carry);
        }
        if (i < count)
            Recur<kX1Term>(groups[i], even, 0, carry);
    }

private:
    using Quad = GroupLanes<Form>;

    // IIRFilter::Prepare's values, lane by lane.
    template <typename L>
    struct Shape {
        typename L::V sn, cs, alpha, r;
    };

    // The coefficients of x, x2, y2, x1 and y1, each times r as the bodies
    // take them (the band-pass has no x1 term).
    template <typename L>
    struct Recursion {
        typename L::V b0, b2, a2, b1, a1;
    };

    // Run where a lane's sine and cosine take the slow path: out of line, so
    // that the common path needs no frame for the call.
    template <Type kType>
    [[gnu::noinline]] static void RunWithSlowLanes(StepGroup& group) noexcept
    {
        Recursion<Quad> c;
        Coefficients<Quad, kType, true>(&group, c);
        SideBySide<kType != Type::kBandPass>(group, c);
    }

    // IIRFilter::Limit lane by lane: the maximum takes the lower limit
    // where v is not a number, and where v equals a limit both give the
    // same bits (neither limit is zero).
    template <typename L>
    [[gnu::always_inline]] static typename L::V Limit(typename L::V v, FilterConstant lo,
                                                      FilterConstant hi) noexcept
    {
        return L::Min(L::Max(v, L::Constant(lo)), L::Constant(hi));
    }

    // IIRFilter::Prepare lane by lane; the last angles are compared at
    // once, bit for bit.

    // False, with s unfinished, where a lane needs the slow path and
    // kSlowLanes does not take it.
    template <typename L, bool kSlowLanes>
    [[gnu::always_inline]] static bool Prepare(typename L::V freqHz, typename L::V q,
                                               StepGroup* g, Shape<L>& s) noexcept
    {
        const typename L::V w = L::Mul(freqHz, L::Row(g, IIRFilter::kAngularFactorRow));
        if (L::Equal(w, L::Row(g, IIRFilter::kLastAngleRow))) {
            s.sn = L::Row(g, IIRFilter::kLastSineRow);
            s.cs = L::Row(g, IIRFilter::kLastCosineRow);
        } else {
            if constexpr (kSlowLanes)
                L::SineCosine(w, s.sn, s.cs);
            else if (L::SineCosineFast(w, s.sn, s.cs) != 0)
                return false;
            L::SetRow(g, IIRFilter::kLastAngleRow, w);
            L::SetRow(g, IIRFilter::kLastSineRow, s.sn);
            L::SetRow(g, IIRFilter::kLastCosineRow, s.cs);
        }
        s.alpha = L::Mul(L::Div(s.sn, q), L::Constant(kTwoLanes));
        s.r = L::Div(L::Constant(kOneLanes), L::Add(L::Constant(kOneLanes), s.alpha));
        return true;
    }

    template <typename L, Type kType, bool kSlowLanes>
    [[gnu::always_inline]] static bool Coefficients(StepGroup* g, Recursion<L>& c) noexcept
    {
        using V = typename L::V;
        V freqHz = L::Port(g, 1);
        V q = L::Port(g, 2);
        if constexpr (kType == Type::kLowPass) {
            freqHz = Limit<L>(freqHz, kTwentyLanes, kTwentyThousandLanes);
            q = Limit<L>(q, kHundredthLanes, kHundredLanes);
        }
        Shape<L> s;
        if (!Prepare<L, kSlowLanes>(freqHz, q, g, s))
            return false;
        const V a1 = L::Mul(s.cs, L::Constant(kMinusTwoLanes));
        const V a2 = L::Sub(L::Constant(kOneLanes), s.alpha);
        c.a2 = L::Mul(a2, s.r);
        c.a1 = L::Mul(a1, s.r);
        if constexpr (kType == Type::kBandPass) {
            c.b0 = L::Mul(s.alpha, s.r);
            c.b2 = L::Mul(L::Sub(L::Zero(), s.alpha), s.r);
            c.b1 = L::Zero();
            return true;
        }
        V b1;
        V b0;
        if constexpr (kType == Type::kLowPass) {
            b1 = L::Sub(L::Constant(kOneLanes), s.cs);
            b0 = L::Mul(L::Constant(kHalfLanes), b1);
        } else {
            b1 = L::MinusOneMinus(s.cs);
            b0 = L::Mul(L::Constant(kMinusHalfLanes), b1);
        }
        c.b0 = L::Mul(b0, s.r);
        c.b2 = c.b0;
        c.b1 = L::Mul(b1, s.r);
        return true;
    }

    // x b0 + x2 b2 - y2 a2 + x1 b1 - y1 a1, left to right, in four lanes;
    // then IIRFilter::Store lane by lane.
    template <bool kX1Term>
    [[gnu::always_inline]] static void SideBySide(StepGroup& g, const Recursion<Quad>& c) noexcept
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
    // x2 b2, y2 a2, x1 b1, y1 a1 (each rounded, as in the bodies' sum), for
    // a block of up to eight lanes.
    enum TermRow : int { kB0, kX2B2, kY2A2, kX1B1, kY1A1, kTermRows };
    static constexpr int kTermLanes = 2 * StepGroup::kLanes;
    static_assert(ChainLanes::kGroups * StepGroup::kLanes <= kTermLanes);
    struct Terms {
        alignas(32) float rows[kTermRows][kTermLanes];
    };

    // The last output of a chain and its cell: an INPUT of one term on that
    // cell takes the value from here rather than from memory, where it
    // would wait for the store.
    struct Carry {
        float y = 0.0f;
        const float* cell = nullptr;
    };

    // The part of the chain steps of L's groups that reads no INPUT: FREQ
    // and Q, the coefficients, and the products of the histories, which
    // move on by one sample here (y2 := y1, x2 := x1); the recursion stores
    // y1 and x1. Into t's lanes from group `slot` on.
    template <typename L, Type kType>
    [[gnu::always_inline]] static void Ahead(StepGroup* g, Terms& t, int slot = 0) noexcept
    {
        Recursion<L> c;
        if (!Coefficients<L, kType, false>(g, c)) [[unlikely]] {
            AheadWithSlowLanes<L, kType>(g, t, slot);
            return;
        }
        Products<L, kType != Type::kBandPass>(g, c, t, slot);
    }

    template <typename L, Type kType>
    [[gnu::noinline]] static void AheadWithSlowLanes(StepGroup* g, Terms& t, int slot) noexcept
    {
        Recursion<L> c;
        Coefficients<L, kType, true>(g, c);
        Products<L, kType != Type::kBandPass>(g, c, t, slot);
    }

    template <typename L, bool kX1Term>
    [[gnu::always_inline]] static void Products(StepGroup* g, const Recursion<L>& c, Terms& t,
                                                int slot) noexcept
    {
        using V = typename L::V;
        const int lane = slot * StepGroup::kLanes;
        const V y1 = L::Row(g, IIRFilter::kY1Row);
        const V x1 = L::Row(g, IIRFilter::kX1Row);
        L::Store(t.rows[kB0] + lane, c.b0);
        L::Store(t.rows[kX2B2] + lane, L::Mul(L::Row(g, IIRFilter::kX2Row), c.b2));
        L::Store(t.rows[kY2A2] + lane, L::Mul(L::Row(g, IIRFilter::kY2Row), c.a2));
        if constexpr (kX1Term)
            L::Store(t.rows[kX1B1] + lane, L::Mul(x1, c.b1));
        L::Store(t.rows[kY1A1] + lane, L::Mul(y1, c.a1));
        L::SetRow(g, IIRFilter::kY2Row, y1);
        L::SetRow(g, IIRFilter::kX2Row, x1);
    }

    // The recursions of four chain steps in order, each lane reading INPUT
    // (`read(k)`) after the lanes before it have written their outputs;
    // their terms in t from group `slot` on.
    template <bool kX1Term, typename Read>
    [[gnu::always_inline]] static void RecurLanes(StepGroup& g, const Terms& t, int slot,
                                                  Carry& carry, const Read& read) noexcept
    {
        const int lane = slot * StepGroup::kLanes;
#pragma GCC unroll 4
        for (int k = 0; k < StepGroup::kLanes; ++k) {
            const float x = read(k);
            float y = x * t.rows[kB0][lane + k] + t.rows[kX2B2][lane + k]
                      - t.rows[kY2A2][lane + k];
            if constexpr (kX1Term)
                y = y + t.rows[kX1B1][lane + k];
            y = y - t.rows[kY1A1][lane + k];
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
    // from it without an operation on the way from one filter to the next.
    // The other forms are read out of line: inlined beside the linked one,
    // they would have the compiler load all twenty terms ahead of both,
    // more than the registers hold.
    template <bool kX1Term>
    [[gnu::always_inline]] static void Recur(StepGroup& g, const Terms& t, int slot,
                                             Carry& carry) noexcept
    {
        const GroupPort& p = g.ports[0];
        if (p.linked != kAllLanes) [[unlikely]] {
            carry = RecurOtherForms<kX1Term>(g, t, slot, carry);
            return;
        }
        RecurLanes<kX1Term>(g, t, slot, carry, [&p, &carry](int k) {
            const float y = carry.y;
            if ((std::bit_cast<std::uint32_t>(y) & kExponentBits) != 0) [[likely]]
                return y;
            return y * p.gain[k] + p.base[k];
        });
    }

    // A port of one term on the output before it takes the value from the
    // carry.
    template <bool kX1Term>
    [[gnu::noinline]] static Carry RecurOtherForms(StepGroup& g, const Terms& t, int slot,
                                                   Carry carry) noexcept
    {
        const GroupPort& p = g.ports[0];
        RecurLanes<kX1Term>(g, t, slot, carry, [&p, &carry](int k) {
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
    static constexpr std::uint32_t kExponentBits = 0x7f800000u;
};

} // namespace DSP_OBJECTS
