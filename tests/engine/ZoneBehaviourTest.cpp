// What zones do to the grains of a low-density world, watched through the
// grains' POS_X, POS_Y and INV_SENSE outputs. A sensor whose response is 1
// everywhere near the grains makes INV_SENSE the grain's amplitude; on
// sample n it shows the amplitude the zones of sample n - 1 left.

#include "WorldRig.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr float kHuge = 1e9f;
// A rectangle no grain of these tests leaves.
constexpr Rect kEverywhere{-1e6f, 1e6f, -1e6f, 1e6f};

float Below(float v)
{
    return std::nextafter(v, -std::numeric_limits<float>::infinity());
}

float Above(float v)
{
    return std::nextafter(v, std::numeric_limits<float>::infinity());
}

// A grain moving +0.25 per sample in x is reversed on the first sample only
// when it starts inside the square from 1 to 2. (Away from 0, so that the
// neighbours of the borders are normal numbers, which the engine's
// flush-to-zero leaves alone.)
TEST(ZoneBehaviour, BorderPointsAreInside)
{
    struct Case {
        const char* name;
        float x, y;
        bool inside;
    };
    const Case cases[] = {
        {"left border", 1.0f, 1.5f, true},        {"right border", 2.0f, 1.5f, true},
        {"top border", 1.5f, 1.0f, true},         {"bottom border", 1.5f, 2.0f, true},
        {"top-left corner", 1.0f, 1.0f, true},    {"bottom-right corner", 2.0f, 2.0f, true},
        {"just left", Below(1.0f), 1.5f, false},  {"just right", Above(2.0f), 1.5f, false},
        {"just above", 1.5f, Below(1.0f), false}, {"just below", 1.5f, Above(2.0f), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorldRig rig;
        const int grain = rig.Grain(c.x, c.y, 0.25f * kRate, 0.0f);
        rig.Reflector(L"OT_REFLECTOR", {1.0f, 2.0f, 1.0f, 2.0f}, 1, 1.0f, 1.0f, kHuge);
        const int x = rig.Tap(grain, L"POS_X");
        rig.Prepare();
        const std::vector<std::vector<float>> out = rig.Run(1);
        EXPECT_EQ(out[x][0], c.inside ? c.x - 0.25f : c.x + 0.25f);
    }
}

// A grain bounces between two walls through two overlapping one-time zones
// in the middle that halve and quarter its amplitude. Each zone acts on the
// sample on which the grain is first found inside it, never again while the
// grain stays inside, and again after the grain has left and come back.
TEST(ZoneBehaviour, OneTimeZonesActOncePerEntryAndRearmOnExit)
{
    WorldRig rig;
    const float start = 0.05f;
    const int grain = rig.Grain(start, 0.0f, 0.05f * kRate, 0.0f);
    rig.Reflector(L"OT_REFLECTOR", {-1.0f, 1.0f, -1.0f, 0.0f}, 1, 1.0f, 1.0f, kHuge);
    rig.Reflector(L"OT_REFLECTOR", {-1.0f, 1.0f, 1.0f, 2.0f}, 1, 1.0f, 1.0f, kHuge);
    const Rect first{-1.0f, 1.0f, 0.4f, 0.6f};
    const Rect second{-1.0f, 1.0f, 0.5f, 0.7f};
    rig.Accelerator(L"OT_ACCELERATOR", first, 0.5f, 1.0f, 0.0f);
    rig.Accelerator(L"OT_ACCELERATOR", second, 0.25f, 1.0f, 0.0f);
    rig.AmplitudeProbe();
    const int x = rig.Tap(grain, L"POS_X");
    const int amp = rig.Tap(grain, L"INV_SENSE");
    rig.Prepare();
    constexpr int kFrames = 400;
    const std::vector<std::vector<float>> out = rig.Run(kFrames);

    const auto inside = [](const Rect& r, float px) { return r.left <= px && px <= r.right; };
    int entries = 0;
    int samplesStayedInside = 0;
    float before = start; // the position the zones of sample n see
    float previous = before;
    float expected = 1.0f;
    for (int n = 0; n + 1 < kFrames; ++n) {
        SCOPED_TRACE(testing::Message() << "sample " << n);
        float factor = 1.0f;
        for (const auto& [zone, gain] : {std::pair{first, 0.5f}, std::pair{second, 0.25f}}) {
            if (inside(zone, before) && (n == 0 || !inside(zone, previous))) {
                factor *= gain;
                ++entries;
            } else if (inside(zone, before)) {
                ++samplesStayedInside;
            }
        }
        expected *= factor;
        ASSERT_EQ(out[amp][n + 1], expected);
        previous = before;
        before = out[x][n];
    }
    // Enough passes to show the re-arming, each lasting several samples.
    EXPECT_GE(entries, 10);
    EXPECT_GE(samplesStayedInside, 2 * entries);
}

// A still grain inside a periodic zone that halves its amplitude whenever
// it fires. At 1024 Hz the timer step and the intervals are exact: INTERVAL
// 8/1024 s fires on the sample on which the timer exceeds it, sample 9
// first. INTERVAL comes from an input plane, so it can change.
TEST(ZoneBehaviour, PeriodicZonesFireOnTheirTimer)
{
    constexpr int kSlowRate = 1024;
    constexpr float kEight = 8.0f / kSlowRate;
    struct Case {
        const char* name;
        float intervalFirst; // samples 1 to 24
        float intervalLater; // from sample 25 on
        std::vector<int> firings;
    };
    const Case cases[] = {
        {"every 8 samples", kEight, kEight, {9, 17, 25, 33, 41}},
        // In a low-density world an interval of 0 or below never fires by
        // the timer, which keeps growing meanwhile...
        {"interval 0", 0.0f, 0.0f, {}},
        {"negative interval", -1.0f, -1.0f, {}},
        // ... so once the interval is positive again the zone fires on
        // consecutive samples, one interval at a time, until the timer is
        // at or below the interval.
        {"timer grown to three intervals", -1.0f, kEight, {25, 26, 27, 33, 41}},
    };
    constexpr int kFrames = 44;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorldRig rig(kSlowRate, 1);
        const int input = rig.inputs[0];
        const int grain = rig.Grain(0.5f, 0.5f, 0.0f, 0.0f);
        const int zone = rig.Accelerator(L"PERI_ACCELERATOR", kEverywhere, 0.5f, 1.0f, 0.0f);
        rig.net.Patch(input, L"RECEIVE", zone, L"INTERVAL");
        rig.AmplitudeProbe();
        const int amp = rig.Tap(grain, L"INV_SENSE");
        rig.Prepare();
        std::vector<float> interval(kFrames + 1);
        for (int n = 0; n <= kFrames; ++n)
            interval[n] = n < 24 ? c.intervalFirst : c.intervalLater;
        const std::vector<std::vector<float>> out = rig.Run(kFrames + 1, interval);
        // Sample s (from 1) shows in INV_SENSE of sample s + 1.
        float expected = 1.0f;
        for (int s = 1; s <= kFrames; ++s) {
            for (const int firing : c.firings)
                if (firing == s)
                    expected *= 0.5f;
            EXPECT_EQ(out[amp][s], expected) << "after sample " << s;
        }
    }
}

