// Each effect of this plug-in at every load with every kind of source its
// flags allow, played as the host plays it: two seconds of noise with the
// mouse moving, no refusal and no non-finite sample; silence from silent
// sources; and a mouse move that changes the sound.

#include "PluginSuite.h"

#include "plugins/varno1/EffectIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

enum class Kind { Live, MonoFile, StereoFile, Impulse };

struct Case {
    int effect;
    int load;
    Kind source1;
    // Live with noSecondLiveInput 0 (and where the effect takes no source 2);
    // Impulse: a stereo response.
    Kind source2;
    bool takesSecond;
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
        return FileSource(4800, 48000, 2, DecayingResponse());
    }
}

// Live where the flags allow it, then a file loaded as the flags say.
std::vector<Kind> KindsOf(std::uint32_t flags)
{
    std::vector<Kind> kinds;
    if ((flags & kSourceLive) != 0)
        kinds.push_back(Kind::Live);
    if ((flags & kSourceFile) != 0)
        kinds.push_back((flags & kSourceStereoFile) != 0 ? Kind::StereoFile : Kind::MonoFile);
    return kinds;
}

// Every effect that takes a source, with each kind its flags allow, read
// from the plug-in as the host reads them. The evolutionary effects have a
// suite of their own, with material made for their worlds.
std::vector<Case> AllCases()
{
    PluginLibrary plugin;
    std::vector<Case> cases;
    for (int effect = 0; effect < plugin.GetEffectCount(); ++effect) {
        if (effect == effect_row::kEvoVocoderVocal || effect == effect_row::kEvoVocoderPercussion
            || effect == effect_row::kEvoTheremin)
            continue;
        EffectInfo info{};
        if (plugin.GetEffectInfo(static_cast<unsigned>(effect), &info) != 0
            || info.input1Flags == 0)
            continue;
        const bool takesSecond = info.input2Flags != 0;
        // A second source that must be a file is a box's impulse response.
        const std::vector<Kind> seconds = !takesSecond ? std::vector<Kind>{Kind::Live}
                                          : (info.input2Flags & kSourceLive) == 0
                                              ? std::vector<Kind>{Kind::Impulse}
                                              : KindsOf(info.input2Flags);
        for (int load = 0; load <= 2; ++load)
            for (const Kind k1 : KindsOf(info.input1Flags))
                for (const Kind k2 : seconds) {
                    cases.push_back({effect, load, k1, k2, takesSecond});
                    if (takesSecond && k1 == Kind::Live && k2 == Kind::Live)
                        cases.push_back({effect, load, k1, k2, takesSecond, true});
                }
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
        job.source2 = c.takesSecond ? MakeSource(c.source2, silent && c.source2 != Kind::Impulse, 2)
                                    : NoSource();
        job.noSecondLiveInput = c.secondLiveShared || !c.takesSecond ? 1 : 0;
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
