// The filter's group steps with AVX2: built for AVX2 (engine/CMakeLists.txt)
// and entered only where the processor has it.

#include "IIRFilterGroupSteps.h"
#include "engine/core/SinglePrecisionSineCosineWide.h"

namespace DSP_OBJECTS {
namespace {

struct Avx2Sines {
    [[gnu::always_inline]] static void SineCosine(__m128 x, __m128& sine, __m128& cosine) noexcept
    {
        float_sine::wide::SineCosine4(x, sine, cosine);
    }
    [[gnu::always_inline]] static int SineCosineFast(__m128 x, __m128& sine,
                                                     __m128& cosine) noexcept
    {
        return float_sine::wide::SineCosine4Fast(x, sine, cosine);
    }
};

using Avx2Steps = IIRFilterGroupSteps<Avx2Sines>;

} // namespace

constinit const IIRFilter::GroupKernels IIRFilter::kAvx2Kernels = Avx2Steps::Kernels();

} // namespace DSP_OBJECTS