// The engine hands one block's click edges to each of its samples: a zone
// whose TRIGGER bit toggled before a block fires on every sample of that
// block (the block size is fixed here), and only there. TRIGGER 0 never
// fires by a click.
TEST(ZoneBehaviour, PeriodicZonesFireOnEverySampleOfAClickedBlock)
{
    constexpr int kBlock = 4;
    WorldRig rig;
    const int click = rig.net.Make(L"M_CLICK");
    rig.net.SetInt(click, L"L_TRIGGER", 1);
    rig.net.SetInt(click, L"R_TRIGGER", 32);
    struct Zoned {
        int trigger;
        int grain;
        int plane;
    };
    std::vector<Zoned> zoned;
    for (const int trigger : {1, 32, 0, 2}) {
        const float y = static_cast<float>(zoned.size());
        const int grain = rig.Grain(0.5f, y, 0.0f, 0.0f);
        const int zone = rig.Accelerator(L"PERI_ACCELERATOR", {y - 0.25f, y + 0.25f, 0.0f, 1.0f},
                                         0.5f, 1.0f, 0.0f);
        rig.net.SetInt(zone, L"TRIGGER", trigger);
        rig.net.Base(zone, L"INTERVAL", -1.0f);
        zoned.push_back({trigger, grain, 0});
    }
    rig.AmplitudeProbe();
    for (Zoned& z : zoned)
        z.plane = rig.Tap(z.grain, L"INV_SENSE");
    rig.Prepare();

    // Per block: the button call before it, and whether the left (trigger
    // 1) and right (trigger 32) zones fire in it.
    struct Block {
        void (*press)(const EngineApi&);
        bool left, right;
    };
    const Block blocks[] = {
        {nullptr, false, false},
        {[](const EngineApi& api) { api.SetButtonDown(0); }, true, false},
        {nullptr, false, false},
        {[](const EngineApi& api) { api.SetButtonUp(0); }, false, false},
        {[](const EngineApi& api) { api.SetButtonDown(1); }, false, true},
        {[](const EngineApi& api) { api.SetButtonDown(0); }, true, false},
        {nullptr, false, false},
    };
    std::vector<float> amps(zoned.size(), 1.0f);
    int block = 0;
    for (const Block& b : blocks) {
        SCOPED_TRACE(testing::Message() << "block " << block++);
        if (b.press != nullptr)
            b.press(rig.net.Api());
        const std::vector<std::vector<float>> out = rig.Run(kBlock);
        for (std::size_t k = 0; k < zoned.size(); ++k) {
            const bool fires = (zoned[k].trigger == 1 && b.left)
                               || (zoned[k].trigger == 32 && b.right);
            for (int n = 0; n < kBlock; ++n) {
                // INV_SENSE shows the amplitude before this sample's zones.
                EXPECT_EQ(out[zoned[k].plane][n], amps[k]) << "trigger " << zoned[k].trigger;
                if (fires)
                    amps[k] *= 0.5f;
            }
        }
    }
}

