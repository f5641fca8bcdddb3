// Preparing and running networks through the exports: planes, ports,
// click edges, the prepare/stop cycle and allocation-free rendering.

#include "support/CountedRender.h"
#include "support/Network.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <vector>

namespace {

// Small networks are built by creating modules with Make, linking outputs to inputs with Patch at
// a gain and adding constants with Base; Prepare then has to succeed before Run renders anything.
// Run takes the frame count, then the number of output planes, and its buffers hold one whole
// plane after another. Exports answer 0 when they accept a call and -1 when they refuse it, with
// the reason in LastErrorText. Results are compared exactly, so the inputs and gains are chosen to
// give exact floats.
const std::wstring kRunning = L"信号処理実行中はこの関数をコールできません()";

TEST(RunPath, NothingPreparedRefusesTheRunExports)
{
    Network net;
    std::vector<float> out(4, 9.0f);
    const std::vector<float> in(4, 1.0f);
    EXPECT_EQ(net.Api().DoSample(in.data(), out.data(), 4), -1);
    // The 9s put in beforehand show that a refused call writes no output at all, not even silence.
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
    // Patching rx1 before rx0 shows that planes follow creation, not patching. The third output
    // plane is the second input plane plus twice the first: 10 + 2 x 1 = 12, then 20 + 2 x 2 = 24.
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
    // The send runs first, so its first frame finds the receive's output still at 0, and every
    // later frame is one behind: 1, 2, 3 comes out as 0, 1, 2.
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
    // The two gains make 0.75 and so do the two bases: 0.75 x 4 + 0.75 = 3.75, and 0.75 x -4 +
    // 0.75 = -2.25. Keeping just the last patch or base would change both.
    EXPECT_EQ(net.Run(2, 1, {4.0f, -4.0f}), (std::vector<float>{3.75f, -2.25f}));
}

TEST(RunPath, APortReadsNothingFromCellsOfItsGroupsThatItIsNotPatchedFrom)
{
    // The sixteen receives take slots 0 to 15, four whole groups of four.
    // Patches from two cells of a group are read as a four-wide term, and
    // those of neighbouring groups merge into one term twelve wide; the
    // other cells of the groups hold signals the ports do not take, here
    // not numbers or infinite, and must add nothing to them.
    Network net;
    std::vector<int> rx;
    for (int k = 0; k < 16; ++k)
        rx.push_back(net.Make(L"AUDIO_RECEIVE"));
    const int oneGroup = net.Make(L"AUDIO_SEND");
    net.Patch(rx[0], L"RECEIVE", oneGroup, L"SEND", 0.5f);
    net.Patch(rx[2], L"RECEIVE", oneGroup, L"SEND", 2.0f);
    const int threeGroups = net.Make(L"AUDIO_SEND");
    const struct {
        int cell;
        float gain;
    } patches[] = {{5, 1.0f}, {6, 0.25f}, {8, 0.5f}, {11, 2.0f}, {13, -1.0f}, {14, 0.125f}};
    for (const auto& p : patches)
        net.Patch(rx[static_cast<std::size_t>(p.cell)], L"RECEIVE", threeGroups, L"SEND", p.gain);
    net.Base(threeGroups, L"SEND", 0.5f);
    ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();

    constexpr int kFrames = 3;
    // A weight of 0 does not silence these values, since 0 times NaN or infinity is NaN. One
    // unpatched cell let into a sum would therefore spoil the whole output.
    const float bad[kFrames] = {std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity()};
    std::vector<float> in;
    for (int k = 0; k < 16; ++k) {
        bool patched = k == 0 || k == 2;
        for (const auto& p : patches)
            patched = patched || p.cell == k;
        // A patched receive k carries the constant k + 1, so each output repeats over the frames;
        // the others rotate through the three bad values, meeting each of them once in three
        // frames.
        for (int i = 0; i < kFrames; ++i)
            in.push_back(patched ? static_cast<float>(k + 1) : bad[(k + i) % kFrames]);
    }
    // 0.5 x 1 + 2 x 3, and 6 + 7/4 + 9/2 + 24 - 14 + 15/8 + 0.5: exact in
    // single precision in any order.
    EXPECT_EQ(net.Run(kFrames, 2, in),
              (std::vector<float>{6.5f, 6.5f, 6.5f, 24.625f, 24.625f, 24.625f}));
}

TEST(RunPath, ZeroFramesTouchNothing)
{
    Network net;
    const int tx = net.Make(L"AUDIO_SEND");
    // With this base, even one rendered frame would replace the 7 in out by 1.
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
    // The send's input has neither a patch nor a base, which is what makes preparation fail.
    EXPECT_EQ(net.Prepare(), -1);
    EXPECT_EQ(net.LastErrorText(), L"入力属性がパッチングされていません(AUDIO_SEND)");
    float buffer[2] = {1, 1};
    EXPECT_EQ(net.Api().DoSample(buffer, buffer, 2), -1);
    // Editing is still possible because the failed Prepare did not leave the network in its
    // running state.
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
    // A prepared network refuses edits. The refused base must also leave no trace: had it been
    // kept, the last render below would give 3 and 14 instead of 2 and 13.
    EXPECT_EQ(net.Api().PatchBase(tx, 0, 1.0f), -1);
    EXPECT_EQ(net.LastErrorText(), kRunning);

    ASSERT_EQ(net.Api().StopDSP(), 0);
    const int osc = net.Make(L"OSCILLATOR");
    net.Base(osc, L"PITCH", 0.0f);
    net.Base(osc, L"PW", 0.0f);
    // The first frame reads the oscillator's output as still 0, giving 2 + 10 x 0 = 2; the second
    // reads +1, giving 3 + 10 x 1 = 13.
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
    // One oscillator for each WAVEFORM value from 0 to 2, all with the click patched into PW, so
    // that several oscillator paths run within the counted render.
    for (int w = 0; w < 3; ++w) {
        const int osc = net.Make(L"OSCILLATOR");
        net.SetInt(osc, L"WAVEFORM", w);
        net.SetInt(osc, L"SYNC_TRIGGER", 1);
        net.Base(osc, L"PITCH", 440.0f);
        net.Patch(click, L"L_CLICK", osc, L"PW", 10.0f);
        net.Patch(osc, L"OUTPUT", tx, L"SEND");
    }
    ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
    const std::vector<float> in(256);
    // Pressed before counting starts, so that handling the button in the render is counted too.
    net.Api().SetButtonDown(0);
    EXPECT_EQ(RenderCountingAllocations(net, in, 1, 256, 8).allocations, 0u);
}

} // namespace
