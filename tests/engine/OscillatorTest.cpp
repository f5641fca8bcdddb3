// The oscillator's phases, waveforms, pulse widths and sync resets.

#include "support/Network.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

struct OscSetup {
    int waveform;
    float pitch;
    float pw;
    float initialPhase;
};

// One oscillator into one send; `frames` samples at 48000 Hz.
std::vector<float> Render(const OscSetup& s, int frames)
{
    Network net;
    const int osc = net.Make(L"OSCILLATOR");
    const int tx = net.Make(L"AUDIO_SEND");
    net.SetInt(osc, L"WAVEFORM", s.waveform);
    net.Set(osc, L"INITIAL_PHASE", s.initialPhase);
    net.Base(osc, L"PITCH", s.pitch);
    net.Base(osc, L"PW", s.pw);
    net.Patch(osc, L"OUTPUT", tx, L"SEND");
    EXPECT_EQ(net.Prepare(), 0) << net.LastErrorText();
    return net.Run(frames, 1);
}

TEST(Oscillator, PhaseRunsAQuarterCyclePerSampleAt12kHz)
{
    // The first output already uses the advanced phase: 0.25, 0.5, 0.75, 0.
    EXPECT_EQ(Render({0, 12000.0f, 0.0f, 0.0f}, 5), (std::vector<float>{1, 1, -1, 1, 1}));
    EXPECT_EQ(Render({1, 12000.0f, 0.0f, 0.0f}, 4), (std::vector<float>{0.5f, 0.0f, -0.5f, 1.0f}));
    const std::vector<float> sine = Render({2, 12000.0f, 0.0f, 0.0f}, 4);
    EXPECT_EQ(sine[0], 1.0f);
    EXPECT_NEAR(sine[1], 0.0f, 1e-7f);
    EXPECT_EQ(sine[2], -1.0f);
    EXPECT_EQ(sine[3], 0.0f);
}

TEST(Oscillator, RestingPhases)
{
    struct Row {
        OscSetup setup;
        float expected;
    };
    const Row rows[] = {
        {{2, 0.0f, 0.0f, 90.0f}, 1.0f},
        {{2, 0.0f, 0.0f, 0.0f}, 0.0f},
        {{0, 0.0f, 0.0f, 0.0f}, 1.0f},
        {{1, 0.0f, 0.0f, 0.0f}, 1.0f},
        {{1, 0.0f, 0.0f, 360.0f}, 1.0f},
        // PW -100 stretches the width to 2: the pulse stays at +1.
        {{0, 0.0f, -100.0f, 270.0f}, 1.0f},
        // A PW that is not a number gives the plain ramp and a +1 pulse.
        {{1, 0.0f, std::numeric_limits<float>::quiet_NaN(), 90.0f}, 0.5f},
        {{0, 0.0f, std::numeric_limits<float>::quiet_NaN(), 270.0f}, 1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "waveform " << row.setup.waveform << " phase "
                                        << row.setup.initialPhase << " pw " << row.setup.pw);
        EXPECT_EQ(Render(row.setup, 3), std::vector<float>(3, row.expected));
    }
}

TEST(Oscillator, PulseWidthFiftyShapesEachWaveform)
{
    // At 6000 Hz the phase steps by 1/8: 0.125, 0.25, ... 1.0 -> 0.
    const std::vector<float> pulse = Render({0, 6000.0f, 50.0f, 0.0f}, 8);
    EXPECT_EQ(pulse, (std::vector<float>{1, 1, -1, -1, -1, -1, -1, 1}));
    const std::vector<float> ramp = Render({1, 6000.0f, 50.0f, 0.0f}, 8);
    EXPECT_EQ(ramp, (std::vector<float>{0.5f, 0.0f, -0.5f, -1.0f, -1, -1, -1, 1.0f}));
    const std::vector<float> sine = Render({2, 6000.0f, 50.0f, 0.0f}, 8);
    EXPECT_EQ(sine[0], 1.0f);
    EXPECT_EQ(sine[2], -1.0f);
    for (int i = 4; i < 7; ++i)
        EXPECT_EQ(sine[static_cast<std::size_t>(i)], 0.0f) << i;
}

TEST(Oscillator, NegativePitchRunsBackwardsAndWraps)
{
    EXPECT_EQ(Render({1, -12000.0f, 0.0f, 0.0f}, 4), (std::vector<float>{-0.5f, 0.0f, 0.5f, 1.0f}));
}

TEST(Oscillator, HugeOrNonFinitePitchStaysBounded)
{
    for (const float pitch : {3.0e38f, -3.0e38f, std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(pitch);
        for (const float v : Render({1, pitch, 0.0f, 0.0f}, 16)) {
            EXPECT_GE(v, -1.0f);
            EXPECT_LE(v, 1.0f);
        }
    }
}

class SyncTrigger : public testing::Test {
protected:
    // An oscillator at 12000 Hz reset by trigger 3, which a left press fires.
    void Build(int syncTrigger)
    {
        const int click = net.Make(L"M_CLICK");
        net.SetInt(click, L"L_TRIGGER", 3);
        const int osc = net.Make(L"OSCILLATOR");
        const int tx = net.Make(L"AUDIO_SEND");
        net.SetInt(osc, L"WAVEFORM", 1);
        net.SetInt(osc, L"SYNC_TRIGGER", syncTrigger);
        net.Base(osc, L"PITCH", 12000.0f);
        net.Base(osc, L"PW", 0.0f);
        net.Patch(osc, L"OUTPUT", tx, L"SEND");
        ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
    }
    Network net;
};

TEST_F(SyncTrigger, AnEdgeHoldsThePhaseForItsWholeBlock)
{
    Build(3);
    EXPECT_EQ(net.Run(4, 1), (std::vector<float>{0.5f, 0.0f, -0.5f, 1.0f}));
    net.Api().SetButtonDown(0);
    net.Api().SetButtonUp(0);
    EXPECT_EQ(net.Run(4, 1), std::vector<float>(4, 0.5f));
    // The next block runs freely on from the held phase of 0.25.
    const std::vector<float> fromHeld = {0.0f, -0.5f, 1.0f, 0.5f};
    EXPECT_EQ(net.Run(4, 1), fromHeld);
    // Two presses before one block cancel out.
    net.Api().SetButtonDown(0);
    net.Api().SetButtonDown(0);
    EXPECT_EQ(net.Run(4, 1), fromHeld);
    // A press, a block, a press, a block: an edge in both.
    net.Api().SetButtonDown(0);
    EXPECT_EQ(net.Run(4, 1), std::vector<float>(4, 0.5f));
    net.Api().SetButtonDown(0);
    EXPECT_EQ(net.Run(4, 1), std::vector<float>(4, 0.5f));
}

TEST_F(SyncTrigger, OtherTriggerNumbersAreNotReset)
{
    Build(4);
    net.Api().SetButtonDown(0);
    EXPECT_EQ(net.Run(4, 1), (std::vector<float>{0.5f, 0.0f, -0.5f, 1.0f}));
}

} // namespace
