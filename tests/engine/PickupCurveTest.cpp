// The sensor's seven pickup laws in a low-density world: one still grain at
// an offset from the pickup point, heard through the sensor's TOTAL (one
// grain: the world's gain is 1) and its own INV_SENSE.

#include "WorldRig.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// TABLE 1, 2, ..., 17: TABLE[k] = k + 1, so a read shows its index.
std::vector<float> CountingTable()
{
    std::vector<float> t(17);
    for (int k = 0; k < 17; ++k)
        t[static_cast<std::size_t>(k)] = static_cast<float>(k + 1);
    return t;
}

struct Law {
    int type;
    float scale = 1.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
};

// One still grain of amplitude `amp` at (x, y) heard by a sensor at the
// origin; returns {TOTAL, INV_SENSE} of the first sample.
std::pair<float, float> Hear(const Law& law, float x, float y, float amp = 1.0f)
{
    WorldRig rig;
    const int grain = rig.Grain(x, y, 0.0f, 0.0f, amp);
    const int sensor = rig.Sensor(law.type);
    rig.net.Set(sensor, L"SCALE", law.scale);
    rig.net.Set(sensor, L"SCALE_X", law.scaleX);
    rig.net.Set(sensor, L"SCALE_Y", law.scaleY);
    if (law.type >= 5)
        rig.net.SetBulk(sensor, L"TABLE", CountingTable());
    const int total = rig.Tap(sensor, L"TOTAL");
    const int own = rig.Tap(grain, L"INV_SENSE");
    EXPECT_EQ(rig.net.Prepare(), 0) << rig.net.LastErrorText();
    const std::vector<std::vector<float>> out = rig.Run(1);
    return {out[total][0], out[own][0]};
}

// The windowed sinc at distance d in units of its first zero, as the
// engine's table defines it.
double WindowedSinc(double d)
{
    const double x = std::numbers::pi * d;
    return std::sin(x) / x * (1.0 + std::cos(x * 2730.0 / 32768.0)) / 2.0;
}

TEST(PickupCurves, LawsAtTheirQuotedPointsAndZeroBeyondTheirSupport)
{
    struct Case {
        const char* name;
        Law law;
        float x, y;
        double expected;
        double tolerance; // 0: exact
    };
    const Law sinc{1};
    const Law band{2, 1.0f, 12.0f, 51.0f};
    const Law pyramid{3, 1.0f, 2.0f, 4.0f};
    const Law gauss{4};
    const Law radial{5};
    const Law along{6, 1.0f, 1.0f, 2.0f};
    const Law left{7, 1.0f, 1.0f, 2.0f};
    const Case cases[] = {
        {"law 1 at the point", sinc, 0.0f, 0.0f, 1.0, 0.0},
        {"law 1 at its first zero", sinc, 1.0f, 0.0f, 0.0, 0.0},
        {"law 1 at its first zero in y", sinc, 0.0f, -1.0f, 0.0, 0.0},
        {"law 1 at half the first zero", sinc, 0.3f, 0.4f, WindowedSinc(0.5), 1e-6},
        {"law 1 beyond the table", sinc, 13.0f, 0.0f, 0.0, 0.0},
        {"law 2 at the point", band, 0.0f, 0.0f, 1.0, 0.0},
        {"law 2 halfway to the band's edge", band, 0.0f, 0.5f / 51, 0.5, 1e-6},
        {"law 2 past the band's edge", band, 0.0f, 1.01f / 51, 0.0, 0.0},
        {"law 2 at the sinc's first zero", band, 1.0f / 12, 0.0f, 0.0, 0.0},
        {"law 2 beyond the table", band, 13.0f / 12, 0.0f, 0.0, 0.0},
        {"law 3 at the point", pyramid, 0.0f, 0.0f, 1.0, 0.0},
        {"law 3 halfway in x", pyramid, 0.25f, 0.0f, 0.5, 0.0},
        {"law 3 halfway in y", pyramid, 0.0f, -0.125f, 0.5, 0.0},
        {"law 3 halfway in both", pyramid, -0.25f, 0.125f, 0.25, 0.0},
        {"law 3 beyond x", pyramid, 0.6f, 0.0f, 0.0, 0.0},
        {"law 3 beyond y", pyramid, 0.0f, 0.3f, 0.0, 0.0},
        {"law 4 at the point", gauss, 0.0f, 0.0f, 1.0, 0.0},
        {"law 4 one deviation away", gauss, 0.0f, 1.0f, static_cast<float>(std::exp(-0.5)), 0.0},
        {"law 4 beyond the table", gauss, 6.1f, 0.0f, 0.0, 0.0},
        {"law 5 at the point", radial, 0.0f, 0.0f, 1.0, 0.0},
        {"law 5 between TABLE[0] and TABLE[1]", radial, 0.0f, 0.5f / 17, 1.5, 1e-5},
        {"law 5 between TABLE[16] and TABLE[0]", radial, 16.5f / 17, 0.0f, 9.0, 1e-4},
        {"law 5 at distance 1", radial, 1.0f, 0.0f, 0.0, 0.0},
        {"law 6 at the point", along, 0.0f, 0.0f, 1.0, 0.0},
        {"law 6 interpolated in x", along, -0.5f / 17, 0.0f, 1.5, 1e-5},
        {"law 6 halfway in y", along, 0.0f, 0.25f, 0.5, 0.0},
        {"law 6 past the band in y", along, 0.0f, 0.6f, 0.0, 0.0},
        {"law 6 at the table's end", along, 1.0f, 0.0f, 0.0, 0.0},
        {"law 7 one unit right", left, 1.0f, 0.0f, 0.0, 0.0},
        {"law 7 at the same x", left, 0.0f, 0.25f, 0.5, 0.0},
        {"law 7 read plainly", left, -1.5f / 17, 0.0f, 2.0, 0.0},
        {"law 7 at the band's edge", left, 0.0f, 0.5f, 0.0, 0.0},
        {"law 7 at the table's end", left, -1.0f, 0.0f, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const float amp : {1.0f, -0.5f}) {
            const auto [total, own] = Hear(c.law, c.x, c.y, amp);
            EXPECT_NEAR(total, amp * c.expected, c.tolerance);
            EXPECT_EQ(own, total);
        }
    }
}

