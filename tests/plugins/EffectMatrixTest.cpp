// Every effect of the plug-in at every load with every kind of source
// its flags allow, played as the host plays it for two seconds with the
// mouse moving and both buttons clicked: Prepare accepts it and no sample
// is NaN or infinite. One ctest entry per case, so they spread over the
// cores and a crash names its case.

#include "PluginSuite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

enum class Kind { None, Live, File };

struct Case {
    int effect;
    int load;
    Kind source1;
    Kind source2;
    bool stereo1, stereo2;
    int noSecondLiveInput;
};

std::string Name(Kind kind)
{
    return kind == Kind::None ? "None" : kind == Kind::Live ? "Live" : "File";
}

std::string Name(const Case& c)
{
    return "Effect" + std::to_string(c.effect) + "_Load" + std::to_string(c.load) + "_"
           + Name(c.source1) + "_" + Name(c.source2)
           + (c.source1 == Kind::Live && c.source2 == Kind::Live && c.noSecondLiveInput != 0
                  ? "Shared"
                  : "");
}

void PrintTo(const Case& c, std::ostream* os)
{
    *os << Name(c);
}

std::vector<Kind> KindsOf(std::uint32_t flags)
{
    if (flags == 0)
        return {Kind::None};
    std::vector<Kind> kinds;
    if ((flags & kSourceLive) != 0)
        kinds.push_back(Kind::Live);
    if ((flags & kSourceFile) != 0)
        kinds.push_back(Kind::File);
    return kinds;
}

// The effects and their flags come from the plug-in itself, as the host
// reads them.
std::vector<Case> AllCases()
{
    PluginLibrary plugin;
    std::vector<Case> cases;
    for (int effect = 0; effect < plugin.GetEffectCount(); ++effect) {
        EffectInfo info{};
        if (plugin.GetEffectInfo(static_cast<unsigned>(effect), &info) != 0)
            continue; // the matrix then lacks the row, which EveryRowIsPlayed reports
        const bool stereo1 = (info.input1Flags & kSourceStereoFile) != 0;
        const bool stereo2 = (info.input2Flags & kSourceStereoFile) != 0;
        for (int load = 0; load <= 2; ++load)
            for (const Kind k1 : KindsOf(info.input1Flags))
                for (const Kind k2 : KindsOf(info.input2Flags)) {
                    // A live source 2 has an input of its own; sharing
                    // source 1's needs source 1 to be live too.
                    cases.push_back(
                        {effect, load, k1, k2, stereo1, stereo2, k2 == Kind::Live ? 0 : 1});
                    if (k1 == Kind::Live && k2 == Kind::Live)
                        cases.push_back({effect, load, k1, k2, stereo1, stereo2, 1});
                }
    }
    return cases;
}

Source MakeSource(Kind kind, bool stereo, unsigned seed)
{
    switch (kind) {
    case Kind::Live:
        return LiveSource(Noise(seed));
    case Kind::File:
        return FileSource(44100 / 2, 44100, stereo ? 2 : 1, Noise(seed));
    default:
        return NoSource();
    }
}

class EffectMatrix : public PluginSuite<Case> { };

TEST_P(EffectMatrix, PlaysTwoSecondsOfFiniteSound)
{
    const Case& c = GetParam();
    RenderJob job;
    job.effect = c.effect;
    job.load = c.load;
    job.frames = 2 * kRenderRateHz;
    job.source1 = MakeSource(c.source1, c.stereo1, 1);
    job.source2 = MakeSource(c.source2, c.stereo2, 2);
    job.noSecondLiveInput = c.noSecondLiveInput;
    const auto at = [](double seconds) { return static_cast<long>(seconds * kRenderRateHz); };
    job.mouse = {
        {at(0.0), MouseEvent::Type::Move, 0.3f, 0.6f},
        {at(0.5), MouseEvent::Type::Down, 0.0f, 0.0f, 0},
        {at(0.8), MouseEvent::Type::Up, 0.0f, 0.0f, 0},
        {at(1.0), MouseEvent::Type::Move, 0.9f, 0.1f},
        {at(1.2), MouseEvent::Type::Down, 0.0f, 0.0f, 1},
        {at(1.5), MouseEvent::Type::Up, 0.0f, 0.0f, 1},
        {at(1.7), MouseEvent::Type::Move, 0.05f, 0.95f},
    };
    const RenderResult r = Render(*plugin, job);
    ASSERT_EQ(r.prepareResult, 0) << testing::PrintToString(r.error);
    EXPECT_EQ(r.left.size(), static_cast<std::size_t>(job.frames));
    EXPECT_EQ(r.nonFinite, 0u);
}

INSTANTIATE_TEST_SUITE_P(AllEffects, EffectMatrix, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return Name(info.param);
                         });

// Every row of the plug-in's table is in the matrix at every load.
TEST(EffectMatrixRows, EveryRowIsPlayedAtEveryLoad)
{
    const std::vector<Case> cases = AllCases();
    PluginLibrary plugin;
    ASSERT_EQ(plugin.GetEffectCount(), 20);
    for (int effect = 0; effect < 20; ++effect)
        for (int load = 0; load <= 2; ++load)
            EXPECT_TRUE(
                std::any_of(cases.begin(), cases.end(),
                            [&](const Case& c) { return c.effect == effect && c.load == load; }))
                << "effect " << effect << ", load " << load;
}

} // namespace
