#pragma once
// The FFT filter's body: the kernel spectra (two kernels per complex array,
// one in the real and one in the imaginary parts), two result sections that
// take turns, and the input block. DoDSP runs on the audio thread, once per
// sample; the block's transforms run at the sample that completes it.

#include "engine/core/AlignedFloats.h"
#include "engine/core/PortEvaluation.h"

namespace DSP_OBJECTS {

struct FFTFilter {
    // Builds the store and the transform tables from `elements` kernels of
    // 2^log2N / 2 floats laid end to end; 0, or -1 after error 102.
    int Init(const float* kernels, int log2N, int elements);
    // One port: INPUT.
    void DoDSP(const PortTerm* inputs) noexcept;

    // Element 0's output cell; element i writes the i-th cell from there.
    float* outputs = nullptr;
    // Kernel spectra, result sections A and B, input block: one allocation.
    // The kernel spectra and the transformed input block are in the FFT
    // kernels' lane order, which the inverse transforms read directly.
    AlignedFloatPtr store;
    // The second halves of the previous block's results.
    float* tail = nullptr;
    // The results the running block reads; the next block end overwrites them.
    float* current = nullptr;
    float* input = nullptr;
    float* sectionA = nullptr;
    float* sectionB = nullptr;
    AlignedFloatPtr twiddles;
    AlignedIntPtr workArea;
    int elementCount = 0;
    int fftPoints = 0;
    float inverseFftPoints = 0.0f;
    // Float index of the next input sample in the input block: 0, 2, ...
    int position = 0;
    bool toggle = true;
    int pairCount = 0;

private:
    void EndBlock() noexcept;
};

} // namespace DSP_OBJECTS
