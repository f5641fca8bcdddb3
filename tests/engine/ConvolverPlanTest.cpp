// How the convolver cuts a response into partitions and a block into
// sub-steps.

#include "engine/dsp_objects/Convolver.h"

#include <gtest/gtest.h>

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

} // namespace
