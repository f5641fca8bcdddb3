/*
 * Gathers the state of four filters into the rows of a step group and runs such groups through a
 * kernel table picked once for the processor. AdoptState fills the rows from the bodies; the run
 * functions then make one indirect call per run, however many groups it holds.
 */
#include "IIRFilter.h"

#include "IIRFilterGroupSteps.h"
#include "engine/simd/ProcessorFeatures.h"

namespace DSP_OBJECTS {
namespace {

struct Sse2Sines {
    [[gnu::always_inline]] static void SineCosine(__m128 x, __m128& sine, __m128& cosine) noexcept
    {
        float_sine::SineCosine4(x, sine, cosine);
    }
    [[gnu::always_inline]] static int SineCosineFast(__m128 x, __m128& sine,
                                                     __m128& cosine) noexcept
    {
        return float_sine::SineCosine4Fast(x, sine, cosine);
    }
};

using Sse2Steps = IIRFilterGroupSteps<Sse2Sines>;

} // namespace

namespace {

// Listed in FilterConstant order, which is how Limit finds them: kHundredthLanes is 2 and picks
// 0.01f.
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
        // The angle must travel with its sine and cosine, since a matching angle reuses them
        // unchecked.
        group.state[kAngularFactorRow][k] = f.angularFactor;
        group.state[kLastAngleRow][k] = f.lastAngle;
        group.state[kLastSineRow][k] = f.lastSine;
        group.state[kLastCosineRow][k] = f.lastCosine;
    }
}

constinit const IIRFilter::GroupKernels IIRFilter::kSse2Kernels = Sse2Steps::Kernels();
// Filled during dynamic initialisation; both sources are constinit, so they are ready in whatever
// order files initialise. A run started earlier would call a null pointer.
const IIRFilter::GroupKernels IIRFilter::kKernels = simd::HasAvx2() ? kAvx2Kernels : kSse2Kernels;

void IIRFilter::LowPassGroups(StepGroup* groups, int count) noexcept
{
    kKernels.groups[kLowPassType](groups, count);
}

void IIRFilter::HighPassGroups(StepGroup* groups, int count) noexcept
{
    kKernels.groups[kHighPassType](groups, count);
}

void IIRFilter::BandPassGroups(StepGroup* groups, int count) noexcept
{
    kKernels.groups[kBandPassType](groups, count);
}

void IIRFilter::LowPassChains(StepGroup* groups, int count) noexcept
{
    // Both tables share one signature, so the compiler cannot catch a mix-up: the group form reads
    // every INPUT first, giving chained filters their predecessor's previous output.
    kKernels.chains[kLowPassType](groups, count);
}

void IIRFilter::HighPassChains(StepGroup* groups, int count) noexcept
{
    kKernels.chains[kHighPassType](groups, count);
}

void IIRFilter::BandPassChains(StepGroup* groups, int count) noexcept
{
    kKernels.chains[kBandPassType](groups, count);
}

} // namespace DSP_OBJECTS
