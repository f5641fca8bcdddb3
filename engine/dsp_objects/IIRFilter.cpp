#include "IIRFilter.h"

#include <emmintrin.h>

#include <cmath>

namespace DSP_OBJECTS {
namespace {

inline __m128 Select(__m128 mask, __m128 a, __m128 b) noexcept
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

// IIRFilter::Limit lane by lane.
inline __m128 LimitLanes(__m128 v, float lo, float hi) noexcept
{
    const __m128 low = _mm_set1_ps(lo);
    const __m128 high = _mm_set1_ps(hi);
    const __m128 raised = Select(_mm_cmpge_ps(v, low), v, low);
    return Select(_mm_cmpgt_ps(raised, high), high, raised);
}

// The INPUT port and histories of four filters, side by side. Read after
// the sine-and-cosine calls (ports only read cells, which those leave
// alone), so that fewer values live across the calls.
struct Lanes {
    __m128 x, y1, y2, x1, x2;
};

[[gnu::always_inline]] inline Lanes Gather(const StepGroup& g) noexcept
{
    return {EvaluateGroupPort(g.ports[0]), _mm_load_ps(g.state[IIRFilter::kY1Row]),
            _mm_load_ps(g.state[IIRFilter::kY2Row]), _mm_load_ps(g.state[IIRFilter::kX1Row]),
            _mm_load_ps(g.state[IIRFilter::kX2Row])};
}

// IIRFilter::Store lane by lane.
inline void StoreLanes(StepGroup& g, const Lanes& l, __m128 y) noexcept
{
    _mm_store_ps(g.state[IIRFilter::kY2Row], l.y1);
    _mm_store_ps(g.state[IIRFilter::kY1Row], y);
    _mm_store_ps(g.state[IIRFilter::kX2Row], l.x1);
    _mm_store_ps(g.state[IIRFilter::kX1Row], l.x);
    ScatterOutputs(g, y);
}

// IIRFilter::Prepare lane by lane, with the same sine-and-cosine routine
// for each lane; the four last angles are compared at once, bit for bit.
struct LaneShape {
    __m128 sn, cs, alpha, r;
};

inline LaneShape PrepareLanes(__m128 freqHz, __m128 q, StepGroup& g) noexcept
{
    LaneShape s;
    float(&w)[4] = g.state[IIRFilter::kLastAngleRow];
    float(&sn)[4] = g.state[IIRFilter::kLastSineRow];
    float(&cs)[4] = g.state[IIRFilter::kLastCosineRow];
    const __m128 angles = _mm_mul_ps(freqHz, _mm_load_ps(g.state[IIRFilter::kAngularFactorRow]));
    const __m128i same = _mm_cmpeq_epi32(_mm_castps_si128(angles),
                                         _mm_load_si128(reinterpret_cast<const __m128i*>(w)));
    if (_mm_movemask_epi8(same) != 0xFFFF) {
        _mm_store_ps(w, angles);
        for (int k = 0; k < 4; ++k)
            ::sincosf(w[k], &sn[k], &cs[k]);
    }
    s.sn = _mm_load_ps(sn);
    s.cs = _mm_load_ps(cs);
    s.alpha = _mm_mul_ps(_mm_div_ps(s.sn, q), _mm_set1_ps(2.0f));
    s.r = _mm_div_ps(_mm_set1_ps(1.0f), _mm_add_ps(_mm_set1_ps(1.0f), s.alpha));
    return s;
}

// x b0 + x2 b2 - y2 a2 + x1 b1 - y1 a1, left to right, each coefficient
// times r first; b0 and b2 are equal in the low-pass and high-pass.
inline __m128 Biquad(const Lanes& l, const LaneShape& s, __m128 b0, __m128 b1) noexcept
{
    const __m128 a1 = _mm_mul_ps(s.cs, _mm_set1_ps(-2.0f));
    const __m128 a2 = _mm_sub_ps(_mm_set1_ps(1.0f), s.alpha);
    const __m128 b0r = _mm_mul_ps(b0, s.r);
    __m128 y = _mm_add_ps(_mm_mul_ps(l.x, b0r), _mm_mul_ps(l.x2, b0r));
    y = _mm_sub_ps(y, _mm_mul_ps(l.y2, _mm_mul_ps(a2, s.r)));
    y = _mm_add_ps(y, _mm_mul_ps(l.x1, _mm_mul_ps(b1, s.r)));
    return _mm_sub_ps(y, _mm_mul_ps(l.y1, _mm_mul_ps(a1, s.r)));
}

} // namespace

void IIRFilter::AdoptState(StepGroup& group) noexcept
{
    for (int k = 0; k < StepGroup::kLanes; ++k) {
        const IIRFilter& f = *static_cast<const IIRFilter*>(group.bodies[k]);
        group.state[kY1Row][k] = f.y1;
        group.state[kY2Row][k] = f.y2;
        group.state[kX1Row][k] = f.x1;
        group.state[kX2Row][k] = f.x2;
        group.state[kAngularFactorRow][k] = f.angularFactor;
        group.state[kLastAngleRow][k] = f.lastAngle;
        group.state[kLastSineRow][k] = f.lastSine;
        group.state[kLastCosineRow][k] = f.lastCosine;
    }
}

namespace {

[[gnu::always_inline]] inline void LowPassGroup(StepGroup& group) noexcept
{
    const LaneShape s = PrepareLanes(LimitLanes(EvaluateGroupPort(group.ports[1]), 20.0f, 20000.0f),
                                     LimitLanes(EvaluateGroupPort(group.ports[2]), 0.01f, 100.0f),
                                     group);
    const Lanes l = Gather(group);
    const __m128 b1 = _mm_sub_ps(_mm_set1_ps(1.0f), s.cs);
    const __m128 b0 = _mm_mul_ps(_mm_set1_ps(0.5f), b1);
    StoreLanes(group, l, Biquad(l, s, b0, b1));
}

[[gnu::always_inline]] inline void HighPassGroup(StepGroup& group) noexcept
{
    const LaneShape s = PrepareLanes(EvaluateGroupPort(group.ports[1]),
                                     EvaluateGroupPort(group.ports[2]), group);
    const Lanes l = Gather(group);
    // -1 - cs in double precision, rounded to float.
    const __m128d low = _mm_sub_pd(_mm_set1_pd(-1.0), _mm_cvtps_pd(s.cs));
    const __m128d high = _mm_sub_pd(_mm_set1_pd(-1.0), _mm_cvtps_pd(_mm_movehl_ps(s.cs, s.cs)));
    const __m128 b1 = _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
    const __m128 b0 = _mm_mul_ps(_mm_set1_ps(-0.5f), b1);
    StoreLanes(group, l, Biquad(l, s, b0, b1));
}

[[gnu::always_inline]] inline void BandPassGroup(StepGroup& group) noexcept
{
    const LaneShape s = PrepareLanes(EvaluateGroupPort(group.ports[1]),
                                     EvaluateGroupPort(group.ports[2]), group);
    const Lanes l = Gather(group);
    const __m128 a1 = _mm_mul_ps(s.cs, _mm_set1_ps(-2.0f));
    const __m128 a2 = _mm_sub_ps(_mm_set1_ps(1.0f), s.alpha);
    const __m128 b2 = _mm_sub_ps(_mm_setzero_ps(), s.alpha);
    __m128 y = _mm_add_ps(_mm_mul_ps(l.x, _mm_mul_ps(s.alpha, s.r)),
                          _mm_mul_ps(l.x2, _mm_mul_ps(b2, s.r)));
    y = _mm_sub_ps(y, _mm_mul_ps(l.y2, _mm_mul_ps(a2, s.r)));
    y = _mm_sub_ps(y, _mm_mul_ps(l.y1, _mm_mul_ps(a1, s.r)));
    StoreLanes(group, l, y);
}

} // namespace

void IIRFilter::LowPassGroups(StepGroup* groups, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        LowPassGroup(groups[i]);
}

void IIRFilter::HighPassGroups(StepGroup* groups, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        HighPassGroup(groups[i]);
}

void IIRFilter::BandPassGroups(StepGroup* groups, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        BandPassGroup(groups[i]);
}

} // namespace DSP_OBJECTS
