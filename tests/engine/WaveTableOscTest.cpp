// "WAVETABLE_OSC" and its "WT_OSC_OUT" voices, driven through the exports:
// preparation refusals, pitch steps, looping and one-shot voices, trigger
// groups and pools, the voice order, pitches that are not finite,
// team-size independence and allocation.

#include "WaveTableRig.h"
#include "engine/dsp_objects/GuardedTable.h"
#include "support/CountedRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

int Osc(Network& net, const std::vector<float>& values, float basePitch, int rate = 0,
        int accuracy = 0)
{
    const int osc = net.Make(L"WAVETABLE_OSC");
    net.SetBulk(osc, L"TABLE", values);
    net.Set(osc, L"BASE_PITCH", basePitch);
    if (rate > 0)
        net.SetInt(osc, L"SAMPLING_RATE", rate);
    net.SetInt(osc, L"ACCURACY", accuracy);
    return osc;
}

enum VoiceType : int { kLooping = 0, kOneShot = 1 };

int Voice(Network& net, int osc, float pitch, int type, int trigger = 0)
{
    const int voice = net.Make(L"WT_OSC_OUT");
    net.Base(voice, L"PITCH", pitch);
    net.SetInt(voice, L"TYPE", type);
    net.SetInt(voice, L"TRIGGER", trigger);
    net.Append(osc, voice);
    return voice;
}

// The one mouse object of a network; its left and right buttons toggle the
// given trigger numbers.
void Buttons(Network& net, int leftTrigger, int rightTrigger = 0)
{
    const int click = net.Make(L"M_CLICK");
    net.SetInt(click, L"L_TRIGGER", leftTrigger);
    net.SetInt(click, L"R_TRIGGER", rightTrigger);
}

using Floats = std::vector<float>;

// ---------------------------------------------------------------------------
// Preparation

struct PrepareCase {
    const char* name;
    void (*build)(Network&);
    const wchar_t* error; // null: the preparation succeeds
};

const PrepareCase kPrepareCases[] = {
    {"no voice", [](Network& net) { Osc(net, Ramp(17), 1.0f); },
     L"子オブジェクトが登録されていません(WAVETABLE_OSC)"},
    {"a table of 16 values",
     [](Network& net) { Voice(net, Osc(net, Ramp(16), 1.0f), 1.0f, kLooping); },
     L"無効なサイズです(WAVETABLE_OSC)"},
    {"a table of 17 values",
     [](Network& net) { Voice(net, Osc(net, Ramp(17), 1.0f), 1.0f, kLooping); }, nullptr},
    {"no TABLE, and no voice either", [](Network& net) { net.Make(L"WAVETABLE_OSC"); },
     L"初期値が設定されていません(WAVETABLE_OSC)"},
    {"a voice's PITCH unpatched",
     [](Network& net) { net.Append(Osc(net, Ramp(17), 1.0f), net.Make(L"WT_OSC_OUT")); },
     L"入力属性がパッチングされていません(WAVETABLE_OSC)"},
};

TEST(WaveTableOscPrepare, RefusesMissingTableVoicesAndShortTables)
{
    for (const PrepareCase& c : kPrepareCases) {
        SCOPED_TRACE(c.name);
        Network net;
        c.build(net);
        if (c.error == nullptr) {
            EXPECT_EQ(net.Prepare(), 0);
            continue;
        }
        EXPECT_EQ(net.Prepare(), -1);
        EXPECT_EQ(net.LastErrorText(), c.error);
    }
}

TEST(WaveTableOscPrepare, TakesOnlyVoices)
{
    Network net;
    const int osc = Osc(net, Ramp(17), 1.0f);
    EXPECT_EQ(net.Api().AppendObject2Object(osc, net.Make(L"WAVE_READER")), -1);
    EXPECT_EQ(net.LastErrorText(), L"このオブジェクトに対しては追加できません()");
}

// ---------------------------------------------------------------------------
// Pitch

