// The mouse buttons of the delay effects played as the host plays them: the
// transforming delay's readers change over to their other grains on a
// click and the bubbly delay's left click stirs its grains, while the
// delay forest and the delay grove fire triggers that nothing in their
// networks uses.

#include "PluginSuite.h"

#include "plugins/varno1/EffectIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kDelayGrove = effect_row::kDelayGrove, kDelayForest = effect_row::kDelayForest,
              kTransformingDelay = effect_row::kMorphingDelay,
              kBubbleDelay = effect_row::kBubbleDelay;

struct Case {
    int effect;
    int button; // 0 left, 1 right
    bool changes;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << "effect " << c.effect << ", button " << c.button;
}

class DelayButtons : public PluginSuite<Case> {
protected:
    // Noise into the effect with the pointer near the top (the quickest
    // change-over), and the clicks given.
    RenderResult Play(long frames, const std::vector<long>& clicksAt) const
    {
        RenderJob job;
        job.effect = GetParam().effect;
        job.load = 0;
        job.frames = frames;
        job.source1 = LiveSource(Noise(3));
        job.mouse.push_back({0, MouseEvent::Type::Move, 0.6f, 0.05f});
        for (const long at : clicksAt) {
            job.mouse.push_back({at, MouseEvent::Type::Down, 0.0f, 0.0f, GetParam().button});
            job.mouse.push_back(
                {at + 10 * kRenderBlock, MouseEvent::Type::Up, 0.0f, 0.0f, GetParam().button});
        }
        return Render(*plugin, job);
    }
};

// The recordings start silent and the readers catch up with the newest
// sound after about a second: the click comes at a block boundary
// 1.5 s in.
constexpr long kClickAt = 282 * kRenderBlock;
constexpr long kHalfSecond = 94 * kRenderBlock; // about, on a block boundary
constexpr long kFrames = kClickAt + kHalfSecond;

TEST_P(DelayButtons, AClickChangesTheSoundOnlyWhereItIsUsed)
{
    const RenderResult still = Play(kFrames, {});
    const RenderResult clicked = Play(kFrames, {kClickAt});
    ASSERT_EQ(still.prepareResult, 0) << still.error;
    ASSERT_EQ(clicked.prepareResult, 0) << clicked.error;
    EXPECT_EQ(clicked.nonFinite, 0u);
    EXPECT_GT(still.peak, 1e-4f);
    EXPECT_TRUE(
        std::equal(still.left.begin(), still.left.begin() + kClickAt, clicked.left.begin()));
    if (GetParam().changes)
        EXPECT_GT(DifferenceFrom(still, clicked, kClickAt), 1e-4f);
    else
        EXPECT_EQ(DifferenceFrom(still, clicked, kClickAt), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Delays, DelayButtons,
    ::testing::Values(Case{kTransformingDelay, 1, true}, Case{kBubbleDelay, 0, true},
                      Case{kDelayForest, 0, false}, Case{kDelayForest, 1, false},
                      Case{kDelayGrove, 0, false}, Case{kDelayGrove, 1, false}),
    [](const ::testing::TestParamInfo<Case>& info) {
        return "Effect" + std::to_string(info.param.effect) + "_Button"
               + std::to_string(info.param.button);
    });

class TransformingDelay : public PluginSuite<int> { };

// The readers start on their first grains: a left click changes nothing
// until a right click has moved them to their second grains, and a left
// click then brings them back.
TEST_F(TransformingDelay, LeftClickReturnsToTheFirstGrains)
{
    const auto play = [](const std::vector<std::pair<long, int>>& clicks) {
        RenderJob job;
        job.effect = kTransformingDelay;
        job.load = 1;
        job.frames = kClickAt + 2 * kHalfSecond;
        job.source1 = LiveSource(Noise(4));
        job.mouse.push_back({0, MouseEvent::Type::Move, 0.6f, 0.05f});
        for (const auto& [at, button] : clicks) {
            job.mouse.push_back({at, MouseEvent::Type::Down, 0.0f, 0.0f, button});
            job.mouse.push_back({at + kRenderBlock, MouseEvent::Type::Up, 0.0f, 0.0f, button});
        }
        return Render(*plugin, job);
    };
    const RenderResult none = play({});
    const RenderResult leftOnly = play({{kClickAt, 0}});
    const RenderResult rightOnly = play({{kClickAt, 1}});
    const RenderResult rightThenLeft = play({{kClickAt, 1}, {kClickAt + kHalfSecond, 0}});
    for (const RenderResult* r : {&none, &leftOnly, &rightOnly, &rightThenLeft}) {
        ASSERT_EQ(r->prepareResult, 0) << r->error;
        EXPECT_EQ(r->nonFinite, 0u);
    }
    EXPECT_EQ(DifferenceFrom(none, leftOnly, 0), 0.0f);
    EXPECT_GT(DifferenceFrom(none, rightOnly, kClickAt), 1e-4f);
    EXPECT_TRUE(std::equal(rightOnly.left.begin(), rightOnly.left.begin() + kClickAt + kHalfSecond,
                           rightThenLeft.left.begin()));
    EXPECT_GT(DifferenceFrom(rightOnly, rightThenLeft, kClickAt + kHalfSecond), 1e-4f);
}

} // namespace
