// The four mouse classes: targets from the pointer and buttons, the two
// smoothing stages, the flush and the click triggers.

#include "support/Network.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// The engine's per-sample smoothing factor as an exact float. The tests compare whole runs bit for
// bit, so a nearby value would fail. Its reciprocal gives a time constant of about 695 samples.
constexpr float kCoefficient = 0.0014380806f;

// Two cascaded one-pole stages from rest towards a fixed target.
std::vector<float> Smoothed(float target, int samples)
{
    float s = 0.0f;
    float out = 0.0f;
    std::vector<float> result;
    for (int i = 0; i < samples; ++i) {
        s = s + (target - s) * kCoefficient;
        // The second stage reads the s updated just above, in the same sample. The first output is
        // therefore already target * k * k, about 5.2e-7 for a target of 0.25; swapping the two
        // lines would delay everything by a sample.
        out = out + (s - out) * kCoefficient;
        result.push_back(out);
    }
    return result;
}

class MouseObjects : public testing::Test {
protected:
    // One mouse object's first output into a send.
    int Build(const wchar_t* key, const wchar_t* output)
    {
        // The mouse object is made before the send. Its number is returned so that a test can
        // still set values on it before Prepare().
        const int m = net.Make(key);
        tx = net.Make(L"AUDIO_SEND");
        net.Patch(m, output, tx, L"SEND");
        return m;
    }
    // ASSERT_EQ returns from the function around it, so this helper has to return void.
    void Prepare() { ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText(); }
    Network net;
    int tx = -1;
};

TEST_F(MouseObjects, LinearCoordinateRisesSmoothlyToThePointer)
{
    Build(L"M_COORD_LINER", L"POS");
    Prepare();
    // With both stages resting at 0, this run leaves no history behind, and the next one can be
    // compared with Smoothed() from its first sample.
    EXPECT_EQ(net.Run(8, 1), std::vector<float>(8, 0.0f)) << "targets start at 0";
    net.Api().SetMousePos(0.25f, 0.75f);
    // Thirty samples is the longest stretch before the flush at the 31st sample comes into play.
    EXPECT_EQ(net.Run(30, 1), Smoothed(0.25f, 30));
}

TEST_F(MouseObjects, StepResponseFigures)
{
    Build(L"M_COORD_LINER", L"POS");
    Prepare();
    net.Api().SetMousePos(1.0f, 0.0f);
    const std::vector<float> out = net.Run(4800, 1);
    // After n samples the step response is close to 1 - (1 + kn) * exp(-kn). For n = 4800, kn is
    // about 6.9, which leaves 0.008 to go and gives the 0.992 below.
    EXPECT_NEAR(out[29], 0.00094f, 0.000005f);
    EXPECT_NEAR(out[4799], 0.992f, 0.0005f);
}

TEST_F(MouseObjects, ButtonOffsetsMoveTheTarget)
{
    const int m = Build(L"M_COORD_LINER", L"POS");
    net.Set(m, L"L_CLICK_OFFSET", 0.5f);
    Prepare();
    net.Api().SetMousePos(0.25f, 0.75f);
    net.Api().SetButtonDown(0);
    // At 14400 samples kn is about 20.7, so what is left of the step is far below the tolerance.
    // The target is 0.25 + 0.5 while button 0 is held.
    const std::vector<float> down = net.Run(4800 * 3, 1);
    EXPECT_NEAR(down.back(), 0.75f, 1e-4f);
    net.Api().SetButtonUp(0);
    const std::vector<float> up = net.Run(4800 * 3, 1);
    EXPECT_NEAR(up.back(), 0.25f, 1e-4f);
}

TEST_F(MouseObjects, SmallTargetsAreFlushedAtTheThirtyFirstSample)
{
    Build(L"M_COORD_LINER", L"POS");
    Prepare();
    net.Api().SetMousePos(0.01f, 0.0f);
    const std::vector<float> out = net.Run(200, 1);
    // The 30th sample is still unflushed, although at about 9.4e-6 it is already under the 1e-5
    // limit.
    EXPECT_EQ(out[29], Smoothed(0.01f, 30)[29]);
    // Left alone, the output would climb to about 3.4e-4 by the 200th sample, so the bound up to
    // the end shows that the flush keeps acting.
    for (std::size_t i = 30; i < out.size(); ++i)
        EXPECT_LT(std::fabs(out[i]), 0.00001f) << i;
    EXPECT_EQ(out[30], 0.0f);
}

// The targets, read once smoothing has settled. In single precision a stage
// stalls once (target - s) * k falls below half a unit in the last place of
// s, which leaves up to about 4.2e-5 of the value's magnitude per stage.
float Settled(Network& net)
{
    // Here kn is about 69, so only the rounding stall separates the result from the target.
    return net.Run(48000, 1).back();
}

float SettledTolerance(float target)
{
    // Two stages at 4.2e-5 each, rounded up. The floor of 1 keeps a usable margin for targets near
    // 0, while a target of 81 gets about 0.0073.
    return std::max(std::fabs(target), 1.0f) * 9e-5f;
}

