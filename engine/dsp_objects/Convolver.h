#pragma once
// The convolver's body: uniformly partitioned FFT convolution of one input
// with every element's impulse response (two responses per complex array,
// in the real and the imaginary parts). Every block, each partition's
// inverse transform is overlapped with the second half of its transform of
// the block before: the first half plus that half, a partition's share of
// the running block's outputs, goes to one of two sum sections (one is read
// while the other is filled for the next block), and the new second half
// waits for the next block. The outputs add the partitions' shares in order
// of partition. DoDSP runs on the audio thread, once per sample; the work of
// a block is spread over a few sub-steps of the next block, each forking an
// OpenMP team when its work outweighs the cost of the fork
// (engine/core/ParallelLoop.h).

#include "FftKernels.h"
#include "engine/core/AlignedFloats.h"
#include "engine/core/ForkGovernor.h"
#include "engine/core/PortEvaluation.h"

#include <cstddef>

namespace DSP_OBJECTS {

struct Convolver {
    // Partitions of a response of `responseLength` samples for an FFT of
    // 2^log2N points: one more than needed when the length is a multiple of
    // the partition length.
    static constexpr int PartitionCount(int responseLength, int log2N)
    {
        return responseLength / ((1 << log2N) / 2) + 1;
    }
    // Sub-steps per block: 1 up to five partitions, then the largest power
    // of two below min(N, K / 2), so that long responses spread their work
    // down to one sub-step per sample.
    static constexpr int SubStepCount(int partitions, int fftPoints)
    {
        const int m = partitions / 2 < fftPoints ? partitions / 2 : fftPoints;
        int s = 1;
        while (2 * s < m)
            s *= 2;
        return s;
    }

    // Builds the body from `elements` responses of `partitions` x 2^log2N / 2
    // floats laid end to end; 0, or -1 after error 102.
    int Init(const float* responses, int log2N, int partitions, int elements);
    // One port: INPUT.
    void DoDSP(const PortTerm* inputs) noexcept;

    // Element 0's output cell; element i writes the i-th cell from there
    // (for an odd count the empty half of the last pair writes one more).
    float* outputs = nullptr;
    // Floats of a block of eight samples of one pair: eight real parts, then
    // their imaginary parts, as the inverse transforms leave them.
    static constexpr int kBlockFloats = kFftLaneBlockFloats;
    // Blocks whose output sums are made at once, and their floats per pair.
    static constexpr int kSumBlocks = 4;
    static constexpr int kSumFloats = kSumBlocks * kBlockFloats;
    // The outputs of the running group of blocks, per pair.
    AlignedFloatPtr sums;
    // Response spectra, input history, sum sections, overlaps and the
    // transforms' work arrays: one allocation, on a cache-line boundary. The
    // spectra and the history's block spectra are kept in the FFT kernels'
    // lane order, so that their products go straight into the inverse
    // transforms.
    CacheLineFloatPtr store;
    // The sum section read for the running block's outputs, and the one
    // filled for the next block: for every block j of eight samples, the
    // shares of partitions 0 to K - 1, each with its pairs side by side, so
    // that the outputs read them in one sweep.
    float* current = nullptr;
    float* next = nullptr;
    // The second halves of every partition's and pair's last transform, in
    // blocks of eight samples.
    float* overlaps = nullptr;
    // One work array of 2N floats per thread of a team.
    float* work = nullptr;
    // The history slot that receives the running block's samples.
    float* input = nullptr;
    float* history = nullptr;
    AlignedFloatPtr twiddles;
    // The bit-reversal work area of the forward transforms, which run on
    // the audio thread; the inverse transforms read their products in lane
    // order and need none.
    AlignedIntPtr workArea;
    int elementCount = 0;
    int partitionCount = 0;
    // Float index units (two per sample) between sub-steps.
    int subStepInterval = 0;
    int nextSubStep = 0;
    float partitionsPerSubStep = 0.0f;
    // The first partition not yet computed for the next block.
    float partitionCursor = 1.0f;
    int fftPoints = 0;
    // Floats per partition among the spectra: all pairs' arrays.
    std::size_t partitionStride = 0;
    // Floats between a sum section's blocks j and j + 1: all partitions'
    // and pairs' shares.
    std::size_t sumsStride = 0;
    // Float index of the next input sample in its slot: 0, 2, ... N - 2.
    int position = 0;
    int historyIndex = 0;
    int pairCount = 0;
    // Decides whether the partition loop forks, from what forks cost.
    ForkGovernor governor;

    // The output sums of the kSumBlocks blocks from `position` with SSE2,
    // and with AVX2 (Convolver.avx2.cpp): the same bits. SumAhead takes the
    // widest form the processor has, chosen when the engine loads.
    void SumAheadSse2() noexcept;
    void SumAheadAvx2() noexcept;
    using SumAheadForm = void (Convolver::*)() noexcept;
    static const SumAheadForm kSumAhead;

private:
    void SumAhead() noexcept;
    void RunSubStep() noexcept;
    void ComputePartitions(int first, int end) noexcept;
    void ComputePartition(int k, float* workArray) noexcept;
    void EndBlock() noexcept;
};

} // namespace DSP_OBJECTS
