// The switch's cross-fades, driven by mouse clicks through the exports: a
// click object binds the left and right buttons to trigger numbers, and a
// press is seen as an edge by the next block.

#include "support/Network.h"
#include "support/RampProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct SwitchSetup {
    int triggers[4] = {0, 0, 0, 0};
    float decayMs = 1.0f;
    int elements = 1;
    // Base value of element j's input of letter k: inputs[k] + j; letters
    // without a value stay unpatched.
    bool patched[4] = {true, true, true, true};
    float inputs[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// Makes a switch whose element outputs go to consecutive sends; returns the
// switch.
int MakeSwitch(Network& net, const SwitchSetup& s)
{
    const int sw = net.Make(L"SWITCH");
    const wchar_t* triggerNames[] = {L"TIRGGER_A", L"TIRGGER_B", L"TIRGGER_C", L"TIRGGER_D"};
    const wchar_t* inputNames[] = {L"INPUT_A", L"INPUT_B", L"INPUT_C", L"INPUT_D"};
    for (int k = 0; k < 4; ++k)
        net.SetInt(sw, triggerNames[k], s.triggers[k]);
    net.Base(sw, L"DECAY_TIME", s.decayMs);
    for (int j = 0; j < s.elements; ++j) {
        const int element = net.Make(L"SWITCH_ELEMENT");
        net.Append(sw, element);
        for (int k = 0; k < 4; ++k)
            if (s.patched[k])
                net.Base(element, inputNames[k], s.inputs[k] + static_cast<float>(j));
        const int tx = net.Make(L"AUDIO_SEND");
        net.Patch(element, L"OUTPUT", tx, L"SEND");
    }
    return sw;
}

void MakeClick(Network& net, int leftTrigger, int rightTrigger)
{
    const int click = net.Make(L"M_CLICK");
    net.SetInt(click, L"L_TRIGGER", leftTrigger);
    net.SetInt(click, L"R_TRIGGER", rightTrigger);
}

// A press of a button; its edge reaches the next block.
void Press(Network& net, int button)
{
    net.Api().SetButtonDown(button);
    net.Api().SetButtonUp(button);
}

// Right after preparation the fade coefficient glides from its 0.1 ms
// value (0.5130325 at 48000 Hz) through the 1 ms stage (0.0694280); with a
// DECAY_TIME of 0.1 ms its target stays there. A fade from 0 to 1 started
// at the first sample follows the two cascaded stages with that gliding
// coefficient.
TEST(Switch, FadeFollowsTheSmootherFigures)
{
    Network net(SharedEngine(), kRate);
    MakeClick(net, 1, 0);
    SwitchSetup s;
    s.triggers[0] = 3;
    s.triggers[1] = 1;
    s.decayMs = 0.1f;
    s.inputs[1] = 1.0f;
    MakeSwitch(net, s);
    ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
    Press(net, 0);
    constexpr int kFrames = 300;
    const std::vector<float> out = net.Run(kFrames, 1);

    const float ca = 0.0694280f;
    const float timed = 0.5130325f;
    float a = 0.0f, cw = timed;
    float stage[2] = {0.0f, 0.0f}, weight[2] = {1.0f, 0.0f};
    const float target[2] = {0.0f, 1.0f};
    for (int n = 0; n < kFrames; ++n) {
        a = a + (timed - a) * ca;
        cw = cw + (a - cw) * ca;
        for (int k = 0; k < 2; ++k) {
            stage[k] = stage[k] + (target[k] - stage[k]) * cw;
            weight[k] = weight[k] + (stage[k] - weight[k]) * cw;
        }
        const float expected = weight[1] * (1.0f / (weight[0] + weight[1]));
        // The figures carry seven digits.
        ASSERT_NEAR(out[static_cast<std::size_t>(n)], expected, 2e-6f) << "sample " << n;
    }
}

// Once the coefficient has settled on DECAY_TIME, a fade from one constant
// to another follows the two-stage step response 1 - d^n (1 + n k), with
// k = 1 - 0.001^(0.5 / (rate x time)) and d = 1 - k: each stage closes 60 dB
// of its distance within 2 x DECAY_TIME.
TEST(Switch, SettledFadeReachesSixtyDecibelsInTwiceTheDecayTime)
{
    for (const float decayMs : {2.0f, 20.0f}) {
        SCOPED_TRACE(decayMs);
        Network net(SharedEngine(), kRate);
        MakeClick(net, 1, 0);
        SwitchSetup s;
        s.triggers[0] = 3;
        s.triggers[1] = 1;
        s.decayMs = decayMs;
        s.inputs[1] = 1.0f;
        MakeSwitch(net, s);
        ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
        net.Run(4800, 1);
        Press(net, 0);
        const int frames = static_cast<int>(4.0f * decayMs * 48.0f);
        const std::vector<float> out = net.Run(frames, 1);
        const double k = 1.0 - std::pow(0.001, 0.5 / (kRate * decayMs * 0.001));
        for (int n = 1; n <= frames; ++n) {
            const double expected = 1.0 - std::pow(1.0 - k, n) * (1.0 + n * k);
            // Single-precision stages over up to 3840 samples.
            ASSERT_NEAR(out[static_cast<std::size_t>(n - 1)], expected, 2e-5) << "sample " << n;
        }
    }
}

TEST(Switch, PlaysTheFirstLetterWithATriggerAndFadesOnItsClick)
{
    Network net(SharedEngine(), kRate);
    MakeClick(net, 7, 5);
    SwitchSetup s;
    s.triggers[0] = 3;
    s.triggers[2] = 5;
    s.elements = 2;
    s.patched[1] = s.patched[3] = false;
    s.inputs[0] = 0.25f;
    s.inputs[2] = -2.0f;
    MakeSwitch(net, s);
    ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
    // The weight is normalised as w x (1 / w), which may be one unit in the
    // last place away from 1.
    std::vector<float> out = net.Run(480, 2);
    for (int n = 0; n < 480; ++n) {
        ASSERT_FLOAT_EQ(out[static_cast<std::size_t>(n)], 0.25f) << "sample " << n;
        ASSERT_FLOAT_EQ(out[static_cast<std::size_t>(480 + n)], 1.25f) << "sample " << n;
    }
    // Trigger 7 belongs to no letter.
    Press(net, 0);
    out = net.Run(480, 2);
    EXPECT_FLOAT_EQ(out[479], 0.25f);
    Press(net, 1);
    out = net.Run(4800, 2);
    EXPECT_NEAR(out[4799], -2.0f, 1e-5f);
    EXPECT_NEAR(out[2 * 4800 - 1], -1.0f, 1e-5f);
}

TEST(Switch, TriggerNumbersMapToTheirClickBits)
{
    for (const int trigger : {1, 32}) {
        SCOPED_TRACE(trigger);
        Network net(SharedEngine(), kRate);
        MakeClick(net, trigger, 0);
        SwitchSetup s;
        s.triggers[0] = trigger == 1 ? 2 : 31;
        s.triggers[3] = trigger;
        s.inputs[3] = 1.0f;
        MakeSwitch(net, s);
        ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
        EXPECT_FLOAT_EQ(net.Run(96, 1)[95], 0.0f);
        Press(net, 0);
        EXPECT_NEAR(net.Run(960, 1)[959], 1.0f, 1e-5f);
    }
}

// Two letters with one trigger number: the earlier is selected on every
// click, but the later one's inputs are still read and must be patched.
TEST(Switch, EarlierLetterWinsASharedTrigger)
{
    SwitchSetup s;
    s.triggers[0] = 1;
    s.triggers[1] = 2;
    s.triggers[2] = 2;
    s.inputs[1] = 1.0f;
    s.inputs[2] = 5.0f;
    {
        Network net(SharedEngine(), kRate);
        MakeClick(net, 2, 0);
        MakeSwitch(net, s);
        ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
        Press(net, 0);
        EXPECT_NEAR(net.Run(4800, 1)[4799], 1.0f, 1e-5f);
    }
    Network net(SharedEngine(), kRate);
    s.patched[2] = false;
    MakeSwitch(net, s);
    EXPECT_EQ(net.Prepare(), -1);
    EXPECT_EQ(net.LastErrorText(), L"入力属性がパッチングされていません(SWITCH)");
}

// DECAY_TIME is limited to 0.1 .. 4000 ms (not a number counts as 4000):
// a switch with the value outside renders bit for bit like one with the
// limit, through a fade that starts once the coefficient has moved.
TEST(Switch, DecayTimeIsLimited)
{
    struct Case {
        float decayMs;
        float limitMs;
    };
    const Case cases[] = {{0.0f, 0.1f}, {-5.0f, 0.1f}, {5000.0f, 4000.0f}, {kNaN, 4000.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decayMs);
        Network net(SharedEngine(), kRate);
        MakeClick(net, 1, 0);
        SwitchSetup s;
        s.triggers[0] = 2;
        s.triggers[1] = 1;
        s.inputs[1] = 1.0f;
        s.decayMs = c.decayMs;
        MakeSwitch(net, s);
        s.decayMs = c.limitMs;
        MakeSwitch(net, s);
        // A time inside the range, near the limit, renders differently.
        s.decayMs = c.limitMs > 1.0f ? 3000.0f : 0.15f;
        MakeSwitch(net, s);
        ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
        net.Run(96, 3);
        Press(net, 0);
        const std::vector<float> out = net.Run(960, 3);
        bool differsFromOther = false;
        for (std::size_t n = 0; n < 960; ++n) {
            ASSERT_EQ(out[n], out[960 + n]) << "sample " << n;
            differsFromOther = differsFromOther || out[n] != out[2 * 960 + n];
        }
        EXPECT_TRUE(differsFromOther);
    }
}

// Below 1000 Hz a millisecond holds no whole sample: DECAY_TIME is never
// read and the fade keeps the 0.1 ms time constant of the set-up.
TEST(Switch, DecayTimeIsNeverReadBelowOneKilohertz)
{
    for (const int rate : {800, 1000}) {
        SCOPED_TRACE(rate);
        Network net(SharedEngine(), rate);
        MakeClick(net, 1, 0);
        SwitchSetup s;
        s.triggers[0] = 2;
        s.triggers[1] = 1;
        s.inputs[1] = 1.0f;
        s.decayMs = 0.1f;
        MakeSwitch(net, s);
        s.decayMs = 200.0f;
        MakeSwitch(net, s);
        ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
        net.Run(50, 2);
        Press(net, 0);
        const std::vector<float> out = net.Run(50, 2);
        EXPECT_EQ(out[49] == out[99], rate < 1000);
    }
}

// Clicks during fades turn the mix from where it stands: the output is a
// convex mix of the inputs at every sample and never jumps.
TEST(Switch, ClicksDuringAFadeStayBetweenTheInputs)
{
    Network net(SharedEngine(), kRate);
    MakeClick(net, 2, 3);
    SwitchSetup s;
    s.triggers[0] = 1;
    s.triggers[1] = 2;
    s.triggers[2] = 3;
    s.triggers[3] = 4;
    s.decayMs = 2.0f;
    s.inputs[0] = -1.0f;
    s.inputs[1] = 0.5f;
    s.inputs[2] = 2.0f;
    s.inputs[3] = -3.0f;
    MakeSwitch(net, s);
    ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
    std::vector<float> all = net.Run(200, 1);
    for (const int button : {0, 1, 0, 1}) {
        Press(net, button);
        const std::vector<float> block = net.Run(40, 1);
        all.insert(all.end(), block.begin(), block.end());
    }
    const std::vector<float> tail = net.Run(2000, 1);
    all.insert(all.end(), tail.begin(), tail.end());
    for (std::size_t n = 0; n < all.size(); ++n) {
        ASSERT_GE(all[n], -3.0f) << "sample " << n;
        ASSERT_LE(all[n], 2.0f) << "sample " << n;
        if (n > 0) {
            ASSERT_LT(std::fabs(all[n] - all[n - 1]), 0.25f) << "sample " << n;
        }
    }
    EXPECT_NEAR(all.back(), 2.0f, 1e-5f);
}

// The outputs of 5 or 9 elements are mixed four at a time; the cells after
// the last element belong to the next object, here a ramp probe.
TEST(Switch, NeverWritesPastItsLastElement)
{
    for (const int elements : {5, 9}) {
        SCOPED_TRACE(elements);
        Network net(SharedEngine(), kRate);
        SwitchSetup s;
        s.triggers[0] = 1;
        s.elements = elements;
        s.inputs[0] = 10.0f;
        MakeSwitch(net, s);
        const RampProbe probe(net);
        ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
        const std::vector<float> out = net.Run(6, elements + 1);
        const std::size_t last = static_cast<std::size_t>(elements) * 6;
        EXPECT_EQ(std::vector<float>(out.begin() + static_cast<std::ptrdiff_t>(last), out.end()),
                  RampProbe::Expected(6));
        for (int j = 0; j < elements; ++j)
            EXPECT_FLOAT_EQ(out[static_cast<std::size_t>(j) * 6 + 5],
                            10.0f + static_cast<float>(j));
    }
}

TEST(Switch, RefusesIncompleteSetups)
{
    {
        Network net;
        const int sw = net.Make(L"SWITCH");
        net.Base(sw, L"DECAY_TIME", 1.0f);
        net.SetInt(sw, L"TIRGGER_A", 1);
        EXPECT_EQ(net.Prepare(), -1);
        EXPECT_EQ(net.LastErrorText(), L"子オブジェクトが登録されていません(SWITCH)");
    }
    {
        Network net;
        SwitchSetup s;
        MakeSwitch(net, s);
        EXPECT_EQ(net.Prepare(), -1);
        EXPECT_EQ(net.LastErrorText(), L"初期値が設定されていません(SWITCH)");
    }
    Network net;
    const int sw = net.Make(L"SWITCH");
    const int carrier = net.Make(L"AM_CARRIER");
    EXPECT_EQ(net.Api().AppendObject2Object(sw, carrier), -1);
    EXPECT_EQ(net.LastErrorText(), L"このオブジェクトに対しては追加できません()");
}

// A preparation that fails after the switch was built releases it; the
// mended network prepares, stops and prepares again with the same result.
TEST(Switch, PreparesAgainAfterAFailureAndAfterStop)
{
    Network net(SharedEngine(), kRate);
    SwitchSetup s;
    s.triggers[1] = 4;
    s.elements = 3;
    s.inputs[1] = 0.5f;
    MakeSwitch(net, s);
    const int dangling = net.Make(L"AUDIO_SEND");
    EXPECT_EQ(net.Prepare(), -1);
    net.Base(dangling, L"SEND", 0.0f);
    ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
    const std::vector<float> first = net.Run(100, 4);
    net.Api().StopDSP();
    ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
    EXPECT_EQ(net.Run(100, 4), first);
    EXPECT_FLOAT_EQ(first[2 * 100 + 99], 2.5f);
}

} // namespace
