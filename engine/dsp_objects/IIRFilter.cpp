#include "IIRFilter.h"

#include "IIRFilterGroupSteps.h"

namespace DSP_OBJECTS {
namespace {

struct Sse2Lanes {
    [[gnu::always_inline]] static void SineCosine(__m128 x, __m128& sine, __m128& cosine) noexcept
    {
        float_sine::SineCosine4(x, sine, cosine);
    }
    [[gnu::always_inline]] static int SineCosineFast(__m128 x, __m128& sine,
                                                     __m128& cosine) noexcept
    {
        return float_sine::SineCosine4Fast(x, sine, cosine);
    }
    [[gnu::always_inline]] static __m128 MinusOneMinus(__m128 v) noexcept
    {
        const __m128d low = _mm_sub_pd(_mm_set1_pd(-1.0), _mm_cvtps_pd(v));
        const __m128d high = _mm_sub_pd(_mm_set1_pd(-1.0), _mm_cvtps_pd(_mm_movehl_ps(v, v)));
        return _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
    }
};

using Sse2Steps = IIRFilterGroupSteps<Sse2Lanes>;

} // namespace

namespace {

constexpr float kFilterValues[kFilterConstantCount] = {20.0f, 20000.0f, 0.01f, 100.0f, 1.0f,
                                                       2.0f,  -2.0f,    0.5f,  -0.5f};

} // namespace

alignas(16) constinit const simd::RepeatedRows<float, 4, kFilterConstantCount> kFilterLanes =
    simd::Repeat<4>(kFilterValues);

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

void IIRFilter::LowPassGroups(StepGroup* groups, int count) noexcept
{
    if (float_sine::kWideLanes)
        LowPassGroupsAvx2(groups, count);
    else
        LowPassGroupsSse2(groups, count);
}

void IIRFilter::LowPassChains(StepGroup* groups, int count) noexcept
{
    if (float_sine::kWideLanes)
        LowPassChainsAvx2(groups, count);
    else
        LowPassChainsSse2(groups, count);
}

void IIRFilter::HighPassGroups(StepGroup* groups, int count) noexcept
{
    if (float_sine::kWideLanes)
        HighPassGroupsAvx2(groups, count);
    else
        HighPassGroupsSse2(groups, count);
}

void IIRFilter::HighPassChains(StepGroup* groups, int count) noexcept
{
    if (float_sine::kWideLanes)
        HighPassChainsAvx2(groups, count);
    else
        HighPassChainsSse2(groups, count);
}

void IIRFilter::BandPassGroups(StepGroup* groups, int count) noexcept
{
    if (float_sine::kWideLanes)
        BandPassGroupsAvx2(groups, count);
    else
        BandPassGroupsSse2(groups, count);
}

void IIRFilter::BandPassChains(StepGroup* groups, int count) noexcept
{
    if (float_sine::kWideLanes)
        BandPassChainsAvx2(groups, count);
    else
        BandPassChainsSse2(groups, count);
}

void IIRFilter::LowPassGroupsSse2(StepGroup* groups, int count) noexcept
{
    Sse2Steps::RunGroups<Sse2Steps::Type::kLowPass>(groups, count);
}

void IIRFilter::LowPassChainsSse2(StepGroup* groups, int count) noexcept
{
    Sse2Steps::RunChains<Sse2Steps::Type::kLowPass>(groups, count);
}

void IIRFilter::HighPassGroupsSse2(StepGroup* groups, int count) noexcept
{
    Sse2Steps::RunGroups<Sse2Steps::Type::kHighPass>(groups, count);
}

void IIRFilter::HighPassChainsSse2(StepGroup* groups, int count) noexcept
{
    Sse2Steps::RunChains<Sse2Steps::Type::kHighPass>(groups, count);
}

void IIRFilter::BandPassGroupsSse2(StepGroup* groups, int count) noexcept
{
    Sse2Steps::RunGroups<Sse2Steps::Type::kBandPass>(groups, count);
}

void IIRFilter::BandPassChainsSse2(StepGroup* groups, int count) noexcept
{
    Sse2Steps::RunChains<Sse2Steps::Type::kBandPass>(groups, count);
}

} // namespace DSP_OBJECTS