// A grain at +0.1 per sample meets a one-time reflector; the speed after the
// bounce is the speed times REFLECTANCE, at most LIMIT_SPEED / rate.
TEST(ZoneBehaviour, ReflectorsKeepTheSpeedAtOrUnderTheLimit)
{
    struct Case {
        float reflectance;
        float limitSpeed; // units per second
        float speedAfter; // units per sample
    };
    const Case cases[] = {
        {1.0f, kHuge, 0.1f},
        {0.5f, kHuge, 0.05f},
        {10.0f, kHuge, 1.0f},
        {10.0f, 9600.0f, 0.2f},
        {1.0f, 2400.0f, 0.05f},
        // A speed that is no number any more takes the limit as well.
        {std::numeric_limits<float>::infinity(), 9600.0f, 0.2f},
        {std::numeric_limits<float>::quiet_NaN(), 9600.0f, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "REFLECTANCE " << c.reflectance << ", LIMIT_SPEED " << c.limitSpeed);
        WorldRig rig;
        const int grain = rig.Grain(0.45f, 0.0f, 0.1f * kRate, 0.0f);
        rig.Reflector(L"OT_REFLECTOR", {-1.0f, 1.0f, 1.0f, 2.0f}, 1, c.reflectance, 1.0f,
                      c.limitSpeed);
        const int x = rig.Tap(grain, L"POS_X");
        rig.Prepare();
        const std::vector<float> pos = rig.Run(12)[x];
        // Five steps up to 0.95, one into the wall, then back.
        const int turn = 6;
        ASSERT_GE(pos[turn - 1], 1.0f);
        for (int n = turn; n < 12; ++n) {
            const float step = pos[n - 1] - pos[n];
            EXPECT_NEAR(step, c.speedAfter, 1e-6f) << "sample " << n;
            EXPECT_LE(step, c.limitSpeed / kRate + 1e-6f);
        }
    }
}

// DIRECTION 0 flips y, 1 flips x, 2 both; the speed is kept.
TEST(ZoneBehaviour, ReflectorDirectionsFlipTheirAxes)
{
    struct Case {
        int direction;
        float signX, signY;
    };
    const Case cases[] = {{0, 1.0f, -1.0f}, {1, -1.0f, 1.0f}, {2, -1.0f, -1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "DIRECTION " << c.direction);
        WorldRig rig;
        const int grain = rig.Grain(0.5f, 0.5f, 0.03f * kRate, 0.04f * kRate);
        rig.Reflector(L"OT_REFLECTOR", {0.0f, 1.0f, 0.0f, 1.0f}, c.direction, 1.0f, 1.0f, kHuge);
        const int x = rig.Tap(grain, L"POS_X");
        const int y = rig.Tap(grain, L"POS_Y");
        rig.Prepare();
        const std::vector<std::vector<float>> out = rig.Run(1);
        EXPECT_NEAR(out[x][0] - 0.5f, c.signX * 0.03f, 1e-7f);
        EXPECT_NEAR(out[y][0] - 0.5f, c.signY * 0.04f, 1e-7f);
    }
}

