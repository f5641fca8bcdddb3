#pragma once
// The sine oscillators' group steps for a run of groups (StepGroup::run) in
// one call, written once for the AVX2 and AVX-512 files: pairs of groups as
// eight lanes, several pairs side by side, then a last pair and a last
// group alone. The eight lanes' doubles fill two AVX2 registers or one
// AVX-512 one. Every lane's operations are SineGroup's, in its order, so
// the bits are the same. Always inlined, so no copy built for one
// instruction set can stand in for another file's.

#if !defined(__AVX2__) || !defined(__FMA__)
#error "OscillatorPairs.h is for files built with AVX2 and FMA"
#endif

#include "Oscillator.h"
#include "OscillatorLanes.h"
#include "engine/core/SinglePrecisionSineWide.h"
#ifdef __AVX512F__
#include "engine/core/SinglePrecisionSineAvx512.h"
#endif

#include <immintrin.h>

namespace DSP_OBJECTS::oscillator_pairs {

// SineGroup's double-precision steps, lane by lane: the width 1 - 0.01 PW
// and the angle 2 pi p (the same double as 2p times pi, 2p being exact).
template <typename D>
[[gnu::always_inline]] inline D WidthOf(D pw) noexcept
{
    return D(1.0) - D(0.01) * pw;
}
template <typename D>
[[gnu::always_inline]] inline D AngleOf(D phase) noexcept
{
    return phase * D(2.0 * Oscillator::kPi);
}

[[gnu::always_inline]] inline __m256 Widths(__m256 pw) noexcept
{
    return simd::InDoubles([](auto d) { return WidthOf(d); }, pw);
}
[[gnu::always_inline]] inline __m256 Angles(__m256 phase) noexcept
{
    return simd::InDoubles([](auto d) { return AngleOf(d); }, phase);
}
// The angle over the width.
[[gnu::always_inline]] inline __m256 Squeezed(__m256 phase, __m256 w) noexcept
{
    return simd::InDoubles([](auto p, auto d) { return AngleOf(p) / d; }, phase, w);
}

template <int n>
[[gnu::always_inline]] inline void Sines(const __m256* x, __m256* sine) noexcept
{
#ifdef __AVX512F__
    float_sine::avx512::Sine8<n>(x, sine);
#else
    float_sine::wide::Sine8<n>(x, sine);
#endif
}

using simd::High;
using simd::Join;
using simd::Low;

// A port's four lanes, tested first for a constant: oscillators of fixed
// pitch and shape are common, and the test costs less than the switch.
[[gnu::always_inline]] inline __m128 PortLanes(const GroupPort& port) noexcept
{
    if (port.kind == GroupPort::Kind::kConstant) [[likely]]
        return _mm_load_ps(port.base);
    if (port.kind == GroupPort::Kind::kGeneral)
        return Oscillator::GeneralPortLanes(port);
    return EvaluateGroupPort(port);
}

[[gnu::always_inline]] inline __m256 Rows(const StepGroup& a, const StepGroup& b, int row) noexcept
{
    return Join(_mm_load_ps(a.state[row]), _mm_load_ps(b.state[row]));
}

// AdvanceGroup's phases of two groups as eight lanes. Without a click
// edge, the usual case, no phase can reset and the sync masks are not
// read. A phase in [0, 4) after the advance, the usual case too, needs
// neither the remainder nor the second 4 (not even -0, which the sign
// test sends the long way), so both wait behind one branch.
[[gnu::always_inline]] inline __m256 AdvancePair(StepGroup& a, StepGroup& b,
                                                 std::uint32_t clickEdges) noexcept
{
    const __m256 pitch = Join(PortLanes(a.ports[0]), PortLanes(b.ports[0]));
    __m256 phase = Rows(a, b, Oscillator::kPhaseRow);
    if (clickEdges != 0) [[unlikely]] {
        const __m256i masks = _mm256_setr_m128i(
            _mm_load_si128(reinterpret_cast<const __m128i*>(a.masks)),
            _mm_load_si128(reinterpret_cast<const __m128i*>(b.masks)));
        const __m256i sync = _mm256_and_si256(masks,
                                              _mm256_set1_epi32(static_cast<int>(clickEdges)));
        phase = _mm256_and_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(sync, _mm256_setzero_si256())),
                              phase);
    }
    const __m256 four = _mm256_set1_ps(4.0f);
    __m256 p = _mm256_add_ps(phase, _mm256_mul_ps(pitch, Rows(a, b, Oscillator::kPeriodRow)));
    const int below = _mm256_movemask_ps(_mm256_cmp_ps(p, four, _CMP_LT_OQ));
    if (((below ^ 0xff) | _mm256_movemask_ps(p)) != 0) [[unlikely]] {
        const __m256 magnitude = _mm256_and_ps(p,
                                               _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff)));
        // Also the lanes that are not a number.
        const int far = _mm256_movemask_ps(_mm256_cmp_ps(magnitude, four, _CMP_LT_OS)) ^ 0xff;
        if (far != 0) {
            __m128 low = Low(p);
            __m128 high = High(p);
            if ((far & 0xf) != 0)
                low = Oscillator::ReducedLanes(low, far & 0xf);
            if ((far >> 4) != 0)
                high = Oscillator::ReducedLanes(high, far >> 4);
            p = Join(low, high);
        }
        p = _mm256_add_ps(p, four);
        p = _mm256_add_ps(p, _mm256_and_ps(_mm256_cmp_ps(p, four, _CMP_LT_OS), four));
    } else {
        p = _mm256_add_ps(p, four);
    }
    // p lies in [4, 8], where its whole part is exact.
    p = _mm256_sub_ps(p, _mm256_round_ps(p, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
    _mm_store_ps(a.state[Oscillator::kPhaseRow], Low(p));
    _mm_store_ps(b.state[Oscillator::kPhaseRow], High(p));
    return p;
}

// The widths of two groups' eight lanes: from their rows where both PW
// ports are constants (Oscillator::AdoptState), else from the ports.
[[gnu::always_inline]] inline __m256 PairWidths(const StepGroup& a, const StepGroup& b) noexcept
{
    if (a.ports[1].kind == GroupPort::Kind::kConstant
        && b.ports[1].kind == GroupPort::Kind::kConstant) [[likely]]
        return Rows(a, b, Oscillator::kWidthRow);
    return Widths(Join(PortLanes(a.ports[1]), PortLanes(b.ports[1])));
}

// n pairs of groups side by side, each step of all of them before the
// next, so that their chains of dependent operations overlap.
template <int n>
[[gnu::always_inline]] inline void SinePairs(StepGroup* groups, std::uint32_t clickEdges) noexcept
{
    const __m256 one = _mm256_set1_ps(1.0f);
    __m256 phase[n];
    __m256 w[n];
    __m256 shaped[n];
    int anyShaped = 0;
#pragma GCC unroll 8
    for (int i = 0; i < n; ++i) {
        phase[i] = AdvancePair(groups[2 * i], groups[2 * i + 1], clickEdges);
        w[i] = PairWidths(groups[2 * i], groups[2 * i + 1]);
        // Lanes whose width is not 1 (nor a NaN, which counts as 1).
        shaped[i] = _mm256_cmp_ps(w[i], one, _CMP_NEQ_OQ);
        anyShaped |= _mm256_movemask_ps(shaped[i]);
    }
    __m256 angle[n];
#pragma GCC unroll 8
    for (int i = 0; i < n; ++i)
        angle[i] = Angles(phase[i]);
    // The usual case, every width 1, needs no division.
    if (anyShaped != 0) [[unlikely]] {
#pragma GCC unroll 8
        for (int i = 0; i < n; ++i)
            angle[i] = _mm256_blendv_ps(angle[i], Squeezed(phase[i], w[i]), shaped[i]);
    }
    __m256 sine[n];
    Sines<n>(angle, sine);
    if (anyShaped != 0) [[unlikely]] {
#pragma GCC unroll 8
        for (int i = 0; i < n; ++i) {
            const __m256 resting = _mm256_and_ps(shaped[i],
                                                 _mm256_cmp_ps(phase[i], w[i], _CMP_GT_OS));
            sine[i] = _mm256_andnot_ps(resting, sine[i]);
        }
    }
#pragma GCC unroll 8
    for (int i = 0; i < n; ++i) {
        ScatterOutputs(groups[2 * i], Low(sine[i]));
        ScatterOutputs(groups[2 * i + 1], High(sine[i]));
    }
}

// One group alone, as SineGroup runs it, in the AVX2 form.
[[gnu::always_inline]] inline void SineGroupAlone(StepGroup& group,
                                                  std::uint32_t clickEdges) noexcept
{
    const __m128 one = _mm_set1_ps(1.0f);
    const oscillator_lanes::Advanced a = oscillator_lanes::AdvanceGroup(group, clickEdges);
    const __m128 w = simd::Narrow(WidthOf(simd::Widen(a.pw)));
    const __m128 shaped = _mm_cmp_ps(w, one, _CMP_NEQ_OQ);
    const simd::F64x4 angle = AngleOf(simd::Widen(a.phase));
    if (_mm_movemask_ps(shaped) == 0) {
        ScatterOutputs(group, float_sine::wide::Sine4(simd::Narrow(angle)));
        return;
    }
    const __m128 squeezed = simd::Narrow(angle / simd::Widen(w));
    const __m128 sine = float_sine::wide::Sine4(
        _mm_blendv_ps(simd::Narrow(angle), squeezed, shaped));
    const __m128 resting = _mm_and_ps(shaped, _mm_cmpgt_ps(a.phase, w));
    ScatterOutputs(group, _mm_andnot_ps(resting, sine));
}

// A run of `count` groups, n pairs at a time.
template <int n>
[[gnu::always_inline]] inline void SineRun(StepGroup* groups, int count,
                                           std::uint32_t clickEdges) noexcept
{
    int g = 0;
    for (; g + 2 * n <= count; g += 2 * n)
        SinePairs<n>(groups + g, clickEdges);
    for (; g + 2 <= count; g += 2)
        SinePairs<1>(groups + g, clickEdges);
    if (g < count)
        SineGroupAlone(groups[g], clickEdges);
}

} // namespace DSP_OBJECTS::oscillator_pairs
