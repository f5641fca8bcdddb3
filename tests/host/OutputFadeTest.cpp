// The 0.1 s fade-out both output devices end a run with, in the block
// sizes they run: whatever the blocks, the same level frame by frame.

#include "host/core/OutputFade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The faded frames of a constant 1 on the left and -1 on the right, in
// blocks of `blockFrames`, until the fade is silent and one block more.
std::vector<float> Faded(int blockFrames, std::vector<float>* right)
{
    OutputFade fade;
    std::vector<float> left;
    right->clear();
    bool silentBlock = false;
    while (!silentBlock) {
        silentBlock = fade.Silent();
        std::vector<float> l(static_cast<std::size_t>(blockFrames), 1.0f);
        std::vector<float> r(static_cast<std::size_t>(blockFrames), -1.0f);
        fade.Apply(l.data(), r.data(), blockFrames);
        left.insert(left.end(), l.begin(), l.end());
        right->insert(right->end(), r.begin(), r.end());
    }
    return left;
}

TEST(OutputFade, LastsATenthOfASecondInEveryBlockSize)
{
    EXPECT_EQ(OutputFade::kFrames, 4800);
    EXPECT_EQ(OutputFade::kStep, 1.0f / 4800.0f);
    // The driver's buffer sizes from 1 to 10000 frames, and the wave
    // devices' blocks of an eighth of 8 to 10000 frames.
    for (int block : {1, 7, 64, 256, 512, 1250, 4800, 4801, 10000}) {
        SCOPED_TRACE(block);
        std::vector<float> right;
        const std::vector<float> left = Faded(block, &right);
        const auto sounding = std::find(left.begin(), left.end(), 0.0f) - left.begin();
        // Float steps leave the 4801st frame at 1.9e-5; the next is 0.
        ASSERT_EQ(sounding, 4801);
        EXPECT_EQ(left[0], 1.0f) << "the first frame keeps its level";
        EXPECT_GT(left[4800], 0.0f);
        EXPECT_LT(left[4800], 2e-5f);
        for (std::size_t i = 0; i < left.size(); ++i) {
            // The straight line from 1 to 0, from which 4800 float steps
            // drift by at most 3.7e-5 (at the middle).
            const double line = std::max(0.0, 1.0 - static_cast<double>(i) / 4800.0);
            ASSERT_NEAR(left[i], line, 4e-5) << i;
            ASSERT_EQ(right[i], -left[i]) << i;
        }
        EXPECT_TRUE(
            std::all_of(left.begin() + sounding, left.end(), [](float x) { return x == 0.0f; }));
    }
}

TEST(OutputFade, IsSilentOnlyOnceTheLevelReachedZeroAndRestartsAtFull)
{
    OutputFade fade;
    std::vector<float> left(4800, 1.0f), right(4800, 1.0f);
    fade.Apply(left.data(), right.data(), 4800);
    EXPECT_FALSE(fade.Silent()) << "one frame of the fade is still to come";
    float l = 1.0f, r = 1.0f;
    fade.Apply(&l, &r, 1);
    EXPECT_GT(l, 0.0f);
    EXPECT_TRUE(fade.Silent());
    fade.Restart();
    EXPECT_FALSE(fade.Silent());
    l = r = 0.25f;
    fade.Apply(&l, &r, 1);
    EXPECT_EQ(l, 0.25f);
}

} // namespace