TEST(WaveTableOscPitch, StepsByPitchOverBasePitchTimesRateRatio)
{
    struct Case {
        const char* name;
        int tableRate; // 0: unset, the engine's rate
        float pitch;
        int accuracy;
        Floats expected;
    };
    // Table 0 to 16, BASE_PITCH 1000, engine at 48000 Hz. A looping
    // voice's first output already uses the advanced position.
    const Case cases[] = {
        {"pitch equal to the base pitch", 0, 1000.0f, 0, {1, 2, 3, 4}},
        {"half the base pitch", 0, 500.0f, 0, {0.5f, 1, 1.5f, 2}},
        {"table at half the engine's rate", 24000, 1000.0f, 0, {0.5f, 1, 1.5f, 2}},
        {"negative pitch plays backwards from the end", 0, -1000.0f, 0, {16, 15, 14, 13}},
        {"pitch 0 holds the start", 0, 0.0f, 0, {0, 0, 0, 0}},
        // Whole positions: every other sinc tap sits on a zero.
        {"sinc reads at whole positions", 0, 1000.0f, 1, {1, 2, 3, 4}},
        {"sinc reads wrap backwards", 0, -2000.0f, 1, {15, 13, 11, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaveRig rig;
        rig.Tap(Voice(rig.net, Osc(rig.net, Ramp(17), 1000.0f, c.tableRate, c.accuracy), c.pitch,
                      kLooping));
        ASSERT_EQ(rig.net.Prepare(), 0);
        EXPECT_EQ(rig.Run(4)[0], c.expected);
    }
}

TEST(WaveTableOscPitch, SincReadsMatchTheReference)
{
    std::vector<float> values(50);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>(std::cos(0.4 * static_cast<double>(i)));
    WaveRig rig;
    // 0.375 table samples per sample: every position is exact.
    rig.Tap(Voice(rig.net, Osc(rig.net, values, 1.0f, 0, 1), 0.375f, kLooping));
    ASSERT_EQ(rig.net.Prepare(), 0);
    const Floats out = rig.Run(200)[0];
    for (int n = 0; n < 200; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(out[static_cast<std::size_t>(n)],
                  ReferenceSincRead(values, std::fmod(0.375f * static_cast<float>(n + 1), 50.0f)));
    }
}

// ---------------------------------------------------------------------------
// Triggers

// Table values 1 to 17, so that a silent voice (0) differs from every read.
TEST(WaveTableOscTrigger, OneShotPlaysOnceFromItsTriggerToTheEnd)
{
    WaveRig rig;
    Buttons(rig.net, 3);
    const int osc = Osc(rig.net, Ramp(17, 1.0f, 1.0f), 1000.0f);
    const int shot = rig.Tap(Voice(rig.net, osc, 1000.0f, kOneShot, 3));
    const int never = rig.Tap(Voice(rig.net, osc, 1000.0f, kOneShot, 0));
    const int running = rig.Tap(Voice(rig.net, osc, 1000.0f, kLooping, 0));
    ASSERT_EQ(rig.net.Prepare(), 0);

    auto out = rig.Run(5);
    EXPECT_EQ(out[static_cast<std::size_t>(shot)], Floats(5, 0.0f));
    EXPECT_EQ(out[static_cast<std::size_t>(running)], (Floats{2, 3, 4, 5, 6}));

    rig.net.Api().SetButtonDown(0);
    out = rig.Run(1);
    EXPECT_EQ(out[static_cast<std::size_t>(shot)], Floats{2});
    // Trigger 0 is no trigger: the looping voice runs on.
    EXPECT_EQ(out[static_cast<std::size_t>(running)], Floats{7});

    // Positions 2 to 16, then exactly 17 (the table's first value through
    // the guards), then past the end: silent until the next start.
    out = rig.Run(20);
    Floats expected = Ramp(15, 1.0f, 3.0f);
    expected.push_back(1.0f);
    expected.resize(20, 0.0f);
    EXPECT_EQ(out[static_cast<std::size_t>(shot)], expected);
    EXPECT_EQ(out[static_cast<std::size_t>(never)], Floats(20, 0.0f));
}

// Voices of one one-shot pool start in turn: every sample whose click edges
// carry the trigger's bit starts the next voice, and within a block that
// carries it every sample does.
TEST(WaveTableOscTrigger, OneShotPoolStartsItsVoicesInTurn)
{
    WaveRig rig;
    Buttons(rig.net, 3);
    const int osc = Osc(rig.net, Ramp(17, 1.0f, 1.0f), 1000.0f);
    const int x = rig.Tap(Voice(rig.net, osc, 1000.0f, kOneShot, 3));
    // Sorted before the pool; must not split it or change its order.
    const int other = rig.Tap(Voice(rig.net, osc, 1000.0f, kOneShot, 4));
    const int y = rig.Tap(Voice(rig.net, osc, 1000.0f, kOneShot, 3));
    ASSERT_EQ(rig.net.Prepare(), 0);
    const auto press = [&] { rig.net.Api().SetButtonDown(0); };
    const auto X = [&](const auto& out) { return out[static_cast<std::size_t>(x)]; };
    const auto Y = [&](const auto& out) { return out[static_cast<std::size_t>(y)]; };

    press();
    auto out = rig.Run(1);
    EXPECT_EQ(X(out), Floats{2});
    EXPECT_EQ(Y(out), Floats{0});
    out = rig.Run(3);
    EXPECT_EQ(X(out), (Floats{3, 4, 5}));
    press();
    out = rig.Run(1);
    EXPECT_EQ(Y(out), Floats{2});
    EXPECT_EQ(X(out), Floats{6}); // rings on
    press();
    out = rig.Run(1);
    EXPECT_EQ(X(out), Floats{2});
    EXPECT_EQ(Y(out), Floats{3});
    press();
    out = rig.Run(4);
    EXPECT_EQ(Y(out), (Floats{2, 3, 2, 3}));
    EXPECT_EQ(X(out), (Floats{3, 2, 3, 2}));
    EXPECT_EQ(out[static_cast<std::size_t>(other)], Floats(4, 0.0f));
}

// Looping voices of one trigger restart together at the table's start on
// every sample whose edges carry their bit, and only then.
TEST(WaveTableOscTrigger, LoopingGroupRestartsTogether)
{
    WaveRig rig;
    Buttons(rig.net, 2, 1);
    const int osc = Osc(rig.net, Ramp(40), 1000.0f);
    const int a = rig.Tap(Voice(rig.net, osc, 1000.0f, kLooping, 2));
    const int b = rig.Tap(Voice(rig.net, osc, 2000.0f, kLooping, 2));
    const int c = rig.Tap(Voice(rig.net, osc, 1000.0f, kLooping, 0));
    ASSERT_EQ(rig.net.Prepare(), 0);
    const auto at = [](const auto& out, int k) { return out[static_cast<std::size_t>(k)]; };

    auto out = rig.Run(5);
    EXPECT_EQ(at(out, b), (Floats{2, 4, 6, 8, 10}));
    rig.net.Api().SetButtonDown(1); // trigger 1: not theirs
    out = rig.Run(1);
    EXPECT_EQ(at(out, a), Floats{6});
    EXPECT_EQ(at(out, b), Floats{12});
    rig.net.Api().SetButtonDown(0);
    out = rig.Run(1);
    EXPECT_EQ(at(out, a), Floats{1});
    EXPECT_EQ(at(out, b), Floats{2});
    EXPECT_EQ(at(out, c), Floats{7});
    out = rig.Run(2);
    EXPECT_EQ(at(out, b), (Floats{4, 6}));
    rig.net.Api().SetButtonDown(0);
    out = rig.Run(3);
    EXPECT_EQ(at(out, a), (Floats{1, 1, 1}));
    EXPECT_EQ(at(out, b), (Floats{2, 2, 2}));
    EXPECT_EQ(at(out, c), (Floats{10, 11, 12}));
    out = rig.Run(1);
    EXPECT_EQ(at(out, b), Floats{4});
}

// ---------------------------------------------------------------------------
// Voice order

// Appended as (TYPE 1, TRIGGER 0), (0, 5), (0, 0), (1, 5); processed as
// (0, 5), (0, 0), (1, 5), (1, 0). A voice that patches its pitch from a
// voice processed before it sees that voice's staged pitch; from one
// processed after it, that voice's previous output. Each voice's plane
// shows its own output, so the slots follow the same order.
TEST(WaveTableOscOrder, LoopingBeforeOneShotHighTriggersFirst)
{
    WaveRig rig;
    Buttons(rig.net, 5);
    const int osc = Osc(rig.net, Ramp(17), 1000.0f);
    const int s0 = Voice(rig.net, osc, 7000.0f, kOneShot, 0);
    const int l5 = Voice(rig.net, osc, 500.0f, kLooping, 5);
    const int l0 = Voice(rig.net, osc, 1000.0f, kLooping, 0);
    const int s5 = Voice(rig.net, osc, 1000.0f, kOneShot, 5);
    for (const int source : {l5, s5, s0})
        rig.net.Patch(source, L"OUTPUT", l0, L"PITCH");
    rig.net.Patch(s0, L"OUTPUT", s5, L"PITCH");
    const int tapS0 = rig.Tap(s0);
    const int tapL5 = rig.Tap(l5);
    const int tapL0 = rig.Tap(l0);
    const int tapS5 = rig.Tap(s5);
    ASSERT_EQ(rig.net.Prepare(), 0);
    const auto at = [](const auto& out, int k) { return out[static_cast<std::size_t>(k)][0]; };

    // L0's pitch: 1000 + L5's staged 500 + the idle one-shots' 0.
    auto out = rig.Run(1);
    EXPECT_EQ(at(out, tapL5), 0.5f);
    EXPECT_EQ(at(out, tapL0), 1.5f);
    EXPECT_EQ(at(out, tapS5), 0.0f);
    EXPECT_EQ(at(out, tapS0), 0.0f);
    // Trigger 5 restarts L5 and starts S5, whose pitch sees S0's previous
    // output 0, not its staged 7000.
    rig.net.Api().SetButtonDown(0);
    out = rig.Run(1);
    EXPECT_EQ(at(out, tapL5), 0.5f);
    EXPECT_EQ(at(out, tapL0), 3.0f);
    EXPECT_EQ(at(out, tapS5), 1.0f);
    EXPECT_EQ(at(out, tapS0), 0.0f);
}

// ---------------------------------------------------------------------------
// Lifecycle

// After StopDSP a new preparation starts again with the looping voices at
// the start, the one-shot voices silent and every pool at its first voice.
TEST(WaveTableOscLifecycle, PreparingAgainStartsAfresh)
{
    WaveRig rig;
    Buttons(rig.net, 3);
    const int osc = Osc(rig.net, Ramp(17), 1000.0f);
    const int x = rig.Tap(Voice(rig.net, osc, 1000.0f, kOneShot, 3));
    const int y = rig.Tap(Voice(rig.net, osc, 1000.0f, kOneShot, 3));
    const int looping = rig.Tap(Voice(rig.net, osc, 1000.0f, kLooping, 0));
    // One edge, in a block of one frame: the pool's next voice is then Y.
    const auto render = [&] {
        rig.Run(3);
        rig.net.Api().SetButtonDown(0);
        rig.Run(1);
        return rig.Run(2);
    };
    ASSERT_EQ(rig.net.Prepare(), 0);
    const auto first = render();
    EXPECT_EQ(first[static_cast<std::size_t>(x)], (Floats{2, 3}));
    EXPECT_EQ(first[static_cast<std::size_t>(y)], (Floats{0, 0}));
    EXPECT_EQ(first[static_cast<std::size_t>(looping)], (Floats{5, 6}));
    ASSERT_EQ(rig.net.Api().StopDSP(), 0);
    rig.net.SetBulk(osc, L"TABLE", Ramp(17));
    ASSERT_EQ(rig.net.Prepare(), 0);
    EXPECT_EQ(render(), first);
}

// ---------------------------------------------------------------------------
// Robustness

TEST(WaveTableOscRobustness, NonFiniteAndHugePitchesStayInsideTheTable)
{
    const float wild[] = {kNaN, kInf, -kInf, 1e30f, -1e30f, 3e38f, -3e38f, 1e-45f, 1e9f};
    std::vector<float> values(64);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>(std::sin(0.3 * static_cast<double>(i)));
    for (const int accuracy : {0, 1}) {
        SCOPED_TRACE(accuracy);
        WaveRig rig;
        Buttons(rig.net, 1);
        const int rx = rig.net.Make(L"AUDIO_RECEIVE");
        const int osc = Osc(rig.net, values, 1.0f, 0, accuracy);
        for (const float v : wild) {
            rig.Tap(Voice(rig.net, osc, v, kLooping, 1));
            rig.Tap(Voice(rig.net, osc, v, kOneShot, 1));
        }
        // Voices driven from the input plane: wild for a block, then ordinary.
        for (const int type : {kLooping, kOneShot}) {
            const int voice = rig.net.Make(L"WT_OSC_OUT");
            rig.net.SetInt(voice, L"TYPE", type);
            rig.net.SetInt(voice, L"TRIGGER", 1);
            rig.net.Patch(rx, L"RECEIVE", voice, L"PITCH");
            rig.net.Append(osc, voice);
            rig.Tap(voice);
        }
        ASSERT_EQ(rig.net.Prepare(), 0);

        std::vector<float> wildInput(std::size(wild) * 4);
        for (std::size_t i = 0; i < wildInput.size(); ++i)
            wildInput[i] = wild[i % std::size(wild)];
        const int frames = static_cast<int>(wildInput.size());
        for (const Floats& input : {wildInput, Floats(wildInput.size(), 0.5f), wildInput}) {
            // Every sample of the block starts the one-shots again.
            rig.net.Api().SetButtonDown(0);
            const Floats out = rig.net.Run(frames, rig.planes, input);
            for (const float v : out) {
                ASSERT_TRUE(std::isfinite(v));
                ASSERT_LE(std::fabs(v), accuracy == 0 ? 1.0f : 4.0f);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Threads and allocation

// Called with a few more voices of each type than the fork threshold of
// the read, so that both loops fork when the team has more than one
// thread; one-shot pools restarted by every block; every voice on a plane
// of its own.
Floats RenderManyVoices(int accuracy, int voicesPerKind)
{
    WaveRig rig;
    Buttons(rig.net, 1, 2);
    const int rx = rig.net.Make(L"AUDIO_RECEIVE");
    std::vector<float> values(4801);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>(std::sin(0.002 * static_cast<double>(i * i % 9973)));
    const int osc = Osc(rig.net, values, 440.0f, 44100, accuracy);
    for (int i = 0; i < voicesPerKind; ++i) {
        const float f = static_cast<float>(i);
        const int looping = Voice(rig.net, osc, 110.0f + 3.7f * f, kLooping, i % 3);
        rig.net.Patch(rx, L"RECEIVE", looping, L"PITCH", 0.5f * f);
        rig.Tap(looping);
        rig.Tap(Voice(rig.net, osc, 220.0f + 11.3f * f, kOneShot, 1 + i % 2));
    }
    if (rig.net.Prepare() != 0) {
        ADD_FAILURE() << "preparation failed";
        return {};
    }
    Floats input(64);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<float>(std::sin(0.05 * static_cast<double>(i)) * 40.0);
    Floats all;
    for (int block = 0; block < 6; ++block) {
        rig.net.Api().SetButtonDown(block % 2);
        const Floats out = rig.net.Run(64, rig.planes, input);
        all.insert(all.end(), out.begin(), out.end());
    }
    return all;
}

TEST(WaveTableOscThreads, ResultsDoNotDependOnTheTeamSize)
{
    ExpectSameResultsForTeamSizes(
        [] { return RenderManyVoices(1, DSP_OBJECTS::kMinForkSincReads + 8); });
    ExpectSameResultsForTeamSizes(
        [] { return RenderManyVoices(0, DSP_OBJECTS::kMinForkLinearReads + 8); });
}

TEST(WaveTableOscAllocation, RenderingAllocatesNothing)
{
    for (const int voices : {2, DSP_OBJECTS::kMinForkLinearReads}) {
        SCOPED_TRACE(voices);
        Network net;
        Buttons(net, 1);
        const int osc = Osc(net, Ramp(100), 100.0f, 0, 1);
        const int sum = net.Make(L"AUDIO_SEND");
        for (int i = 0; i < voices; ++i)
            for (const int type : {kLooping, kOneShot})
                net.Patch(Voice(net, osc, 150.0f, type, 1), L"OUTPUT", sum, L"SEND");
        ASSERT_EQ(net.Prepare(), 0);
        const std::vector<float> in(256);
        // Two workers suffice to take the forking path on any machine; what
        // is counted is every block after the first fork.
        const TeamSize team(2);
        const auto pressAfterTheFirstBlock = [&net](int block) {
            if (block > 0)
                net.Api().SetButtonDown(0);
        };
        EXPECT_EQ(
            RenderCountingAllocations(net, in, 1, 256, 4, 1, pressAfterTheFirstBlock).allocations,
            0u);
    }
}

} // namespace