// Two walls and a grain between them for a million samples: every bounce
// keeps the speed, and the grain never gets further into a wall than one
// step.
TEST(ZoneBehaviour, GrainBouncesBetweenTwoWallsWithoutDriftOrEscape)
{
    WorldRig rig;
    constexpr float kStep = 0.0123f;
    const int grain = rig.Grain(0.5f, 0.0f, kStep * kRate, 0.0f);
    rig.Reflector(L"OT_REFLECTOR", {-1.0f, 1.0f, -1.0f, 0.0f}, 1, 1.0f, 1.0f, kHuge);
    rig.Reflector(L"OT_REFLECTOR", {-1.0f, 1.0f, 1.0f, 2.0f}, 1, 1.0f, 1.0f, kHuge);
    const int x = rig.Tap(grain, L"POS_X");
    const int y = rig.Tap(grain, L"POS_Y");
    rig.Prepare();
    constexpr int kBlock = 1 << 16;
    constexpr int kSamples = 1000000;
    float previous = 0.5f;
    float lowest = previous;
    float highest = previous;
    float lastStep = 1.0f;
    int lastBounce = -1;
    int bounces = 0;
    for (int done = 0; done < kSamples; done += kBlock) {
        const std::vector<std::vector<float>> out = rig.Run(kBlock);
        for (int n = 0; n < kBlock; ++n) {
            const int sample = done + n;
            const float step = out[x][n] - previous;
            // The positions round to their float; the speed does not drift.
            ASSERT_NEAR(std::fabs(step), kStep, 3e-7f) << "sample " << sample;
            ASSERT_EQ(out[y][n], 0.0f);
            if ((step > 0.0f) != (lastStep > 0.0f)) {
                // From wall to wall is 1 plus at most a step into each.
                if (lastBounce >= 0) {
                    ASSERT_GE(sample - lastBounce, 81) << "sample " << sample;
                    ASSERT_LE(sample - lastBounce, 84) << "sample " << sample;
                }
                lastBounce = sample;
                ++bounces;
            }
            lastStep = step;
            lowest = std::min(lowest, out[x][n]);
            highest = std::max(highest, out[x][n]);
            previous = out[x][n];
        }
    }
    EXPECT_GE(lowest, -kStep);
    EXPECT_LE(highest, 1.0f + kStep);
    EXPECT_GT(bounces, 12000);
}

// An OT_ accelerator turns by ANGLE radians once per entry: pi/2 turns a
// grain moving in +x to +y and keeps its direction a unit vector.
TEST(ZoneBehaviour, OneTimeAcceleratorTurnsByRadians)
{
    WorldRig rig;
    const int grain = rig.Grain(0.5f, 0.5f, 0.1f * kRate, 0.0f);
    rig.Accelerator(L"OT_ACCELERATOR", kEverywhere, 1.0f, 1.0f, std::numbers::pi_v<float> / 2);
    const int x = rig.Tap(grain, L"POS_X");
    const int y = rig.Tap(grain, L"POS_Y");
    rig.Prepare();
    const std::vector<std::vector<float>> out = rig.Run(4);
    float px = 0.5f;
    float py = 0.5f;
    for (int n = 0; n < 4; ++n) {
        EXPECT_NEAR(out[x][n] - px, 0.0f, 1e-7f) << "sample " << n;
        EXPECT_NEAR(out[y][n] - py, 0.1f, 1e-7f) << "sample " << n;
        px = out[x][n];
        py = out[y][n];
    }
}

