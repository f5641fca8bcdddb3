#include "IIRFilter.h"

#include <emmintrin.h>

namespace DSP_OBJECTS {
namespace {

using Step = DSPEngine::structDSP_STEP;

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

// The ports and histories of four filters, side by side.
struct Lanes {
    __m128 x, freqHz, q, y1, y2, x1, x2, angularFactor;
};

inline Lanes Gather(const Step* steps) noexcept
{
    float v[8][4];
    for (int k = 0; k < 4; ++k) {
        const IIRFilter& f = *static_cast<const IIRFilter*>(steps[k].body);
        const PortTerm* t = steps[k].inputs;
        v[0][k] = EvaluatePort(t);
        v[1][k] = EvaluatePort(t);
        v[2][k] = EvaluatePort(t);
        v[3][k] = f.y1;
        v[4][k] = f.y2;
        v[5][k] = f.x1;
        v[6][k] = f.x2;
        v[7][k] = f.angularFactor;
    }
    // Built in registers: four scalar stores read back as one vector would
    // stall the load.
    const auto lanes = [](const float(&l)[4]) { return _mm_setr_ps(l[0], l[1], l[2], l[3]); };
    return {lanes(v[0]), lanes(v[1]), lanes(v[2]), lanes(v[3]),
            lanes(v[4]), lanes(v[5]), lanes(v[6]), lanes(v[7])};
}

// IIRFilter::Store lane by lane.
inline void StoreLanes(const Step* steps, const Lanes& l, __m128 y) noexcept
{
    alignas(16) float out[4];
    alignas(16) float y1[4];
    alignas(16) float x[4];
    alignas(16) float x1[4];
    _mm_store_ps(out, y);
    _mm_store_ps(y1, l.y1);
    _mm_store_ps(x, l.x);
    _mm_store_ps(x1, l.x1);
    for (int k = 0; k < 4; ++k) {
        IIRFilter& f = *static_cast<IIRFilter*>(steps[k].body);
        f.y2 = y1[k];
        f.y1 = out[k];
        f.x2 = x1[k];
        f.x1 = x[k];
        *steps[k].output = out[k];
    }
}

// IIRFilter::Prepare lane by lane.
struct LaneShape {
    __m128 sn, cs, alpha, r;
};

inline LaneShape PrepareLanes(__m128 freqHz, __m128 q, __m128 angularFactor) noexcept
{
    LaneShape s;
    float_sine::SinCos4(_mm_mul_ps(freqHz, angularFactor), s.sn, s.cs);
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

void IIRFilter::LowPassGroup(const Step* steps) noexcept
{
    Lanes l = Gather(steps);
    const LaneShape s = PrepareLanes(LimitLanes(l.freqHz, 20.0f, 20000.0f),
                                     LimitLanes(l.q, 0.01f, 100.0f), l.angularFactor);
    const __m128 b1 = _mm_sub_ps(_mm_set1_ps(1.0f), s.cs);
    const __m128 b0 = _mm_mul_ps(_mm_set1_ps(0.5f), b1);
    StoreLanes(steps, l, Biquad(l, s, b0, b1));
}

void IIRFilter::HighPassGroup(const Step* steps) noexcept
{
    Lanes l = Gather(steps);
    const LaneShape s = PrepareLanes(l.freqHz, l.q, l.angularFactor);
    // -1 - cs in double precision, rounded to float.
    const __m128d low = _mm_sub_pd(_mm_set1_pd(-1.0), _mm_cvtps_pd(s.cs));
    const __m128d high = _mm_sub_pd(_mm_set1_pd(-1.0), _mm_cvtps_pd(_mm_movehl_ps(s.cs, s.cs)));
    const __m128 b1 = _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
    const __m128 b0 = _mm_mul_ps(_mm_set1_ps(-0.5f), b1);
    StoreLanes(steps, l, Biquad(l, s, b0, b1));
}

void IIRFilter::BandPassGroup(const Step* steps) noexcept
{
    Lanes l = Gather(steps);
    const LaneShape s = PrepareLanes(l.freqHz, l.q, l.angularFactor);
    const __m128 a1 = _mm_mul_ps(s.cs, _mm_set1_ps(-2.0f));
    const __m128 a2 = _mm_sub_ps(_mm_set1_ps(1.0f), s.alpha);
    const __m128 b2 = _mm_sub_ps(_mm_setzero_ps(), s.alpha);
    __m128 y = _mm_add_ps(_mm_mul_ps(l.x, _mm_mul_ps(s.alpha, s.r)),
                          _mm_mul_ps(l.x2, _mm_mul_ps(b2, s.r)));
    y = _mm_sub_ps(y, _mm_mul_ps(l.y2, _mm_mul_ps(a2, s.r)));
    y = _mm_sub_ps(y, _mm_mul_ps(l.y1, _mm_mul_ps(a1, s.r)));
    StoreLanes(steps, l, y);
}

} // namespace DSP_OBJECTS
