// Every effect at every sampling rate from 8000 to 96000 Hz, with the mouse
// held at each corner of the picture, its centre and points beyond it:
// Prepare either refuses the rate with its text, or the effect plays a
// second of a sine and a second of noise with no sample that is not finite,
// both buttons clicked on the way; the motors stay within ±2, where a grain
// that has escaped its walls gives thousands. One ctest entry per effect and rate, so
// that they spread over the cores; the mouse positions are the entry's
// cells.

#include "PluginSuite.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct Case {
    int effect;
    int rateHz;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << "effect " << c.effect << " at " << c.rateHz << " Hz";
}

struct Point {
    float x, y;
};

constexpr Point kPoints[] = {{0.0f, 0.0f}, {0.0f, 1.0f},     {1.0f, 0.0f}, {1.0f, 1.0f},
                             {0.5f, 0.5f}, {-0.26f, -0.26f}, {1.5f, 2.0f}, {-10.0f, 0.5f}};

constexpr int kRates[] = {8000, 16000, 22050, 44100, 48000, 96000};

// The lowest rate Prepare accepts for an effect: where its filters are
// tuned, the rate must hold their highest frequency with the mouse over the
// picture within 95 % of its half; where its grains fly between walls, one
// sample's step at the fastest grain's speed must stay within a wall.
int LowestRateHz(int effect)
{
    switch (effect) {
    case 2: // the motor's and motor 3's grains: 20000 units/s, walls 1 unit wide
    case 4:
        return 20000;
    case 12: // the vocoder's top band, 12000 Hz, and its upper filter 7 % above
        return 27032;
    case 14: // the grain-scanned delays' output filters: 200 + 18000 Hz
    case 15:
    case 16:
        return 38316;
    case 17: // the rhythmic delays' top band, 10000 Hz, an octave up
    case 18:
        return 42106;
    case 19: // the bubbly delay's filters: 100 + 10000 Hz
        return 21264;
    default:
        return 0;
    }
}

// What Prepare says at `rateHz`, or null when it plays.
std::wstring Refusal(int effect, int rateHz)
{
    if (rateHz < LowestRateHz(effect))
        return L"このエフェクトには" + std::to_wstring(LowestRateHz(effect))
               + L"Hz以上のサンプリング周波数が必要です";
    // The evolutionary theremin's 20000 Hz band is less than half a period
    // long at 8000 Hz: its world refuses it.
    if (effect == 11 && rateHz == 8000)
        return L"属性値は有効範囲に収まっていません(EVO_WORLD)";
    return L"";
}

constexpr double kSineHz = 440.0;

// A second of a sine, then noise.
std::function<float(int, long)> SineThenNoise(int rateHz)
{
    const auto sine = Sine(kSineHz, rateHz);
    const auto noise = Noise(3);
    return [=](int plane, long frame) {
        return frame < rateHz ? sine(plane, frame) : noise(plane, frame);
    };
}

constexpr int kTableRateHz = 44100;

std::vector<Case> AllCases()
{
    std::vector<Case> cases;
    for (int effect = 0; effect < 20; ++effect)
        for (const int rate : kRates)
            cases.push_back({effect, rate});
    return cases;
}

class RateMouseTable : public PluginSuite<Case> { };

TEST_P(RateMouseTable, EveryCellIsFiniteOrRefused)
{
    const Case& c = GetParam();
    EffectInfo info{};
    ASSERT_EQ(plugin->GetEffectInfo(static_cast<unsigned>(c.effect), &info), 0);
    RenderJob job;
    job.effect = c.effect;
    job.load = 0;
    job.rateHz = c.rateHz;
    job.frames = 2L * c.rateHz;
    // Live input where the effect's flags allow it, else a table at 44100 Hz.
    job.source1 = SourceForFlags(info.input1Flags, SineThenNoise(c.rateHz), 2 * kTableRateHz,
                                 kTableRateHz, SineThenNoise(kTableRateHz));
    if ((info.input2Flags & kSourceLive) != 0)
        job.source2 = LiveSource(SineThenNoise(c.rateHz)); // sharing source 1's input
    else if (info.input2Flags != 0)
        job.source2 = FileSource(4800, kTableRateHz, 2, DecayingResponse());
    const auto at = [&](double seconds) { return static_cast<long>(seconds * c.rateHz); };
    const std::wstring refusal = Refusal(c.effect, c.rateHz);
    for (const Point& p : kPoints) {
        SCOPED_TRACE(testing::Message() << "mouse at (" << p.x << ", " << p.y << ")");
        job.mouse = {
            {0, MouseEvent::Type::Move, p.x, p.y},
            {at(0.5), MouseEvent::Type::Down, 0.0f, 0.0f, 0},
            {at(0.7), MouseEvent::Type::Up, 0.0f, 0.0f, 0},
            {at(1.2), MouseEvent::Type::Down, 0.0f, 0.0f, 1},
            {at(1.4), MouseEvent::Type::Up, 0.0f, 0.0f, 1},
        };
        const RenderResult r = Render(*plugin, job);
        if (!refusal.empty()) {
            EXPECT_EQ(r.prepareResult, -1);
            EXPECT_EQ(r.error, refusal);
            return; // the mouse plays no part in a refusal
        }
        ASSERT_EQ(r.prepareResult, 0) << testing::PrintToString(r.error);
        EXPECT_EQ(r.nonFinite, 0u);
        if (c.effect >= 2 && c.effect <= 4) {
            EXPECT_LE(r.peak, 2.0f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllEffects, RateMouseTable, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return "Effect" + std::to_string(info.param.effect) + "_"
                                    + std::to_string(info.param.rateHz) + "Hz";
                         });

} // namespace