// A CON_ accelerator's ANGLE is in degrees per second and its ACCELERATION
// and GAIN are divided by the rate and applied on every sample: with both
// equal to the rate and ANGLE 90 it turns the grains inside it at 90
// degrees per second and keeps speed and amplitude. Two grains inside it in
// the same sample get the same factors. At 1000 Hz a grain of 0.1 per
// sample circles the sensor at about 64 units, within the probe's reach.
TEST(ZoneBehaviour, ContinuousAcceleratorTurnsAtAngleDegreesPerSecond)
{
    constexpr int kSlowRate = 1000;
    constexpr float kSpeed = 0.1f;
    const float radius = static_cast<float>(kSpeed * kSlowRate * 2 / std::numbers::pi);
    WorldRig rig(kSlowRate);
    const int first = rig.Grain(0.0f, -radius, kSpeed * kSlowRate, 0.0f, 0.75f);
    const int second = rig.Grain(0.0f, 1.0f - radius, kSpeed * kSlowRate, 0.0f, 0.75f);
    const float perSecond = static_cast<float>(kSlowRate);
    rig.Accelerator(L"CON_ACCELERATOR", kEverywhere, perSecond, perSecond, 90.0f);
    rig.AmplitudeProbe();
    const int x = rig.Tap(first, L"POS_X");
    const int y = rig.Tap(first, L"POS_Y");
    const int amp1 = rig.Tap(first, L"INV_SENSE");
    const int amp2 = rig.Tap(second, L"INV_SENSE");
    rig.Prepare();
    constexpr int kFrames = 2 * kSlowRate;
    const std::vector<std::vector<float>> out = rig.Run(kFrames);
    for (const int n : {1, 250, 500, 999, 1500, 1900}) {
        SCOPED_TRACE(testing::Message() << "sample " << n);
        const double dx = out[x][n] - out[x][n - 1];
        const double dy = out[y][n] - out[y][n - 1];
        // The step of sample n has turned n + 1 times by 90/1000 degrees.
        const double degrees = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
        const double expected = std::remainder(90.0 * (n + 1) / kSlowRate, 360.0);
        EXPECT_NEAR(degrees, expected, 0.01);
        EXPECT_NEAR(std::hypot(dx, dy), kSpeed, 1e-4);
    }
    for (int n = 0; n < kFrames; ++n) {
        ASSERT_EQ(out[amp1][n], 0.75f) << "sample " << n;
        ASSERT_EQ(out[amp2][n], 0.75f) << "sample " << n;
    }
}

// GAIN multiplies the amplitude, or with GAIN_TYPE 1 (one-time zones only)
// sets it.
TEST(ZoneBehaviour, GainTypeOneSetsTheAmplitude)
{
    struct Case {
        const wchar_t* key;
        int gainType;
        float amplitude;
    };
    const Case cases[] = {
        {L"OT_REFLECTOR", 0, 0.5f * 0.25f},
        {L"OT_REFLECTOR", 1, 0.25f},
        {L"OT_ACCELERATOR", 0, 0.5f * 0.25f},
        {L"OT_ACCELERATOR", 1, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.key[3] == L'R' ? "reflector" : "accelerator")
                                        << ", GAIN_TYPE " << c.gainType);
        WorldRig rig;
        const int grain = rig.Grain(0.5f, 0.5f, 0.0f, 0.0f, 0.5f);
        const int zone = c.key[3] == L'R' ? rig.Reflector(c.key, kEverywhere, 2, 1.0f, 0.25f, kHuge)
                                          : rig.Accelerator(c.key, kEverywhere, 0.25f, 1.0f, 0.0f);
        rig.net.SetInt(zone, L"GAIN_TYPE", c.gainType);
        rig.AmplitudeProbe();
        const int amp = rig.Tap(grain, L"INV_SENSE");
        rig.Prepare();
        const std::vector<float> out = rig.Run(3)[amp];
        EXPECT_EQ(out, (std::vector<float>{0.5f, c.amplitude, c.amplitude}));
    }
}

// A still grain in a periodic teleport fired on each sample of a clicked
// block: a mirror applied twice gives the grain back, and the zone's centre
// is its own mirror image.
TEST(ZoneBehaviour, MirrorTeleportsAreInvolutions)
{
    struct Case {
        int direction;
        float x, y;
        float mirroredX, mirroredY;
    };
    // The zone spans x 0 to 1 and y 0 to 0.5.
    const Case cases[] = {
        {0, 0.25f, 0.125f, 0.25f, 0.375f},
        {1, 0.25f, 0.125f, 0.75f, 0.125f},
        {2, 0.25f, 0.125f, 0.75f, 0.375f},
        {2, 0.5f, 0.25f, 0.5f, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "DIRECTION " << c.direction << " from (" << c.x << ", " << c.y << ")");
        WorldRig rig;
        const int click = rig.net.Make(L"M_CLICK");
        rig.net.SetInt(click, L"L_TRIGGER", 1);
        const int grain = rig.Grain(c.x, c.y, 0.0f, 0.0f);
        const int zone = rig.Zone(L"PERI_TELEPORT", {0.0f, 0.5f, 0.0f, 1.0f});
        rig.net.SetInt(zone, L"DIRECTION", c.direction);
        rig.net.SetInt(zone, L"TRIGGER", 1);
        rig.net.Base(zone, L"INTERVAL", -1.0f);
        const int x = rig.Tap(grain, L"POS_X");
        const int y = rig.Tap(grain, L"POS_Y");
        rig.Prepare();
        rig.net.Api().SetButtonDown(0);
        const std::vector<std::vector<float>> out = rig.Run(4);
        EXPECT_EQ(out[x], (std::vector<float>{c.mirroredX, c.x, c.mirroredX, c.x}));
        EXPECT_EQ(out[y], (std::vector<float>{c.mirroredY, c.y, c.mirroredY, c.y}));
    }
}

