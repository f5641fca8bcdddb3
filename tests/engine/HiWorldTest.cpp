// The high-density world through its sensor's TOTAL: a nozzle emits one
// grain per sample into a ring of LIFE × rate / 1000 grains, each weighted
// by its age along the life curve.

#include "WorldRig.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int kRate = 48000;

struct Nozzle {
    float x = 0.0f;
    float y = 0.0f;
    float angle = 0.0f;
    float speed = 0.0f;
    float amp = 1.0f;
};

// An HD_WORLD with the given life, a nozzle with constant inputs and a
// sensor of `law` at the origin; TOTAL is plane 0.
class HiRig : public WorldRig {
public:
    HiRig(float lifeMs, int curve, const Nozzle& n, int law, int rate = kRate)
        : WorldRig(rate, 0, L"HD_WORLD")
    {
        net.Set(world, L"LIFE", lifeMs);
        net.SetInt(world, L"LIFE_CURVE", curve);
        const int nozzle = net.Make(L"NOZZLE");
        net.Base(nozzle, L"POS_X", n.x);
        net.Base(nozzle, L"POS_Y", n.y);
        net.Base(nozzle, L"ANGLE", n.angle);
        net.Base(nozzle, L"SPEED", n.speed);
        net.Base(nozzle, L"AMP", n.amp);
        net.Append(world, nozzle);
        sensor = Sensor(law);
        Tap(sensor, L"TOTAL");
    }
    std::vector<float> Total(int frames) { return Run(frames)[0]; }

    int sensor = -1;
};

// The weight of age a among n grains, written from the curves' formulas.
double AgeWeight(int n, int curve, int a)
{
    const int i = n - 1 - a;
    if (curve == 1)
        return std::pow(0.001, static_cast<double>(n - i) / n);
    const int m = n / 10;
    return i < m ? (1.0 - std::cos(std::numbers::pi * i / m)) / 2.0 : 1.0;
}

// A still nozzle at the sensor: every grain is heard with response 1, so
// sample t (from 1) sums the weights of the t newest ages over N. The
// output ramps up over N samples and then stays.
TEST(HiWorld, StillNozzleAtTheSensorRampsUpThenHolds)
{
    struct Case {
        float lifeMs;
        int curve;
        int n;
        int frames;
    };
    const Case cases[] = {
        {0.1f, 0, 5, 12},   {0.1f, 1, 5, 12},        {1.0f, 0, 48, 100},
        {1.0f, 1, 48, 100}, {1000.0f, 0, 48000, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "LIFE " << c.lifeMs << ", LIFE_CURVE " << c.curve);
        HiRig rig(c.lifeMs, c.curve, Nozzle{}, 1);
        rig.Prepare();
        const std::vector<float> total = rig.Total(c.frames);
        double sum = 0.0;
        for (int t = 1; t <= c.frames; ++t) {
            if (t <= c.n)
                sum += AgeWeight(c.n, c.curve, t - 1);
            EXPECT_NEAR(total[t - 1], sum / c.n, 2e-6) << "sample " << t;
        }
    }
    // The quoted figures: at LIFE 1 ms the newest grain weighs 1 and the
    // oldest 0 under curve 0, so the held output is (44 + 0.1464 + 0.5 +
    // 0.8536) / 48.
    HiRig rig(1.0f, 0, Nozzle{}, 1);
    rig.Prepare();
    const std::vector<float> total = rig.Total(60);
    EXPECT_NEAR(total[0], 1.0f / 48, 1e-7f);
    EXPECT_NEAR(total[59], 45.5f / 48, 1e-6f);
}

