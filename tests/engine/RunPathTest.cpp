// Preparing and running networks through the exports: planes, ports,
// click edges, the prepare/stop cycle and allocation-free rendering.

#include "support/AllocationCounter.h"
#include "support/Network.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const std::wstring kRunning = L"信号処理実行中はこの関数をコールできません()";

TEST(RunPath, NothingPreparedRefusesTheRunExports)
{
    Network net;
    std::vector<float> out(4, 9.0f);
    const std::vector<float> in(4, 1.0f);
    EXPECT_EQ(net.Api().DoSample(in.data(), out.data(), 4), -1);
    EXPECT_EQ(out, std::vector<float>(4, 9.0f));
    EXPECT_EQ(net.Api().SetMousePos(0.5f, 0.5f), -1);
    EXPECT_EQ(net.Api().SetButtonDown(0), -1);
    EXPECT_EQ(net.Api().SetButtonUp(0), -1);
}

TEST(RunPath, ReceivesAndSendsTakePlanesInCreationOrder)
{
    Network net;
    const int sendA = net.Make(L"AUDIO_SEND");
    const int sendB = net.Make(L"AUDIO_SEND");
    const int rx0 = net.Make(L"AUDIO_RECEIVE");
    const int rx1 = net.Make(L"AUDIO_RECEIVE");
    const int sendC = net.Make(L"AUDIO_SEND");
    net.Base(sendA, L"SEND", 0.5f);
    net.Base(sendB, L"SEND", 0.25f);
    net.Patch(rx1, L"RECEIVE", sendC, L"SEND");
    net.Patch(rx0, L"RECEIVE", sendC, L"SEND", 2.0f);
    ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
    const std::vector<float> in = {1, 2, 3, 4, 10, 20, 30, 40};
    const std::vector<float> out = net.Run(4, 4, in, -1.0f);
    EXPECT_EQ(out, (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f, 0.25f, 0.25f, 0.25f, 0.25f, 12, 24,
                                       36, 48, -1, -1, -1, -1}))
        << "a plane beyond the sends is left as the caller passed it";
}

TEST(RunPath, AStepReadsWhatEarlierStepsWroteInTheSameSample)
{
    // The send created before the receive reads the previous sample's input.
    Network net;
    const int tx = net.Make(L"AUDIO_SEND");
    const int rx = net.Make(L"AUDIO_RECEIVE");
    net.Patch(rx, L"RECEIVE", tx, L"SEND");
    ASSERT_EQ(net.Prepare(), 0);
    EXPECT_EQ(net.Run(3, 1, {1, 2, 3}), (std::vector<float>{0, 1, 2}));
}

TEST(RunPath, PatchesIntoOneInputAddUpWithEveryBase)
{
    Network net;
    const int rx = net.Make(L"AUDIO_RECEIVE");
    const int tx = net.Make(L"AUDIO_SEND");
    net.Patch(rx, L"RECEIVE", tx, L"SEND", 0.5f);
    net.Patch(rx, L"RECEIVE", tx, L"SEND", 0.25f);
    net.Base(tx, L"SEND", 0.5f);
    net.Base(tx, L"SEND", 0.25f);
    ASSERT_EQ(net.Prepare(), 0);
    EXPECT_EQ(net.Run(2, 1, {4.0f, -4.0f}), (std::vector<float>{3.75f, -2.25f}));
}

TEST(RunPath, ZeroFramesTouchNothing)
{
    Network net;
    const int tx = net.Make(L"AUDIO_SEND");
    net.Base(tx, L"SEND", 1.0f);
    ASSERT_EQ(net.Prepare(), 0);
    float in = 0.0f;
    float out = 7.0f;
    EXPECT_EQ(net.Api().DoSample(&in, &out, 0), 0);
    EXPECT_EQ(net.Api().DoSample(&in, &out, -3), 0);
    EXPECT_EQ(out, 7.0f);
}

TEST(RunPath, FailedPreparationLeavesNoRunObjectAndTheNetworkIntact)
{
    Network net;
    const int rx = net.Make(L"AUDIO_RECEIVE");
    const int tx = net.Make(L"AUDIO_SEND");
    EXPECT_EQ(net.Prepare(), -1);
    EXPECT_EQ(net.LastErrorText(), L"入力属性がパッチングされていません(AUDIO_SEND)");
    float buffer[2] = {1, 1};
    EXPECT_EQ(net.Api().DoSample(buffer, buffer, 2), -1);
    net.Patch(rx, L"RECEIVE", tx, L"SEND", -1.0f);
    ASSERT_EQ(net.Prepare(), 0) << "a mended network prepares: no 114 is left over";
    EXPECT_EQ(net.Run(2, 1, {3.0f, 5.0f}), (std::vector<float>{-3.0f, -5.0f}));
}

TEST(RunPath, StoppedNetworkPreparesAgainWithTheNewPatches)
{
    Network net;
    const int rx = net.Make(L"AUDIO_RECEIVE");
    const int tx = net.Make(L"AUDIO_SEND");
    net.Patch(rx, L"RECEIVE", tx, L"SEND");
    ASSERT_EQ(net.Prepare(), 0);
    EXPECT_EQ(net.Run(1, 1, {2.0f}), std::vector<float>{2.0f});
    EXPECT_EQ(net.Api().PatchBase(tx, 0, 1.0f), -1);
    EXPECT_EQ(net.LastErrorText(), kRunning);

    ASSERT_EQ(net.Api().StopDSP(), 0);
    const int osc = net.Make(L"OSCILLATOR");
    net.Base(osc, L"PITCH", 0.0f);
    net.Base(osc, L"PW", 0.0f);
    net.Patch(osc, L"OUTPUT", tx, L"SEND", 10.0f);
    ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
    // The pulse at rest is +1, read a sample late since the oscillator was
    // created after the send; the input still passes.
    EXPECT_EQ(net.Run(2, 1, {2.0f, 3.0f}), (std::vector<float>{2.0f, 13.0f}));
}

TEST(RunPath, RenderingAllocatesNothing)
{
    Network net;
    const int click = net.Make(L"M_CLICK");
    net.SetInt(click, L"L_TRIGGER", 1);
    const int tx = net.Make(L"AUDIO_SEND");
    for (int w = 0; w < 3; ++w) {
        const int osc = net.Make(L"OSCILLATOR");
        net.SetInt(osc, L"WAVEFORM", w);
        net.SetInt(osc, L"SYNC_TRIGGER", 1);
        net.Base(osc, L"PITCH", 440.0f);
        net.Patch(click, L"L_CLICK", osc, L"PW", 10.0f);
        net.Patch(osc, L"OUTPUT", tx, L"SEND");
    }
    ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
    std::vector<float> in(256);
    std::vector<float> out(256);
    net.Api().SetButtonDown(0);
    AllocationCounter counter;
    for (int block = 0; block < 8; ++block)
        net.Api().DoSample(in.data(), out.data(), 256);
    EXPECT_EQ(counter.Count(), 0u);
}

} // namespace
