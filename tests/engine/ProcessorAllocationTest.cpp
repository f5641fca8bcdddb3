// Rendering a network of every processor built here, with clicks that start
// fades and every opcode variant present, allocates nothing.

#include "support/CountedRender.h"
#include "support/Network.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A single sine drives a distortion, an inverse, three filters, a switch with six elements and
// three modulation matrices, directly or through the distortion, and their outputs all meet in one
// send. The network is prepared first, so the count covers only the rendering that follows. A
// button press during that rendering brings the switch's trigger handling into the count as well.
TEST(Processors, RenderWithoutAllocating)
{
    Network net;
    const int click = net.Make(L"M_CLICK");
    net.SetInt(click, L"L_TRIGGER", 2);
    const int osc = net.MakeSine(220.0f);
    const int tx = net.Make(L"AUDIO_SEND");

    const int dist = net.Make(L"DISTORTION");
    net.Set(dist, L"PUSH_BACK", 70.0f);
    net.Patch(osc, L"OUTPUT", dist, L"INPUT");
    net.Base(dist, L"GAIN", 3.0f);
    net.Patch(dist, L"OUTPUT", tx, L"SEND");

    const int inv = net.Make(L"INVERSE");
    net.Set(inv, L"MAX", 4.0f);
    net.Set(inv, L"MIN", -4.0f);
    net.Patch(osc, L"OUTPUT", inv, L"INPUT");
    net.Patch(inv, L"OUTPUT", tx, L"SEND");

    for (int type = 0; type < 3; ++type) {
        const int filter = net.Make(L"FILTER");
        net.SetInt(filter, L"TYPE", type);
        net.Patch(dist, L"OUTPUT", filter, L"INPUT");
        // The sine is patched on top of the base of 1000, so the filter's frequency is driven by a
        // signal instead of resting at a constant.
        net.Patch(osc, L"OUTPUT", filter, L"FREQ", 500.0f);
        net.Base(filter, L"FREQ", 1000.0f);
        net.Base(filter, L"Q", 2.0f);
        net.Patch(filter, L"OUTPUT", tx, L"SEND");
    }

    const int sw = net.Make(L"SWITCH");
    net.SetInt(sw, L"TIRGGER_A", 1);
    // This is the number the click's left button fires, so the press below reaches the B side;
    // nothing here fires trigger 1.
    net.SetInt(sw, L"TIRGGER_B", 2);
    net.Base(sw, L"DECAY_TIME", 5.0f);
    for (int j = 0; j < 6; ++j) {
        const int element = net.Make(L"SWITCH_ELEMENT");
        net.Append(sw, element);
        net.Patch(osc, L"OUTPUT", element, L"INPUT_A");
        net.Patch(dist, L"OUTPUT", element, L"INPUT_B");
        net.Patch(element, L"OUTPUT", tx, L"SEND");
    }

    struct MatrixShape {
        int carriers;
        bool mixedModes;
    };
    // 300161, 300160 and 300162.
    for (const auto [carriers, mixedModes] :
         {MatrixShape{3, false}, MatrixShape{10, false}, MatrixShape{10, true}}) {
        const int matrix = net.Make(L"AM_MATRIX");
        for (int i = 0; i < carriers; ++i) {
            const int carrier = net.Make(L"AM_CARRIER");
            net.Append(matrix, carrier);
            net.Patch(osc, L"OUTPUT", carrier, L"INPUT");
            net.Patch(carrier, L"OUTPUT", tx, L"SEND");
        }
        for (int mode = 0; mode < 5; ++mode) {
            const int modulator = net.Make(L"AM_MODULATOR");
            // Unmixed matrices get five modulators of mode 0; the mixed one gets modes 0 to 4, one
            // of each.
            net.SetInt(modulator, L"MODE", mixedModes ? mode : 0);
            net.Append(matrix, modulator);
            net.Patch(dist, L"OUTPUT", modulator, L"INPUT");
        }
    }
    // A failed preparation ends the test here, since a count of 0 from an unprepared network would
    // prove nothing.
    ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();

    const std::vector<float> in(256, 0.0f);
    // Pressing partway through, not before the render, puts the trigger's work among blocks
    // already being counted.
    const auto pressAtBlock3 = [&net](int block) {
        if (block == 3)
            net.Api().SetButtonDown(0);
    };
    EXPECT_EQ(RenderCountingAllocations(net, in, 1, 256, 8, 0, pressAtBlock3).allocations, 0u);
}

} // namespace
