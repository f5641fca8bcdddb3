#include "Convolver.h"

#include "ConvolverSums.h"
#include "FftKernels.h"
#include "engine/core/AlignedFloats.h"
#include "engine/core/EngineErrors.h"
#include "engine/core/ParallelLoop.h"
#include "engine/core/SinglePrecisionSine.h"
#include "engine/simd/Lanes128.h"
#include "engine/simd/ProcessorFeatures.h"

#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace DSP_OBJECTS {
namespace {

// A team is forked for a range of partitions only when the range holds at
// least this many complex points of products and inverse transforms. A fork
// and join of two threads costs about 2 us on the audio thread
// (BM_OpenMPForkJoin), a product, inverse transform and overlap-add 1 to
// 1.5 ns per point (BM_ForkingConvolver): 4096 points are some 5 us of
// work, of which a second thread takes half, a little more than the price
// of the fork, and the governor keeps the calling thread alone where forks
// lose. Smaller ranges run on the audio thread alone.
constexpr std::size_t kMinPointsPerFork = 4096;

// a x b x c, or false when the product does not fit in a size_t.
bool MultiplySizes(std::size_t a, std::size_t b, std::size_t c, std::size_t& product)
{
    std::size_t ab = 0;
    return !__builtin_mul_overflow(a, b, &ab) && !__builtin_mul_overflow(ab, c, &product);
}

} // namespace

int Convolver::Init(const float* responses, int log2N, int partitions, int elements)
{
    elementCount = elements;
    partitionCount = partitions;
    fftPoints = 1 << log2N;
    position = 0;
    historyIndex = 0;
    pairCount = (elements - 1) / 2 + 1;

    // Every size below comes from the response length and the element
    // count, so each is checked before it can wrap into a short block: the
    // spectra (2N floats per partition and pair), the history (2N per
    // partition), the two sum sections and the overlaps (N per partition
    // and pair each), then the work arrays.
    const std::size_t points = static_cast<std::size_t>(fftPoints);
    const std::size_t arrayFloats = 2 * points;
    const std::size_t pairs = static_cast<std::size_t>(pairCount);
    const std::size_t k = static_cast<std::size_t>(partitions);
    const std::size_t workFloats = kMaxTeam * arrayFloats;
    std::size_t storeFloats = 0;
    if (!MultiplySizes(5 * pairs + 2, k, points, storeFloats)
        || __builtin_add_overflow(storeFloats, workFloats, &storeFloats))
        return SetErrorMessage(kErrInternal);
    store = AllocZeroedLines(storeFloats);
    if (store == nullptr)
        return SetErrorMessage(kErrInternal);
    if (AllocZeroedFloats(sums, pairs * kSumFloats) != 0)
        return -1;
    twiddles = AllocAlignedFloats(static_cast<std::size_t>(FftTwiddleFloats(fftPoints)));
    if (twiddles == nullptr)
        return SetErrorMessage(kErrInternal);
    workArea = AllocAlignedInts(static_cast<std::size_t>(FftWorkAreaInts(fftPoints)));
    if (workArea == nullptr)
        return SetErrorMessage(kErrInternal);

    partitionStride = pairs * arrayFloats;
    const std::size_t sectionFloats = k * pairs * points;
    float* const spectra = store.get();
    history = spectra + k * partitionStride;
    current = history + k * arrayFloats;
    next = current + sectionFloats;
    overlaps = next + sectionFloats;
    work = overlaps + sectionFloats;
    input = history;
    sumsStride = k * pairs * kBlockFloats;

    const int n = 2 * fftPoints;
    FftMakeTwiddles(n, workArea.get(), twiddles.get());

    const int subSteps = SubStepCount(partitions, fftPoints);
    partitionCursor = 1.0f;
    subStepInterval = fftPoints / subSteps;
    nextSubStep = subStepInterval;
    partitionsPerSubStep = static_cast<float>(partitions * 1.05 / subSteps);

    // The responses' spectra carry the inverse transform's factor 1/N.
    const float scale = static_cast<float>(1.0 / fftPoints);
    const std::size_t partitionLength = points / 2;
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
            FftForward(n, spectrum, workArea.get(), twiddles.get());
            FftToLaneOrder(n, spectrum, workArea.get());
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
    const float* sum = sums.get() + offset / kBlockFloats * kBlockFloats
                       + offset % kBlockFloats / 2;
    for (int q = 0; q < pairCount; ++q) {
        outputs[2 * q] = sum[q * kSumFloats];
        outputs[2 * q + 1] = sum[q * kSumFloats + kBlockFloats / 2];
    }
    position += 2;
    if (position == nextSubStep)
        RunSubStep();
}

