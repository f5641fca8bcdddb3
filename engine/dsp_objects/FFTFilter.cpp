/*
 * Filters one input with several kernels at once by overlap-add convolution in blocks of fftPoints
 * / 2 samples. Init must succeed and outputs must be set before the first DoDSP. DoDSP stores one
 * sample and adds up results already computed, so the filtered signal comes out fftPoints / 2
 * samples late; the call that fills the block also runs EndBlock, which prepares the next block's
 * results.
 */
#include "FFTFilter.h"

#include "FftKernels.h"
#include "engine/core/AlignedFloats.h"
#include "engine/core/EngineErrors.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstddef>

namespace DSP_OBJECTS {

int FFTFilter::Init(const float* kernels, int log2N, int elements)
{
    elementCount = elements;
    fftPoints = 1 << log2N;
    inverseFftPoints = static_cast<float>(1.0 / fftPoints);
    position = 0;
    // Rounds up: three elements take two pairs, the second with empty imaginary parts.
    pairCount = (elements - 1) / 2 + 1;
    const std::size_t arrayFloats = 2 * static_cast<std::size_t>(fftPoints);
    const std::size_t pairs = static_cast<std::size_t>(pairCount);
    // The zeros are needed: they pad the kernels' upper halves and make both sections silent for
    // the first block.
    if (AllocZeroedFloats(store, (3 * pairs + 1) * arrayFloats) != 0)
        return -1;
    twiddles = AllocAlignedFloats(static_cast<std::size_t>(FftTwiddleFloats(fftPoints)));
    workArea = AllocAlignedInts(static_cast<std::size_t>(FftWorkAreaInts(fftPoints)));
    if (twiddles == nullptr || workArea == nullptr)
        return SetErrorMessage(kErrInternal);

    float* const spectra = store.get();
    sectionA = spectra + pairs * arrayFloats;
    sectionB = sectionA + pairs * arrayFloats;
    input = sectionB + pairs * arrayFloats;
    current = sectionA;
    tail = sectionB + fftPoints;
    toggle = true;

    const int n = 2 * fftPoints;
    FftMakeTwiddles(n, workArea.get(), twiddles.get());
    const std::size_t kernelLength = static_cast<std::size_t>(fftPoints / 2);
    for (int i = 0; i < elements; ++i) {
        const float* kernel = kernels + static_cast<std::size_t>(i) * kernelLength;
        float* spectrum = spectra + static_cast<std::size_t>(i / 2) * arrayFloats + i % 2;
        // Kernel and block each fill half the points, so their convolution, at most fftPoints - 1
        // values long, does not wrap around.
        for (std::size_t j = 0; j < kernelLength; ++j)
            spectrum[2 * j] = kernel[j];
    }
    for (std::size_t q = 0; q < pairs; ++q) {
        FftForward(n, spectra + q * arrayFloats, workArea.get(), twiddles.get());
        FftToLaneOrder(n, spectra + q * arrayFloats, workArea.get());
    }
    return 0;
}

void FFTFilter::DoDSP(const PortTerm* inputs) noexcept
{
    const PortTerm* t = inputs;
    input[position] = EvaluatePort(t);
    const float* c = current + position;
    const float* p = tail + position;
    const std::ptrdiff_t arrayFloats = 2 * static_cast<std::ptrdiff_t>(fftPoints);
    // Element 3 reads the imaginary parts of array 1. These reads must precede EndBlock, which
    // moves both pointers.
    for (int i = 0; i < elementCount; ++i) {
        const std::ptrdiff_t index = (i / 2) * arrayFloats + i % 2;
        outputs[i] = c[index] + p[index];
    }
    if (position + 2 == fftPoints)
        EndBlock();
    else
        position += 2;
}

// Swaps the result sections, transforms the finished block and filters it
// with every kernel pair into the section the next block reads.
void FFTFilter::EndBlock() noexcept
{
    position = 0;
    // The section now overwritten has just had its second half played as tail; the one just read
    // as current supplies the next tail.
    toggle = !toggle;
    if (toggle) {
        current = sectionA;
        tail = sectionB + fftPoints;
    } else {
        current = sectionB;
        tail = sectionA + fftPoints;
    }
    const int n = 2 * fftPoints;
    FftForward(n, input, workArea.get(), twiddles.get());
    FftToLaneOrder(n, input, workArea.get());
    // The spectra are in lane order: every 16 floats hold eight real parts,
    // then their imaginary parts.
    const __m128 scale = _mm_set1_ps(inverseFftPoints);
    constexpr int kHalf = kFftLaneBlockFloats / 2;
    for (int q = 0; q < pairCount; ++q) {
        const float* kernel = store.get() + static_cast<std::ptrdiff_t>(q) * n;
        float* result = current + static_cast<std::ptrdiff_t>(q) * n;
        for (int j = 0; j < n; j += kFftLaneBlockFloats) {
            for (int k = j; k < j + kHalf; k += 4) {
                const __m128 xr = _mm_load_ps(input + k);
                const __m128 xi = _mm_load_ps(input + k + kHalf);
                const __m128 kr = _mm_load_ps(kernel + k);
                const __m128 ki = _mm_load_ps(kernel + k + kHalf);
                // The block is real, so the inverse leaves the even element's output in the real
                // parts and the odd one's in the imaginary parts.
                const __m128 re = _mm_sub_ps(_mm_mul_ps(xr, kr), _mm_mul_ps(xi, ki));
                const __m128 im = _mm_add_ps(_mm_mul_ps(xi, kr), _mm_mul_ps(xr, ki));
                _mm_store_ps(result + k, _mm_mul_ps(re, scale));
                _mm_store_ps(result + k + kHalf, _mm_mul_ps(im, scale));
            }
        }
        FftInverseFromLaneOrder(n, result, twiddles.get());
    }
    // The transform filled the whole array, but DoDSP writes only real parts in the first half;
    // the rest must be 0 again.
    std::fill(input, input + n, 0.0f);
}

} // namespace DSP_OBJECTS
