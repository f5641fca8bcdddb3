// The motors played as the host plays them: sound without any source at
// every load, the same sound from two preparations, and the mouse changing
// it; the left button folds motor and motor 2 softer and leaves motor 3 as
// it is.

#include "PluginSuite.h"

#include "plugins/varno1/EffectIndex.h"
#include "tests/support/TeamSize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

namespace {

constexpr int kMotor = effect_row::kMotor, kMotor2 = effect_row::kMotor2,
              kMotor3 = effect_row::kMotor3;

struct Case {
    int effect;
    int load;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << "effect " << c.effect << ", load " << c.load;
}

// A block boundary about half a second in: events apply before their block.
constexpr long kEventAt = 94 * kRenderBlock;
constexpr long kRunFrames = kEventAt + kRenderRateHz / 4;

class MotorRun : public PluginSuite<Case> {
protected:
    RenderJob Job() const
    {
        RenderJob job;
        job.effect = GetParam().effect;
        job.load = GetParam().load;
        job.frames = kRunFrames;
        job.mouse.push_back({0, MouseEvent::Type::Move, 0.2f, 0.15f});
        return job;
    }

    static RenderResult Played(const RenderJob& job)
    {
        RenderResult r = Render(*plugin, job);
        EXPECT_EQ(r.prepareResult, 0) << testing::PrintToString(r.error);
        EXPECT_EQ(r.nonFinite, 0u);
        return r;
    }

    // Equal up to `at`; the largest difference of both channels after it.
    static float DifferenceAfter(const RenderResult& a, const RenderResult& b, long at)
    {
        const auto split = static_cast<std::ptrdiff_t>(at);
        EXPECT_TRUE(std::equal(a.left.begin(), a.left.begin() + split, b.left.begin()));
        EXPECT_TRUE(std::equal(a.right.begin(), a.right.begin() + split, b.right.begin()));
        return DifferenceFrom(a, b, at);
    }
};

// The worlds move the same way on every preparation, and, with no random
// teleport and no pickup sum, whatever the team size.
TEST_P(MotorRun, SoundsFromSilenceTheSameOnEveryPreparation)
{
    RenderResult first, second, alone;
    {
        const TeamSize twoThreads(2);
        first = Played(Job());
        second = Played(Job());
    }
    {
        const TeamSize oneThread(1);
        alone = Played(Job());
    }
    EXPECT_GT(first.rms, 1e-3);
    EXPECT_GT(first.peak, 1e-2f);
    EXPECT_EQ(first.left, second.left);
    EXPECT_EQ(first.right, second.right);
    EXPECT_EQ(first.left, alone.left);
    EXPECT_EQ(first.right, alone.right);
}

TEST_P(MotorRun, FollowsTheMouse)
{
    RenderJob moved = Job();
    moved.mouse.push_back({kEventAt, MouseEvent::Type::Move, 0.85f, 0.9f});
    EXPECT_GT(DifferenceAfter(Played(Job()), Played(moved), kEventAt), 1e-4f);
}

TEST_P(MotorRun, LeftButtonSoftensOnlyTheFirstTwoMotors)
{
    RenderJob held = Job();
    held.mouse.push_back({kEventAt, MouseEvent::Type::Down, 0.0f, 0.0f, 0});
    const float difference = DifferenceAfter(Played(Job()), Played(held), kEventAt);
    if (GetParam().effect == kMotor3)
        EXPECT_EQ(difference, 0.0f);
    else
        EXPECT_GT(difference, 1e-4f);
}

std::vector<Case> AllCases()
{
    std::vector<Case> cases;
    for (const int effect : {kMotor, kMotor2, kMotor3})
        for (int load = 0; load <= 2; ++load)
            cases.push_back({effect, load});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Loads, MotorRun, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return "Effect" + std::to_string(info.param.effect) + "_Load"
                                    + std::to_string(info.param.load);
                         });

} // namespace
