// The convolver's output sums with AVX2: built for AVX2
// (engine/CMakeLists.txt) and entered only where the processor has it.

#include "Convolver.h"
#include "ConvolverSums.h"
#include "engine/simd/Lanes256.h"

namespace DSP_OBJECTS {

void Convolver::SumAheadAvx2() noexcept
{
    const std::size_t stride = static_cast<std::size_t>(pairCount) * kBlockFloats;
    const float* shares = current + static_cast<std::size_t>(position / kBlockFloats) * sumsStride;
    for (int q = 0; q < pairCount; ++q)
        ConvolverSums<simd::F32x8>::Run<kSumBlocks>(shares + q * kBlockFloats, sumsStride, stride,
                                                    partitionCount, sums.get() + q * kSumFloats);
}

} // namespace DSP_OBJECTS
