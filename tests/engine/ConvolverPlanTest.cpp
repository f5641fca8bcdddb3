// How the convolver cuts a response into partitions and a block into
// sub-steps, and how it sums the partitions' shares of its outputs.

#include "engine/core/SinglePrecisionSine.h"
#include "engine/dsp_objects/Convolver.h"
#include "engine/simd/ProcessorFeatures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using DSP_OBJECTS::Convolver;

TEST(ConvolverPlan, PartitionCountIsOneMoreThanWholePartitions)
{
    for (int fftSize = 0; fftSize <= 6; ++fftSize) {
        SCOPED_TRACE(fftSize);
        const int log2N = fftSize + 7;
        const int partition = 64 << fftSize;
        EXPECT_EQ(Convolver::PartitionCount(1, log2N), 1);
        EXPECT_EQ(Convolver::PartitionCount(partition - 1, log2N), 1);
        // A response of exactly one partition gets a second, empty one.
        EXPECT_EQ(Convolver::PartitionCount(partition, log2N), 2);
        EXPECT_EQ(Convolver::PartitionCount(5 * partition + 1, log2N), 6);
    }
    EXPECT_EQ(Convolver::PartitionCount(48000, 7), 751);
    EXPECT_EQ(Convolver::PartitionCount(480000, 12), 235);
}

TEST(ConvolverPlan, SubStepsGrowWithThePartitionsUpToOnePerSample)
{
    struct Case {
        int partitions;
        int fftPoints;
        int subSteps;
    };
    constexpr Case kCases[] = {
        {1, 128, 1},    {2, 128, 1},     {5, 128, 1},     {6, 128, 2},          {7, 128, 2},
        {8, 128, 2},    {9, 128, 2},     {10, 128, 4},    {17, 128, 4},         {18, 128, 8},
        {751, 128, 64}, {7501, 128, 64}, {235, 4096, 64}, {100000, 8192, 4096},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.partitions);
        EXPECT_EQ(Convolver::SubStepCount(c.partitions, c.fftPoints), c.subSteps);
    }
    // With 751 partitions of 64 samples a sub-step falls due every sample:
    // the interval N / S is two float index units.
    EXPECT_EQ(128 / Convolver::SubStepCount(751, 128), 2);
}

// Both forms of the output sums add every partition's share in order of
// partition, float by float, whatever lanes they use: three elements (two
// pairs) and seven partitions at FFT size 0, the shares filled with
// pseudo-random values, every group of blocks of the section.
TEST(ConvolverSums, BothFormsAddTheSharesInOrderOfPartition)
{
    Convolver c;
    const int partitions = 7;
    const std::vector<float> responses(3 * partitions * 64, 0.0f);
    ASSERT_EQ(c.Init(responses.data(), 7, partitions, 3), 0);
    const std::size_t shareFloats = Convolver::kBlockFloats;
    const std::size_t sectionFloats = c.sumsStride * 8;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (std::size_t j = 0; j < sectionFloats; ++j)
        c.current[j] = value(rng);
    for (c.position = 0; c.position < 128; c.position += 2 * 32) {
        SCOPED_TRACE(c.position);
        std::vector<float> expected(2 * Convolver::kSumFloats);
        for (std::size_t q = 0; q < 2; ++q)
            for (std::size_t b = 0; b < Convolver::kSumBlocks; ++b)
                for (std::size_t i = 0; i < shareFloats; ++i) {
                    const float* share =
                        c.current + (static_cast<std::size_t>(c.position) / 16 + b) * c.sumsStride
                        + q * shareFloats + i;
                    float sum = share[0];
                    for (int k = 1; k < partitions; ++k)
                        sum += share[static_cast<std::size_t>(k) * 2 * shareFloats];
                    expected[q * Convolver::kSumFloats + b * shareFloats + i] = sum;
                }
        c.SumAheadSse2();
        EXPECT_EQ(std::memcmp(c.sums.get(), expected.data(), expected.size() * sizeof(float)), 0);
        if (simd::kHasAvx2) {
            std::fill(c.sums.get(), c.sums.get() + expected.size(), 0.0f);
            c.SumAheadAvx2();
            EXPECT_EQ(std::memcmp(c.sums.get(), expected.data(), expected.size() * sizeof(float)),
                      0);
        }
    }
}

} // namespace
