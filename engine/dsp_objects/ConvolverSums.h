#pragma once
// The convolver's output sums over vectors of either width: built with SSE2
// in Convolver.cpp and with AVX2 in Convolver.avx2.cpp (built for AVX2 and
// entered only where the processor has it). Each float is summed in the
// same order either way, so both give the same bits. Instantiated on each
// file's own lane type of floats (engine/simd), so neither file's copy can
// stand in for the other's.

#include "FftKernels.h"

#include <cstddef>

namespace DSP_OBJECTS {

template <typename V>
struct ConvolverSums {
    // For kBlocks blocks of kFftLaneBlockFloats (16) floats: out[16b + i]
    // := the sum over k < count of shares[b x blockStride + k x stride + i],
    // added in order of k. The blocks' sums are independent and run side by
    // side, so that each addition's latency, which the order makes every
    // partition wait for, is paid once for all of them.
    template <int kBlocks>
    [[gnu::always_inline]] static void Run(const float* shares, std::size_t blockStride,
                                           std::size_t stride, int count, float* out) noexcept
    {
        constexpr int kPerBlock = kFftLaneBlockFloats / V::kWidth;
        constexpr int kVectors = kBlocks * kPerBlock;
        const auto at = [blockStride](const float* p, int v) {
            return p + static_cast<std::size_t>(v / kPerBlock) * blockStride
                   + static_cast<std::size_t>(v % kPerBlock * V::kWidth);
        };
        V sum[kVectors];
#pragma GCC unroll 16
        for (int v = 0; v < kVectors; ++v)
            sum[v] = V::Load(at(shares, v));
        for (int k = 1; k < count; ++k) {
            shares += stride;
#pragma GCC unroll 16
            for (int v = 0; v < kVectors; ++v)
                sum[v] = sum[v] + V::Load(at(shares, v));
        }
#pragma GCC unroll 16
        for (int v = 0; v < kVectors; ++v)
            sum[v].StoreUnaligned(out + V::kWidth * v);
    }
};

} // namespace DSP_OBJECTS