// A grain whose offset is not a number, or too large for its scaled
// distance, is not heard under any law, and no table index is formed from
// it.
TEST(PickupCurves, NonFiniteOffsetsAreNotHeard)
{
    const std::pair<float, float> positions[] = {
        {kNaN, 0.0f}, {0.0f, kNaN},  {kInf, 0.0f},  {-kInf, 0.0f},
        {0.0f, kInf}, {0.0f, -kInf}, {-kInf, kInf}, {-1e30f, 0.0f},
    };
    for (int law = 1; law <= 7; ++law) {
        for (const auto& [x, y] : positions) {
            SCOPED_TRACE(testing::Message() << "law " << law << " at (" << x << ", " << y << ")");
            const auto [total, own] = Hear(Law{law}, x, y);
            EXPECT_EQ(total, 0.0f);
            EXPECT_EQ(own, 0.0f);
        }
    }
}

// A continuous accelerator without a speed limit doubles speed and
// amplitude on every sample, so within a few hundred samples positions,
// speeds and amplitudes overflow. The output stays defined: a grain out of
// the law's reach adds exactly 0, even with an infinite amplitude.
TEST(PickupCurves, AWorldDrivenToInfinityStaysDefined)
{
    for (int law = 1; law <= 7; ++law) {
        SCOPED_TRACE(testing::Message() << "law " << law);
        WorldRig rig;
        const int right = rig.Grain(0.0f, 0.0f, 480.0f, 0.0f);
        const int leftUp = rig.Grain(0.0f, 0.0f, -480.0f, 480.0f);
        rig.Grain(0.0f, 0.0f, 0.0f, -480.0f);
        rig.Accelerator(L"CON_ACCELERATOR", {-kInf, kInf, -kInf, kInf}, 96000.0f, 96000.0f, 0.0f);
        const int sensor = rig.Sensor(law);
        if (law >= 5)
            rig.net.SetBulk(sensor, L"TABLE", CountingTable());
        const int total = rig.Tap(sensor, L"TOTAL");
        const int own = rig.Tap(leftUp, L"INV_SENSE");
        const int x = rig.Tap(right, L"POS_X");
        const int y = rig.Tap(right, L"POS_Y");
        rig.Prepare();
        const std::vector<std::vector<float>> out = rig.Run(400);
        for (int n = 0; n < 400; ++n) {
            ASSERT_TRUE(std::isfinite(out[total][n])) << "sample " << n;
            ASSERT_TRUE(std::isfinite(out[own][n])) << "sample " << n;
        }
        EXPECT_EQ(out[x][399], kInf);
        EXPECT_TRUE(std::isnan(out[y][399]));
        EXPECT_EQ(out[total][399], 0.0f);
    }
}

// N grains at the pickup point, each heard with response 1 and amplitude
// 1, give N times 1/N: enough of them that the grain loop forks.
TEST(PickupCurves, ManyGrainsAtThePointSumToOne)
{
    for (const int grains : {1, 7, 64, 4500}) {
        SCOPED_TRACE(testing::Message() << grains << " grains");
        WorldRig rig;
        for (int k = 0; k < grains; ++k)
            rig.Grain(0.0f, 0.0f, 0.0f, 0.0f);
        const int total = rig.Tap(rig.Sensor(4), L"TOTAL");
        rig.Prepare();
        const std::vector<float> out = rig.Run(3)[total];
        for (const float v : out)
            EXPECT_NEAR(v, 1.0f, 1e-6f);
    }
}

} // namespace
