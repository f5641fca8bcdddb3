// Sea spray, koto and the Cretaceous drone played as the host plays them:
// sound from silence at every load, the same output from two preparations
// with a fixed team size, and the mouse and the left button changing what
// is heard.

#include "PluginSuite.h"

#include "plugins/varno1/EffectIndex.h"
#include "tests/support/TeamSize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

namespace {

constexpr int kSeaSpray = effect_row::kSeaSpray, kKoto = effect_row::kKoto,
              kCretaceous = effect_row::kCretaceous;
constexpr long kTwoSeconds = 2 * kRenderRateHz;
// A block boundary about one second in: events apply before their block.
constexpr long kEventAt = 188 * kRenderBlock;

struct Case {
    int effect;
    int load;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << "effect " << c.effect << ", load " << c.load;
}

class WorldEffectRun : public PluginSuite<Case> {
protected:
    static RenderJob Job(const Case& c, long frames)
    {
        RenderJob job;
        job.effect = c.effect;
        job.load = c.load;
        job.frames = frames;
        job.mouse.push_back({0, MouseEvent::Type::Move, 0.3f, 0.25f});
        return job;
    }
};

// None of the three takes a source: the world makes the sound. A move of
// the mouse changes it; until the move, a second preparation plays the
// same samples.
TEST_P(WorldEffectRun, SoundsFromSilenceAndFollowsTheMouse)
{
    const TeamSize twoThreads(2);
    RenderJob moved = Job(GetParam(), kTwoSeconds);
    moved.mouse.push_back({kEventAt, MouseEvent::Type::Move, 0.8f, 0.7f});
    const RenderResult a = Render(*plugin, moved);
    ASSERT_EQ(a.prepareResult, 0) << a.error;
    EXPECT_EQ(a.nonFinite, 0u);
    EXPECT_GT(a.rms, 1e-3);

    const RenderResult b = Render(*plugin, Job(GetParam(), kEventAt + kRenderRateHz / 4));
    ASSERT_EQ(b.prepareResult, 0) << b.error;
    EXPECT_TRUE(std::equal(b.left.begin(), b.left.begin() + kEventAt, a.left.begin()));
    EXPECT_TRUE(std::equal(b.right.begin(), b.right.begin() + kEventAt, a.right.begin()));
    EXPECT_GT(DifferenceFrom(a, b, kEventAt), 1e-4f);
}

std::vector<Case> AllCases()
{
    std::vector<Case> cases;
    for (const int effect : {kSeaSpray, kKoto, kCretaceous})
        for (int load = 0; load <= 2; ++load)
            cases.push_back({effect, load});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Loads, WorldEffectRun, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return "Effect" + std::to_string(info.param.effect) + "_Load"
                                    + std::to_string(info.param.load);
                         });

// Two whole preparations in one process, one thread and two, give the
// same samples: nothing in these networks draws at random.
TEST(WorldEffectRepeat, TwoPreparationsPlayTheSameSamples)
{
    PluginLibrary plugin;
    ASSERT_EQ(plugin.Initialize(), 0) << plugin.LastErrorText();
    for (const int threads : {1, 2}) {
        const TeamSize team(threads);
        for (const int effect : {kSeaSpray, kKoto, kCretaceous}) {
            SCOPED_TRACE("effect " + std::to_string(effect) + ", " + std::to_string(threads)
                         + " threads");
            RenderJob job;
            job.effect = effect;
            job.load = 1;
            job.frames = kRenderRateHz;
            job.mouse.push_back({0, MouseEvent::Type::Move, 0.6f, 0.4f});
            job.mouse.push_back({kRenderRateHz / 2, MouseEvent::Type::Move, 0.2f, 0.1f});
            const RenderResult first = Render(plugin, job);
            const RenderResult second = Render(plugin, job);
            ASSERT_EQ(first.prepareResult, 0) << first.error;
            ASSERT_EQ(second.prepareResult, 0) << second.error;
            EXPECT_GT(first.rms, 1e-3);
            EXPECT_EQ(first.left, second.left);
            EXPECT_EQ(first.right, second.right);
        }
    }
}

// The Cretaceous drone's lightning resets every oscillator at once; the
// koto's button plucks hard.
TEST(WorldEffectButton, LeftButtonChangesTheSound)
{
    PluginLibrary plugin;
    ASSERT_EQ(plugin.Initialize(), 0) << plugin.LastErrorText();
    const TeamSize oneThread(1);
    for (const int effect : {kKoto, kCretaceous}) {
        SCOPED_TRACE(effect);
        RenderJob still;
        still.effect = effect;
        still.load = 0;
        still.frames = kEventAt + kRenderRateHz / 2;
        still.mouse.push_back({0, MouseEvent::Type::Move, 0.5f, 0.2f});
        RenderJob clicked = still;
        clicked.mouse.push_back({kEventAt, MouseEvent::Type::Down, 0.0f, 0.0f, 0});
        clicked.mouse.push_back(
            {kEventAt + kRenderRateHz / 4, MouseEvent::Type::Up, 0.0f, 0.0f, 0});
        const RenderResult a = Render(plugin, still);
        const RenderResult b = Render(plugin, clicked);
        ASSERT_EQ(a.prepareResult, 0) << a.error;
        ASSERT_EQ(b.prepareResult, 0) << b.error;
        EXPECT_EQ(b.nonFinite, 0u);
        EXPECT_TRUE(std::equal(a.left.begin(), a.left.begin() + kEventAt, b.left.begin()));
        EXPECT_GT(DifferenceFrom(a, b, kEventAt), 1e-3f);
    }
}

} // namespace
