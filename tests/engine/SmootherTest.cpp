// Smoothing coefficients and state allocation.

#include "engine/core/Smoother.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Setup derives the coefficients and allocates zeroed state, which Release frees; a second Release
// must be harmless.
TEST(Smoother, MouseSetupAt48kHz)
{
    Smoother s;
    ASSERT_EQ(s.Setup(3, 0.05f, -60.0f, 48000, 0.00001f, false), 0);
    // This is 1 - residualGain^(halfSamplePeriod / time): 1 - 0.001^(1 / 4800), the residual gain
    // being -60 dB as a float.
    EXPECT_EQ(s.coefficient, 0.0014380806f);
    EXPECT_EQ(s.timedCoefficient, s.coefficient);
    EXPECT_EQ(s.residualGain, 0.0010000000474974513);
    EXPECT_EQ(s.halfSamplePeriod, 0.5 / 48000);
    EXPECT_EQ(s.flushThreshold, 0.00001f);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s.state[i], 0.0f);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(s.state.get()) % 16, 0u);
    s.Release();
    EXPECT_EQ(s.state, nullptr);
    s.Release();
}

TEST(Smoother, ZeroOrNaNTimeMeansNoSmoothing)
{
    Smoother s;
    ASSERT_EQ(s.Setup(1, 0.0f, -60.0f, 48000, 0.0f, false), 0);
    EXPECT_EQ(s.coefficient, 1.0f);
    s.SetTime(0.05f);
    EXPECT_EQ(s.timedCoefficient, 0.0014380806f);
    EXPECT_EQ(s.coefficient, 1.0f) << "SetTime changes only the timed coefficient";
    // The formula would pass NaN on, so this case needs its own answer, 1.
    s.SetTime(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(s.timedCoefficient, 1.0f);
    s.Release();
}

TEST(Smoother, PackedFormHoldsWholeGroupsOfFour)
{
    Smoother s;
    ASSERT_EQ(s.Setup(5, 0.1f, -60.0f, 48000, 0.0f, true), 0);
    // Five channels round up to eight floats, so the second state starts at 8 and both together
    // fill 16.
    EXPECT_EQ(s.state2, s.state.get() + 8);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(s.state[i], 0.0f);
    s.Release();
}

} // namespace
