// Each effect of this plug-in at every load with every kind of source its
// flags allow, played as the host plays it: two seconds of noise with the
// mouse moving, no refusal and no non-finite sample; silence from silent
// sources; and a mouse move that changes the sound.

#include "PluginSuite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

enum class Kind { Live, MonoFile, StereoFile, Impulse };

struct Case {
    int effect;
    int load;
    Kind source1;
    Kind source2; // Live with noSecondLiveInput 0; Impulse: a stereo response
    bool secondLiveShared = false;
};

std::string Name(Kind kind)
{
    switch (kind) {
    case Kind::Live:
        return "Live";
    case Kind::MonoFile:
        return "MonoFile";
    case Kind::StereoFile:
        return "StereoFile";
    default:
        return "Impulse";
    }
}

// Names the case in test lists instead of its bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << "effect " << c.effect << ", load " << c.load << ", " << Name(c.source1) << " and "
        << Name(c.source2) << (c.secondLiveShared ? " sharing source 1's input" : "");
}

// A decaying stereo impulse response of 4800 frames.
float Response(int plane, long frame)
{
    return Noise(7)(plane, frame) * std::exp(-static_cast<float>(frame) / 800.0f);
}

Source MakeSource(Kind kind, bool silent, unsigned seed)
{
    const auto signal = silent ? Silence() : Noise(seed);
    switch (kind) {
    case Kind::Live:
        return LiveSource(signal);
    case Kind::MonoFile:
        return FileSource(44100, 44100, 1, signal);
    case Kind::StereoFile:
        return FileSource(44100, 44100, 2, signal);
    default:
        return FileSource(4800, 48000, 2, Response);
    }
}

std::vector<Case> AllCases()
{
    std::vector<Case> cases;
    for (int load = 0; load <= 2; ++load) {
        for (const Kind k : {Kind::Live, Kind::StereoFile}) {
            cases.push_back({8, load, k, Kind::Live});
            cases.push_back({9, load, k, Kind::Impulse});
            cases.push_back({10, load, k, Kind::Impulse});
            cases.push_back({17, load, k, Kind::Live});
            cases.push_back({18, load, k, Kind::Live});
        }
        for (const Kind k1 : {Kind::Live, Kind::MonoFile}) {
            cases.push_back({13, load, k1, Kind::Live});
            for (const Kind k2 : {Kind::Live, Kind::MonoFile})
                cases.push_back({12, load, k1, k2});
        }
        cases.push_back({12, load, Kind::Live, Kind::Live, true});
        for (const Kind k : {Kind::Live, Kind::MonoFile})
            for (const int effect : {14, 15, 16})
                cases.push_back({effect, load, k, Kind::Live});
        for (const Kind k : {Kind::Live, Kind::StereoFile})
            cases.push_back({19, load, k, Kind::Live});
    }
    return cases;
}

class EffectRun : public PluginSuite<Case> {
protected:
    RenderJob Job(bool silent, long frames) const
    {
        const Case& c = GetParam();
        RenderJob job;
        job.effect = c.effect;
        job.load = c.load;
        job.frames = frames;
        job.source1 = MakeSource(c.source1, silent, 1);
        // Effects with one source ignore the second.
        const bool takesSecond = c.effect == 9 || c.effect == 10 || c.effect == 12;
        job.source2 = takesSecond ? MakeSource(c.source2, silent && c.source2 != Kind::Impulse, 2)
                                  : NoSource();
        job.noSecondLiveInput = c.secondLiveShared || !takesSecond ? 1 : 0;
        job.mouse.push_back({0, MouseEvent::Type::Move, 0.2f, 0.15f});
        return job;
    }
};

constexpr long kTwoSeconds = 2 * kRenderRateHz;
// A block boundary about one second in: events apply before their block.
constexpr long kMoveAt = 188 * kRenderBlock;

TEST_P(EffectRun, PlaysFiniteSoundAndFollowsTheMouse)
{
    RenderJob moved = Job(false, kTwoSeconds);
    moved.mouse.push_back({kMoveAt, MouseEvent::Type::Move, 0.85f, 0.9f});
    const RenderResult a = Render(*plugin, moved);
    ASSERT_EQ(a.prepareResult, 0) << a.error;
    EXPECT_EQ(a.nonFinite, 0u);
    EXPECT_GT(a.peak, 1e-4f);

    // The same run without the move: identical up to the move, different
    // a quarter of a second after it.
    RenderJob still = Job(false, kMoveAt + kRenderRateHz / 4);
    const RenderResult b = Render(*plugin, still);
    ASSERT_EQ(b.prepareResult, 0) << b.error;
    EXPECT_TRUE(std::equal(b.left.begin(), b.left.begin() + kMoveAt, a.left.begin()));
    EXPECT_GT(DifferenceFrom(a, b, kMoveAt), 1e-5f);
}

TEST_P(EffectRun, SilentSourcesGiveSilence)
{
    const RenderResult r = Render(*plugin, Job(true, kRenderRateHz / 2));
    ASSERT_EQ(r.prepareResult, 0) << r.error;
    EXPECT_EQ(r.nonFinite, 0u);
    EXPECT_EQ(r.peak, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(AllSources, EffectRun, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             const Case& c = info.param;
                             return "Effect" + std::to_string(c.effect) + "_Load"
                                    + std::to_string(c.load) + "_" + Name(c.source1) + "_"
                                    + Name(c.source2) + (c.secondLiveShared ? "Shared" : "");
                         });

} // namespace