// Laws 5 and 6 read TABLE plainly in a high-density world and law 7 with
// interpolation, the other way round from the low-density world; TABLE's
// SAMPLING_RATE scales the index against the engine's rate.
TEST(HiWorld, TableLawsReadAsTheHighDensityWorldDoes)
{
    struct Case {
        int law;
        float nozzleX;
        int tableRate; // 0: not set
        float expected;
    };
    const Case cases[] = {
        {5, 2.5f, 0, 3.0f},     {5, -2.5f, 0, 3.0f}, {6, 2.5f, 0, 3.0f},
        {7, -2.5f, 0, 3.5f},    {7, 2.5f, 0, 0.0f},  {5, 2.5f, 96000, 6.0f},
        {5, 2.5f, 24000, 2.0f}, {5, 17.0f, 0, 0.0f}, {5, 16.5f, 0, 17.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "law " << c.law << ", nozzle at " << c.nozzleX
                                        << ", SAMPLING_RATE " << c.tableRate);
        Nozzle n;
        n.x = c.nozzleX;
        HiRig rig(0.1f, 0, n, c.law);
        std::vector<float> table(17);
        for (int k = 0; k < 17; ++k)
            table[static_cast<std::size_t>(k)] = static_cast<float>(k + 1);
        rig.net.SetBulk(rig.sensor, L"TABLE", table);
        if (c.tableRate != 0)
            rig.net.SetInt(rig.sensor, L"SAMPLING_RATE", c.tableRate);
        rig.Prepare();
        // Five grains, all at the nozzle, all of weight 1 under curve 0.
        const std::vector<float> total = rig.Total(8);
        EXPECT_NEAR(total[7], c.expected, 1e-6f);
    }
}

// A periodic zone without a positive interval fires on every sample of a
// high-density world: each grain's amplitude halves once per sample of its
// age. The same zone in a low-density world never fires by its timer.
TEST(HiWorld, PeriodicZoneWithoutPositiveIntervalFiresOnEverySample)
{
    for (const float interval : {0.0f, -1.0f}) {
        SCOPED_TRACE(testing::Message() << "INTERVAL " << interval);
        HiRig hi(0.1f, 0, Nozzle{}, 1);
        const int zone = hi.Accelerator(L"PERI_ACCELERATOR", {-1.0f, 1.0f, -1.0f, 1.0f}, 0.5f, 1.0f,
                                        0.0f);
        hi.net.Base(zone, L"INTERVAL", interval);
        hi.Prepare();
        // The newest grain is heard before the zones act on it.
        const std::vector<float> total = hi.Total(10);
        EXPECT_EQ(total[9], (1.0f + 0.5f + 0.25f + 0.125f + 0.0625f) * 0.2f);

        WorldRig lo;
        lo.Grain(0.0f, 0.0f, 0.0f, 0.0f);
        const int loZone = lo.Accelerator(L"PERI_ACCELERATOR", {-1.0f, 1.0f, -1.0f, 1.0f}, 0.5f,
                                          1.0f, 0.0f);
        lo.net.Base(loZone, L"INTERVAL", interval);
        const int loTotal = lo.Tap(lo.Sensor(1), L"TOTAL");
        lo.Prepare();
        EXPECT_EQ(lo.Run(10)[loTotal], std::vector<float>(10, 1.0f));
    }
}

// Emitted grains fly with the nozzle's velocity, per sample as it comes: a
// sensor of law 3 with half-width 1 along the flight (100 across it) hears
// a grain emitted at the origin with SPEED 0.01 at age a with 1 - 0.01 a.
TEST(HiWorld, EmittedGrainsMoveWithTheNozzleVelocity)
{
    struct Case {
        float angle;
        float scaleX, scaleY;
    };
    const Case cases[] = {{0.0f, 1.0f, 0.01f}, {90.0f, 0.01f, 1.0f}, {180.0f, 1.0f, 0.01f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ANGLE " << c.angle);
        Nozzle n;
        n.angle = c.angle;
        n.speed = 0.01f;
        HiRig rig(1.0f, 0, n, 3);
        rig.net.Set(rig.sensor, L"SCALE_X", c.scaleX);
        rig.net.Set(rig.sensor, L"SCALE_Y", c.scaleY);
        rig.Prepare();
        const std::vector<float> total = rig.Total(40);
        double sum = 0.0;
        for (int t = 1; t <= 40; ++t) {
            // The newest grain is heard where it was emitted, each older
            // one a step further.
            sum += 1.0 - 0.01 * (t - 1);
            EXPECT_NEAR(total[t - 1], sum / 48, 1e-6) << "sample " << t;
        }
    }
}

} // namespace
