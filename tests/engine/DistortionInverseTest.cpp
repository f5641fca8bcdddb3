// The wave folder and the limited reciprocal, driven through the exports:
// values are fed through an audio input plane and read from an output plane.

#include "support/Network.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// receive -> DISTORTION (GAIN as given) -> send.
std::vector<float> Fold(const std::vector<float>& inputs, float pushBack, float gain = 1.0f)
{
    Network net;
    const int rx = net.Make(L"AUDIO_RECEIVE");
    const int dist = net.Make(L"DISTORTION");
    const int tx = net.Make(L"AUDIO_SEND");
    net.Set(dist, L"PUSH_BACK", pushBack);
    net.Patch(rx, L"RECEIVE", dist, L"INPUT");
    net.Base(dist, L"GAIN", gain);
    net.Patch(dist, L"OUTPUT", tx, L"SEND");
    EXPECT_EQ(net.Prepare(), 0) << net.LastErrorText();
    return net.Run(static_cast<int>(inputs.size()), 1, inputs);
}

// The fold cycle as the wave folder is defined, for finite products it
// finishes on: repeat until a cycle applies no fold.
float FoldByCycles(float y, float pushBack)
{
    const float k = static_cast<float>(static_cast<double>(pushBack) * 0.01);
    for (;;) {
        bool folded = false;
        if (y > 1.0f) {
            y = static_cast<float>(1.0 - (static_cast<double>(y) - 1.0) * k);
            folded = true;
        }
        if (y < -1.0f) {
            y = static_cast<float>(-1.0 - (static_cast<double>(y) + 1.0) * k);
            folded = true;
        }
        if (!folded)
            return y;
    }
}

TEST(Distortion, FoldsByThePushBack)
{
    struct Case {
        float pushBack;
        std::vector<float> inputs;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {0.0f,
         {1.5f, 2.0f, 7.0f, -2.0f, -3.0f, 0.3f, -0.7f},
         {1.0f, 1.0f, 1.0f, -1.0f, -1.0f, 0.3f, -0.7f}},
        {50.0f,
         {1.5f, 2.0f, 3.0f, 5.0f, 7.0f, -2.0f, -3.0f},
         {0.75f, 0.5f, 0.0f, -1.0f, -0.5f, -0.5f, 0.0f}},
        {100.0f, {1.5f, 2.0f, 3.0f, 5.0f, 7.0f, -3.0f}, {0.5f, 0.0f, -1.0f, 1.0f, -1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pushBack);
        const std::vector<float> out = Fold(c.inputs, c.pushBack);
        for (std::size_t i = 0; i < c.inputs.size(); ++i)
            EXPECT_EQ(out[i], c.expected[i]) << "input " << c.inputs[i];
    }
}

TEST(Distortion, BoundsAreNotFoldedAndGainZeroSilences)
{
    for (const float pushBack : {0.0f, 50.0f, 100.0f}) {
        SCOPED_TRACE(pushBack);
        const std::vector<float> out = Fold({1.0f, -1.0f}, pushBack);
        EXPECT_EQ(out[0], 1.0f);
        EXPECT_EQ(out[1], -1.0f);
        for (const float v : Fold({5.0f, -123.0f, 0.5f}, pushBack, 0.0f))
            EXPECT_EQ(v, 0.0f);
    }
}

// The reflection at push-back 100 and the capped cycle must give exactly
// what the plain cycle gives for every product it finishes on quickly.
TEST(Distortion, MatchesTheFoldCycleOverARangeOfProducts)
{
    std::vector<float> inputs;
    for (int i = -4000; i <= 4000; ++i)
        inputs.push_back(static_cast<float>(i) * 0.0173f);
    for (const float big : {1000.5f, -999.75f, 65536.25f, -1048576.5f})
        inputs.push_back(big);
    for (const float pushBack : {1.0f, 12.5f, 50.0f, 77.7f, 99.0f, 100.0f}) {
        SCOPED_TRACE(pushBack);
        const std::vector<float> out = Fold(inputs, pushBack);
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            if (pushBack != 100.0f && std::fabs(inputs[i]) > 1000.0f)
                continue;
            ASSERT_EQ(out[i], FoldByCycles(inputs[i], pushBack)) << "input " << inputs[i];
        }
    }
}

