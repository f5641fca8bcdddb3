#include "Convolver.h"

#include "FftKernels.h"
#include "engine/core/AlignedFloats.h"
#include "engine/core/EngineErrors.h"
#include "engine/core/ParallelLoop.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>

namespace DSP_OBJECTS {
namespace {

// A team is forked for a range of partitions only when the range holds at
// least this many complex points of products and inverse transforms. A fork
// and join of two threads costs about 2 us on the audio thread
// (BM_OpenMPForkJoin), a product and inverse transform about 3 ns per point
// (BM_Fft): 4096 points are some 12 us of work, of which a second thread
// takes half, still several times the price of the fork. Smaller ranges
// run on the audio thread alone.
constexpr std::size_t kMinPointsPerFork = 4096;

// a x b x c, or false when the product does not fit in a size_t.
bool MultiplySizes(std::size_t a, std::size_t b, std::size_t c, std::size_t& product)
{
    std::size_t ab = 0;
    return !__builtin_mul_overflow(a, b, &ab) && !__builtin_mul_overflow(ab, c, &product);
}

} // namespace

Convolver::~Convolver()
{
    FreeAlignedFloats(sums);
    FreeFftWorkAreas(workArea);
    FreeAlignedFloats(twiddles);
    FreeAlignedFloats(store);
}

int Convolver::Init(const float* responses, int log2N, int partitions, int elements)
{
    elementCount = elements;
    partitionCount = partitions;
    fftPoints = 1 << log2N;
    position = 0;
    historyIndex = 0;
    rotation = 0;
    pairCount = (elements - 1) / 2 + 1;

    // Every size below comes from the response length and the element
    // count, so each is checked before it can wrap into a short block.
    const std::size_t arrayFloats = 2 * static_cast<std::size_t>(fftPoints);
    const std::size_t pairs = static_cast<std::size_t>(pairCount);
    const std::size_t k = static_cast<std::size_t>(partitions);
    std::size_t storeFloats = 0;
    if (!MultiplySizes(4 * pairs + 1, k, arrayFloats, storeFloats))
        return SetErrorMessage(kErrInternal);
    if (AllocZeroedFloats(&store, storeFloats) != 0)
        return -1;
    if (AllocZeroedFloats(&sums, pairs * kSumFloats) != 0)
        return -1;
    twiddles = AllocAlignedFloats(static_cast<std::size_t>(FftTwiddleFloats(fftPoints)));
    if (twiddles == nullptr)
        return SetErrorMessage(kErrInternal);
    workArea = AllocFftWorkAreas(static_cast<std::size_t>(FftWorkAreaInts(fftPoints)));
    if (workArea == nullptr)
        return SetErrorMessage(kErrInternal);

    partitionStride = pairs * arrayFloats;
    const std::size_t sectionFloats = k * partitionStride;
    float* spectra = store;
    r1 = spectra + sectionFloats;
    r2 = r1 + sectionFloats;
    r3 = r2 + sectionFloats;
    history = r3 + sectionFloats;
    current = r1;
    tail = r2 + fftPoints;
    next = r3;
    input = history;

    const int n = 2 * fftPoints;
    FftMakeTwiddles(n, workArea, twiddles);

    const int subSteps = SubStepCount(partitions, fftPoints);
    partitionCursor = 1.0f;
    subStepInterval = fftPoints / subSteps;
    nextSubStep = subStepInterval;
    partitionsPerSubStep = static_cast<float>(partitions * 1.05 / subSteps);

    // The responses' spectra carry the inverse transform's factor 1/N.
    const float scale = static_cast<float>(1.0 / fftPoints);
    const std::size_t partitionLength = static_cast<std::size_t>(fftPoints / 2);
    for (int i = 0; i < elements; ++i) {
        const float* response = responses + static_cast<std::size_t>(i) * k * partitionLength;
        for (std::size_t p = 0; p < k; ++p) {
            float* spectrum = spectra + p * partitionStride
                              + static_cast<std::size_t>(i / 2) * arrayFloats + i % 2;
            const float* part = response + p * partitionLength;
            for (std::size_t j = 0; j < partitionLength; ++j)
                spectrum[2 * j] = part[j] * scale;
        }
    }
    for (std::size_t p = 0; p < k; ++p) {
        for (std::size_t q = 0; q < pairs; ++q) {
            float* spectrum = spectra + p * partitionStride + q * arrayFloats;
            FftForward(n, spectrum, workArea, twiddles);
            FftToLaneOrder(n, spectrum, workArea);
        }
    }
    return 0;
}

void Convolver::DoDSP(const PortTerm* inputs) noexcept
{
    const PortTerm* t = inputs;
    input[position] = EvaluatePort(t);
    const int offset = position % kSumFloats;
    if (offset == 0)
        SumAhead();
    for (int q = 0; q < pairCount; ++q) {
        outputs[2 * q] = sums[q * kSumFloats + offset];
        outputs[2 * q + 1] = sums[q * kSumFloats + offset + 1];
    }
    position += 2;
    if (position == nextSubStep)
        RunSubStep();
}

// The output sums of the next eight samples of every pair: (current +
// tail) of partition 0, then those of partitions 1 to K - 1 added in turn.
// Neither section changes before the block ends, and eight samples side by
// side in the lanes keep each sum's order while one pass over the
// partitions, a whole cache line from each array, serves all eight.
void Convolver::SumAhead() noexcept
{
    const std::size_t arrayFloats = 2 * static_cast<std::size_t>(fftPoints);
    const std::size_t stride = partitionStride;
    for (int q = 0; q < pairCount; ++q) {
        const std::size_t b = static_cast<std::size_t>(q) * arrayFloats
                              + static_cast<std::size_t>(position);
        const float* c = current + b;
        const float* p = tail + b;
        const auto pairSum = [&c, &p](int i) {
            return _mm_add_ps(_mm_load_ps(c + 4 * i), _mm_load_ps(p + 4 * i));
        };
        __m128 s0 = pairSum(0);
        __m128 s1 = pairSum(1);
        __m128 s2 = pairSum(2);
        __m128 s3 = pairSum(3);
        for (int k = 1; k < partitionCount; ++k) {
            c += stride;
            p += stride;
            s0 = _mm_add_ps(s0, pairSum(0));
            s1 = _mm_add_ps(s1, pairSum(1));
            s2 = _mm_add_ps(s2, pairSum(2));
            s3 = _mm_add_ps(s3, pairSum(3));
        }
        float* out = sums + q * kSumFloats;
        _mm_store_ps(out, s0);
        _mm_store_ps(out + 4, s1);
        _mm_store_ps(out + 8, s2);
        _mm_store_ps(out + 12, s3);
    }
}

// Computes the next share of the partitions for the next block; at the
// block end also rotates the sections and adds the finished block's own
// partition.
void Convolver::RunSubStep() noexcept
{
    const float newCursor = partitionCursor + partitionsPerSubStep;
    const int upper = newCursor >= static_cast<float>(partitionCount) ? partitionCount
                                                                      : static_cast<int>(newCursor);
    nextSubStep += subStepInterval;
    ComputePartitions(static_cast<int>(partitionCursor), upper);
    if (position < fftPoints) {
        partitionCursor = newCursor;
        return;
    }
    position = 0;
    nextSubStep = subStepInterval;
    partitionCursor = 1.0f;
    rotation = (rotation + 1) % 3;
    float* const sections[3][3] = {{r1, r2, r3}, {r3, r1, r2}, {r2, r3, r1}};
    current = sections[rotation][0];
    tail = sections[rotation][1] + fftPoints;
    next = sections[rotation][2];
    FftForward(2 * fftPoints, input, workArea, twiddles);
    FftToLaneOrder(2 * fftPoints, input, workArea);
    EndBlock();
}

void Convolver::ComputePartitions(int first, int end) noexcept
{
    if (first >= end)
        return;
    const std::size_t points = static_cast<std::size_t>(end - first)
                               * static_cast<std::size_t>(pairCount)
                               * static_cast<std::size_t>(fftPoints);
    if (points < kMinPointsPerFork) {
        for (int k = first; k < end; ++k)
            ComputePartition(k);
        return;
    }
    RunGoverned(governor, first, end, TeamSize(), [this](int k) { ComputePartition(k); });
}

// Partition k of every pair for the next block, from the spectrum of the
// block k blocks before the running one.
void Convolver::ComputePartition(int k) noexcept
{
    const std::size_t arrayFloats = 2 * static_cast<std::size_t>(fftPoints);
    const int slot = (historyIndex - k + partitionCount) % partitionCount;
    const float* x = history + static_cast<std::size_t>(slot) * arrayFloats;
    const float* h = store + static_cast<std::size_t>(k) * partitionStride;
    float* y = next + static_cast<std::size_t>(k) * partitionStride;
    for (int q = 0; q < pairCount; ++q) {
        const std::size_t offset = static_cast<std::size_t>(q) * arrayFloats;
        FftInverseOfProduct(static_cast<int>(arrayFloats), y + offset, x, h + offset, twiddles);
    }
}

// Partition 0 of the block just finished, then the next history slot is
// cleared for the new block. The two run one after the other on the audio
// thread: clearing 2N floats costs less than a fork, and with a single
// partition both use the same slot.
void Convolver::EndBlock() noexcept
{
    const int n = 2 * fftPoints;
    const float* x = input;
    for (int q = 0; q < pairCount; ++q) {
        const std::size_t offset = static_cast<std::size_t>(q) * static_cast<std::size_t>(n);
        FftInverseOfProduct(n, current + offset, x, store + offset, twiddles);
    }
    historyIndex = (historyIndex + 1) % partitionCount;
    input = history + static_cast<std::size_t>(historyIndex) * static_cast<std::size_t>(n);
    std::fill(input, input + n, 0.0f);
}

} // namespace DSP_OBJECTS
