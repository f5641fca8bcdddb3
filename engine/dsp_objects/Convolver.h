#pragma once
// The convolver's body: uniformly partitioned FFT convolution of one input
// with every element's impulse response (two responses per complex array,
// in the real and the imaginary parts). Three result sections take turns:
// one is read for the first halves of the running block's outputs, one for
// the second halves of the previous block's, and one is filled for the next
// block. DoDSP runs on the audio thread, once per sample; the work of a
// block is spread over a few sub-steps of the next block, each forking an
// OpenMP team when its work outweighs the cost of the fork (engine/core/ParallelLoop.h).

#include "engine/core/ForkGovernor.h"
#include "engine/core/PortEvaluation.h"

#include <cstddef>

namespace DSP_OBJECTS {

struct Convolver {
    Convolver() = default;
    Convolver(const Convolver&) = delete;
    Convolver& operator=(const Convolver&) = delete;
    ~Convolver();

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
    // Floats of output sums per pair made ahead: eight samples, real and
    // imaginary.
    static constexpr int kSumFloats = 16;
    // The outputs of the running group of eight samples, per pair.
    float* sums = nullptr;
    // Response spectra, sections R1 to R3 and the input history: one
    // allocation. The spectra and the history's block spectra are kept in
    // the FFT kernels' lane order, so that their products go straight into
    // the inverse transforms; the sections hold time samples in natural
    // order.
    float* store = nullptr;
    float* tail = nullptr;
    float* current = nullptr;
    float* next = nullptr;
    // The history slot that receives the running block's samples.
    float* input = nullptr;
    float* history = nullptr;
    float* r1 = nullptr;
    float* r2 = nullptr;
    float* r3 = nullptr;
    float* twiddles = nullptr;
    // The bit-reversal work area of the forward transforms, which run on
    // the audio thread; the inverse transforms read their products in lane
    // order and need none.
    int* workArea = nullptr;
    int elementCount = 0;
    int partitionCount = 0;
    // Float index units (two per sample) between sub-steps.
    int subStepInterval = 0;
    int nextSubStep = 0;
    float partitionsPerSubStep = 0.0f;
    // The first partition not yet computed for the next block.
    float partitionCursor = 1.0f;
    int fftPoints = 0;
    // Floats per partition in a section: all pairs' arrays.
    std::size_t partitionStride = 0;
    // Float index of the next input sample in its slot: 0, 2, ... N - 2.
    int position = 0;
    int historyIndex = 0;
    int rotation = 0;
    int pairCount = 0;
    // Decides whether the partition loop forks, from what forks cost.
    ForkGovernor governor;

private:
    void SumAhead() noexcept;
    void RunSubStep() noexcept;
    void ComputePartitions(int first, int end) noexcept;
    void ComputePartition(int k) noexcept;
    void EndBlock() noexcept;
};

} // namespace DSP_OBJECTS