// The output sums of the next blocks of eight samples of every pair:
// partition 0's share, then those of partitions 1 to K - 1 added in turn.
// The section does not change before the block ends; each block's shares
// are whole cache lines, read in one sweep.
void Convolver::SumAhead() noexcept
{
    (this->*kSumAhead)();
}

const Convolver::SumAheadForm Convolver::kSumAhead = simd::HasAvx2() ? &Convolver::SumAheadAvx2
                                                                     : &Convolver::SumAheadSse2;

// Two blocks at a time: their eight sums fill half the registers.
void Convolver::SumAheadSse2() noexcept
{
    const std::size_t stride = static_cast<std::size_t>(pairCount) * kBlockFloats;
    const float* shares = current + static_cast<std::size_t>(position / kBlockFloats) * sumsStride;
    for (int q = 0; q < pairCount; ++q) {
        for (int b = 0; b < kSumBlocks; b += 2)
            ConvolverSums<simd::F32x4>::Run<2>(shares + b * sumsStride + q * kBlockFloats,
                                               sumsStride, stride, partitionCount,
                                               sums.get() + q * kSumFloats + b * kBlockFloats);
    }
}

// Computes the next share of the partitions for the next block; at the
// block end also adds the finished block's own partition and swaps the sum
// sections.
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
    FftForward(2 * fftPoints, input, workArea.get(), twiddles.get());
    FftToLaneOrder(2 * fftPoints, input, workArea.get());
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
            ComputePartition(k, work);
        return;
    }
    // Each thread of the team transforms in its own work array; a thread
    // alone may take any.
    RunGoverned(governor, first, end, TeamSize(), [this](int k) {
        const std::size_t thread = static_cast<std::size_t>(omp_get_thread_num() % kMaxTeam);
        ComputePartition(k, work + thread * 2 * static_cast<std::size_t>(fftPoints));
    });
}

// Partition k of every pair for the next block, from the spectrum of the
// block k blocks before the running one (for k = 0 at the block end, the
// block just finished).
void Convolver::ComputePartition(int k, float* workArray) noexcept
{
    const int n = 2 * fftPoints;
    const std::size_t arrayFloats = static_cast<std::size_t>(n);
    const std::size_t pairs = static_cast<std::size_t>(pairCount);
    const std::size_t partition = static_cast<std::size_t>(k);
    const int slot = (historyIndex - k + partitionCount) % partitionCount;
    const float* x = history + static_cast<std::size_t>(slot) * arrayFloats;
    const float* h = store.get() + partition * partitionStride;
    for (std::size_t q = 0; q < pairs; ++q) {
        const std::size_t share = partition * pairs + q;
        FftInverseOfProductOverlapAdd(n, x, h + q * arrayFloats, twiddles.get(), workArray,
                                      overlaps + share * static_cast<std::size_t>(fftPoints),
                                      next + share * kBlockFloats,
                                      static_cast<std::ptrdiff_t>(sumsStride));
    }
}

// Partition 0 from the block just finished, the sum sections swapped, then
// the next history slot is cleared for the new block. All run one after the
// other on the audio thread: clearing 2N floats costs less than a fork, and
// with a single partition the transform and the clearing use the same slot.
void Convolver::EndBlock() noexcept
{
    ComputePartition(0, work);
    std::swap(current, next);
    const std::size_t arrayFloats = 2 * static_cast<std::size_t>(fftPoints);
    historyIndex = (historyIndex + 1) % partitionCount;
    input = history + static_cast<std::size_t>(historyIndex) * arrayFloats;
    std::fill(input, input + arrayFloats, 0.0f);
}

} // namespace DSP_OBJECTS