// Products the cycle would never finish on, or only after hundreds of
// thousands of cycles, still give a value in [-1, 1].
TEST(Distortion, NonFiniteAndHugeProductsStayInRange)
{
    const std::vector<float> inputs = {kNaN,        kInf,         -kInf,   3.0e38f, -3.0e38f,
                                       33554432.0f, -67108868.0f, 1.0e30f, 1.0e6f};
    for (const float pushBack : {0.0f, 50.0f, 99.99f, 100.0f}) {
        SCOPED_TRACE(pushBack);
        const std::vector<float> out = Fold(inputs, pushBack);
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            EXPECT_GE(out[i], -1.0f) << "input " << inputs[i];
            EXPECT_LE(out[i], 1.0f) << "input " << inputs[i];
        }
    }
    // A hard clipper clips the infinities; a product that is not a number
    // gives silence.
    const std::vector<float> clipped = Fold({kInf, -kInf, kNaN}, 0.0f);
    EXPECT_EQ(clipped[0], 1.0f);
    EXPECT_EQ(clipped[1], -1.0f);
    EXPECT_EQ(clipped[2], 0.0f);
    // The reflection of a large product is the triangle wave of period 4.
    EXPECT_EQ(Fold({4.0e6f + 1.5f}, 100.0f)[0], 0.5f);
}

// receive -> INVERSE -> send.
std::vector<float> Invert(const std::vector<float>& inputs, float maxValue, float minValue)
{
    Network net;
    const int rx = net.Make(L"AUDIO_RECEIVE");
    const int inv = net.Make(L"INVERSE");
    const int tx = net.Make(L"AUDIO_SEND");
    net.Set(inv, L"MAX", maxValue);
    net.Set(inv, L"MIN", minValue);
    net.Patch(rx, L"RECEIVE", inv, L"INPUT");
    net.Patch(inv, L"OUTPUT", tx, L"SEND");
    EXPECT_EQ(net.Prepare(), 0) << net.LastErrorText();
    return net.Run(static_cast<int>(inputs.size()), 1, inputs);
}

TEST(Inverse, LimitsTheReciprocal)
{
    struct Case {
        float maxValue;
        float minValue;
        std::vector<float> inputs;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {10.0f,
         0.1f,
         {2.0f, 0.05f, 20.0f, 0.0f, -4.0f, 0.25f},
         {0.5f, 10.0f, 0.1f, 10.0f, 0.1f, 4.0f}},
        // An infinite input has the reciprocal 0, limited like any other.
        {10.0f, 0.1f, {kInf, -kInf}, {0.1f, 0.1f}},
        {10.0f, -10.0f, {kInf, -kInf, -0.5f, -0.0f}, {0.0f, 0.0f, -2.0f, 10.0f}},
        // MIN above MAX: the MAX test comes first.
        {1.0f, 5.0f, {0.5f, 2.0f, -3.0f, 0.0f}, {1.0f, 5.0f, 5.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "MAX " << c.maxValue << " MIN " << c.minValue);
        const std::vector<float> out = Invert(c.inputs, c.maxValue, c.minValue);
        for (std::size_t i = 0; i < c.inputs.size(); ++i)
            EXPECT_EQ(out[i], c.expected[i]) << "input " << c.inputs[i];
    }
}

TEST(Inverse, AnInputThatIsNotANumberGivesMax)
{
    const std::vector<float> out = Invert({kNaN, -kNaN}, 10.0f, 0.1f);
    EXPECT_EQ(out[0], 10.0f);
    EXPECT_EQ(out[1], 10.0f);
}

TEST(Inverse, RefusesLimitsNeverSet)
{
    for (const wchar_t* unset : {L"MAX", L"MIN"}) {
        SCOPED_TRACE(testing::Message() << unset << " never set");
        Network net;
        const int inv = net.Make(L"INVERSE");
        net.Set(inv, std::wstring(unset) == L"MAX" ? L"MIN" : L"MAX", 1.0f);
        net.Base(inv, L"INPUT", 1.0f);
        EXPECT_EQ(net.Prepare(), -1);
        EXPECT_EQ(net.LastErrorText(), L"初期値が設定されていません(INVERSE)");
    }
}

TEST(SimpleProcessors, UnpatchedInputsAreRefusedAndTheNetworkPreparesOnceMended)
{
    Network net;
    const int dist = net.Make(L"DISTORTION");
    const int inv = net.Make(L"INVERSE");
    const int tx = net.Make(L"AUDIO_SEND");
    net.Set(inv, L"MAX", 10.0f);
    net.Set(inv, L"MIN", 0.0f);
    net.Base(dist, L"INPUT", 4.0f);
    net.Patch(dist, L"OUTPUT", inv, L"INPUT");
    net.Patch(inv, L"OUTPUT", tx, L"SEND");
    EXPECT_EQ(net.Prepare(), -1);
    EXPECT_EQ(net.LastErrorText(), L"入力属性がパッチングされていません(DISTORTION)");
    net.Base(dist, L"GAIN", 0.125f);
    ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
    // 4 x 0.125 = 0.5, inverted to 2; the inverse reads the distortion's
    // output of the same sample.
    EXPECT_EQ(net.Run(3, 1), (std::vector<float>{2.0f, 2.0f, 2.0f}));
    net.Api().StopDSP();
    ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
    EXPECT_EQ(net.Run(1, 1), (std::vector<float>{2.0f}));
}

} // namespace