// DIRECTION 3 draws each grain a place in the zone; a still grain stays
// there, since a one-time zone acts once per entry.
TEST(ZoneBehaviour, RandomTeleportPlacesGrainsInsideTheZone)
{
    constexpr int kGrains = 200;
    const Rect zoneRect{2.0f, 3.0f, -1.0f, 5.0f};
    WorldRig rig;
    std::vector<int> grains;
    for (int k = 0; k < kGrains; ++k)
        grains.push_back(rig.Grain(0.0f, 2.5f, 0.0f, 0.0f));
    const int zone = rig.Zone(L"OT_TELEPORT", zoneRect);
    rig.net.SetInt(zone, L"DIRECTION", 3);
    std::vector<std::pair<int, int>> planes;
    for (const int g : grains)
        planes.emplace_back(rig.Tap(g, L"POS_X"), rig.Tap(g, L"POS_Y"));
    rig.Prepare();
    const std::vector<std::vector<float>> out = rig.Run(2);
    double meanX = 0.0;
    double meanY = 0.0;
    for (const auto& [x, y] : planes) {
        EXPECT_GE(out[x][0], zoneRect.left);
        EXPECT_LE(out[x][0], zoneRect.right);
        EXPECT_GE(out[y][0], zoneRect.top);
        EXPECT_LE(out[y][0], zoneRect.bottom);
        EXPECT_EQ(out[x][1], out[x][0]);
        EXPECT_EQ(out[y][1], out[y][0]);
        meanX += out[x][0] / kGrains;
        meanY += out[y][0] / kGrains;
    }
    // Spread over the zone, not piled up: means near the centre (2, 2.5).
    EXPECT_NEAR(meanX, 2.0, 0.5);
    EXPECT_NEAR(meanY, 2.5, 0.1);
}

// A grain at rest has direction (0, 0): reflectors and accelerators leave it
// standing whatever their factors and angle, a teleport still moves it.
TEST(ZoneBehaviour, GrainsAtRestMoveOnlyByTeleport)
{
    WorldRig rig;
    const int still = rig.Grain(0.25f, 0.25f, 0.0f, 0.0f);
    const int teleported = rig.Grain(0.25f, 2.25f, 0.0f, 0.0f);
    rig.Reflector(L"OT_REFLECTOR", {0.0f, 1.0f, 0.0f, 1.0f}, 2, 5.0f, 1.0f, kHuge);
    rig.Accelerator(L"CON_ACCELERATOR", {0.0f, 1.0f, 0.0f, 1.0f}, 48000.0f, 240000.0f, 1.0f);
    rig.Accelerator(L"OT_ACCELERATOR", {0.0f, 1.0f, 0.0f, 1.0f}, 1.0f, 5.0f, 1.0f);
    const int zone = rig.Zone(L"OT_TELEPORT", {2.0f, 3.0f, 0.0f, 1.0f});
    rig.net.SetInt(zone, L"DIRECTION", 1);
    const int sx = rig.Tap(still, L"POS_X");
    const int sy = rig.Tap(still, L"POS_Y");
    const int tx = rig.Tap(teleported, L"POS_X");
    rig.Prepare();
    const std::vector<std::vector<float>> out = rig.Run(5);
    EXPECT_EQ(out[sx], std::vector<float>(5, 0.25f));
    EXPECT_EQ(out[sy], std::vector<float>(5, 0.25f));
    EXPECT_EQ(out[tx], std::vector<float>(5, 0.75f));
}

} // namespace