TEST_F(MouseObjects, APositionBeyondThePictureIsHeldAtItsEdge)
{
    // x into plane 0, y into plane 1.
    Build(L"M_COORD_LINER", L"POS");
    const int my = net.Make(L"M_COORD_LINER");
    net.SetInt(my, L"XY", 1);
    net.Patch(my, L"POS", net.Make(L"AUDIO_SEND"), L"SEND");
    Prepare();
    struct Row {
        float x, y;
        float heldX, heldY;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each row starts where the one before it settled.
    const Row rows[] = {{-0.26f, 2.0f, 0.0f, 1.0f},   {1.5f, -10.0f, 1.0f, 0.0f},
                        {0.25f, 0.75f, 0.25f, 0.75f}, {nan, -inf, 0.25f, 0.0f},
                        {inf, nan, 1.0f, 0.0f},       {-1e30f, 1e-30f, 0.0f, 1e-30f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.x << ", " << row.y);
        net.Api().SetMousePos(row.x, row.y);
        const std::vector<float> out = net.Run(48000, 2);
        EXPECT_NEAR(out[48000 - 1], row.heldX, SettledTolerance(1.0f));
        EXPECT_NEAR(out[2 * 48000 - 1], row.heldY, SettledTolerance(1.0f));
    }
}

TEST_F(MouseObjects, GaussianTargets)
{
    const int m = Build(L"M_COORD_GAUSS", L"OUTPUT");
    net.Set(m, L"CENTER_X", 0.5f);
    net.Set(m, L"CENTER_Y", 0.5f);
    Prepare();
    net.Api().SetMousePos(0.5f, 0.5f);
    EXPECT_NEAR(Settled(net), 1.0f, SettledTolerance(1.0f));
    // The squared distance from the centre is 0.25 + 0.25 = 0.5, and the expected exponent is
    // minus half of that.
    net.Api().SetMousePos(0.0f, 0.0f);
    EXPECT_NEAR(Settled(net), std::exp(-0.25f), SettledTolerance(1.0f));
}

TEST_F(MouseObjects, GaussianOfZeroSharpnessIsOneEverywhere)
{
    const int m = Build(L"M_COORD_GAUSS", L"OUTPUT");
    net.Set(m, L"V", 0.0f);
    Prepare();
    net.Api().SetMousePos(0.9f, 0.1f);
    EXPECT_NEAR(Settled(net), 1.0f, SettledTolerance(1.0f));
}

TEST_F(MouseObjects, LogarithmicCurvesInBothOrders)
{
    struct Row {
        float ratioMin;
        float ratioMax;
        float coordinate;
        float target;
    };
    // Halfway, the ratio is 10 to the power 0.5, so the target is about 2.162 * 9 = 19.5. The full
    // ratio gives (10 - 1) * 9 = 81.
    const float middle = (std::sqrt(10.0f) - 1.0f) * 9.0f;
    const Row rows[] = {{1, 10, 0.0f, 81.0f}, {1, 10, 0.5f, middle}, {1, 10, 1.0f, 0.0f},
                        {10, 1, 1.0f, 81.0f}, {10, 1, 0.5f, middle}, {10, 1, 0.0f, 0.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << row.ratioMin << ".." << row.ratioMax << " at " << row.coordinate);
        // Each row gets a network of its own, so its ratios are set before preparation and
        // smoothing starts from rest.
        Network local;
        const int m = local.Make(L"M_COORD_LOG");
        const int send = local.Make(L"AUDIO_SEND");
        local.Set(m, L"RATIO_MIN", row.ratioMin);
        local.Set(m, L"RATIO_MAX", row.ratioMax);
        local.Patch(m, L"POS", send, L"SEND");
        ASSERT_EQ(local.Prepare(), 0);
        local.Api().SetMousePos(row.coordinate, 0.0f);
        EXPECT_NEAR(Settled(local), row.target, SettledTolerance(row.target));
    }
}

TEST_F(MouseObjects, EqualRatiosAreRefused)
{
    const int m = Build(L"M_COORD_LOG", L"POS");
    net.Set(m, L"RATIO_MAX", 1.0f);
    EXPECT_EQ(net.Prepare(), -1);
    EXPECT_EQ(net.LastErrorText(), L"内部エラーです(M_COORD_LOG)");
}

TEST_F(MouseObjects, ASecondClickObjectIsRefused)
{
    Build(L"M_CLICK", L"L_CLICK");
    // Making the second object is not where the refusal shows; it comes from preparation.
    net.Make(L"M_CLICK");
    EXPECT_EQ(net.Prepare(), -1);
    EXPECT_EQ(net.LastErrorText(), L"マウスクリックオブジェクトは既に登録されています(M_CLICK)");
}

TEST_F(MouseObjects, ClickLevelsFollowTheButtons)
{
    const int click = net.Make(L"M_CLICK");
    const int left = net.Make(L"AUDIO_SEND");
    const int right = net.Make(L"AUDIO_SEND");
    net.Patch(click, L"L_CLICK", left, L"SEND");
    net.Patch(click, L"R_CLICK", right, L"SEND");
    Prepare();
    net.Api().SetButtonDown(1);
    net.Api().SetButtonDown(2);
    net.Api().SetButtonDown(-1);
    const std::vector<float> out = net.Run(48000, 2);
    // Exactly 0, with no tolerance: buttons 2 and -1 must not move the left target at all, as any
    // smoothing towards another value would show.
    EXPECT_EQ(out[47999], 0.0f);
    EXPECT_NEAR(out[95999], 1.0f, SettledTolerance(1.0f));
}

TEST_F(MouseObjects, MouseStepComesFirstEvenWhenCreatedLast)
{
    // The send reads the mouse output of the same sample.
    tx = net.Make(L"AUDIO_SEND");
    const int m = net.Make(L"M_COORD_LINER");
    net.Patch(m, L"POS", tx, L"SEND");
    Prepare();
    net.Api().SetMousePos(1.0f, 0.0f);
    // If the send ran first, it would read the previous sample's output and the run would start
    // with 0 instead of about 2.1e-6.
    EXPECT_EQ(net.Run(3, 1), Smoothed(1.0f, 3));
}

} // namespace
