// The convolver's output sums with AVX2: built for AVX2
// (engine/CMakeLists.txt) and entered only where the processor has it.

#include "Convolver.h"
#include "ConvolverSums.h"

#include <immintrin.h>

namespace DSP_OBJECTS {
namespace {

struct Avx2Lanes {
    using Vector = __m256;
    static constexpr int kWidth = 8;
    static Vector Load(const float* p) noexcept { return _mm256_load_ps(p); }
    static void Store(float* p, Vector v) noexcept { _mm256_storeu_ps(p, v); }
    static Vector Add(Vector a, Vector b) noexcept { return _mm256_add_ps(a, b); }
};

} // namespace

void Convolver::SumAheadAvx2() noexcept
{
    const std::size_t stride = static_cast<std::size_t>(pairCount) * kBlockFloats;
    const float* shares = current + static_cast<std::size_t>(position / kBlockFloats) * sumsStride;
    for (int q = 0; q < pairCount; ++q)
        ConvolverSums<Avx2Lanes>::Run<kSumBlocks>(shares + q * kBlockFloats, sumsStride, stride,
                                                  partitionCount, sums.get() + q * kSumFloats);
}

} // namespace DSP_OBJECTS
