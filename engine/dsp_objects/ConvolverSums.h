#pragma once
// The convolver's output sums over vectors of either width: built with SSE2
// in Convolver.cpp and with AVX2 in ConvolverWide.cpp (built for AVX2 and
// entered only where the processor has it). Each float is summed in the
// same order either way, so both give the same bits. Instantiated on each
// file's own vector type, so neither file's copy can stand in for the
// other's.
//
// `Lanes::kWidth` floats per vector, `Lanes::Load(p)` (aligned),
// `Lanes::Store(p, v)` and `Lanes::Add(a, b)`.

#include "FftKernels.h"

#include <cstddef>

namespace DSP_OBJECTS {

template <typename Lanes>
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
        constexpr int kPerBlock = kFftLaneBlockFloats / Lanes::kWidth;
        constexpr int kVectors = kBlocks * kPerBlock;
        const auto at = [blockStride](const float* p, int v) {
            return p + static_cast<std::size_t>(v / kPerBlock) * blockStride
                   + static_cast<std::size_t>(v % kPerBlock * Lanes::kWidth);
        };
        typename Lanes::Vector sum[kVectors];
#pragma GCC unroll 16
        for (int v = 0; v < kVectors; ++v)
            sum[v] = Lanes::Load(at(shares, v));
        for (int k = 1; k < count; ++k) {
            shares += stride;
#pragma GCC unroll 16
            for (int v = 0; v < kVectors; ++v)
                sum[v] = Lanes::Add(sum[v], Lanes::Load(at(shares, v)));
        }
#pragma GCC unroll 16
        for (int v = 0; v < kVectors; ++v)
            Lanes::Store(out + Lanes::kWidth * v, sum[v]);
    }
};

} // namespace DSP_OBJECTS
