// The particle worlds' preparation through the exports: the children each
// world takes, every refusal with its text and context, the grains' start
// velocities, worlds with nothing to hear or read, worlds inside a
// resampler, repeated and failed preparations, and a render that neither
// allocates nor depends on the team size.

#include "WorldRig.h"
#include "support/AllocationCounter.h"
#include "support/TeamSize.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr Rect kUnit{0.0f, 1.0f, 0.0f, 1.0f};

const wchar_t* const kTooMany = L"このオブジェクトの追加可能数を超えています";
const wchar_t* const kNotAccepted = L"このオブジェクトに対しては追加できません";
const wchar_t* const kNoSlot = L"出力元属性がパッチング対象外です";
const wchar_t* const kNotSet = L"初期値が設定されていません";
const wchar_t* const kTooManyZones = L"ゾーンオブジェクトの登録可能件数を超えています";
const wchar_t* const kNoChildren = L"子オブジェクトが登録されていません";
const wchar_t* const kBadSize = L"無効なサイズです";
const wchar_t* const kNotPatched = L"入力属性がパッチングされていません";
const wchar_t* const kInternal = L"内部エラーです";

std::string Narrow(const wchar_t* key)
{
    return std::string(key, key + std::wcslen(key));
}

// ------------------------------------------------------------ children

TEST(Worlds, RefuseChildrenTheyDoNotTake)
{
    struct Case {
        const wchar_t* world;
        const wchar_t* first; // appended first and accepted, or null
        const wchar_t* child;
        const wchar_t* message;
    };
    const Case cases[] = {
        {L"LD_WORLD", L"SENSOR", L"SENSOR", kTooMany},
        {L"HD_WORLD", L"SENSOR", L"SENSOR", kTooMany},
        {L"HD_WORLD", L"NOZZLE", L"NOZZLE", kTooMany},
        {L"HD_WORLD", nullptr, L"GRAIN", kNotAccepted},
        {L"LD_WORLD", nullptr, L"NOZZLE", kNotAccepted},
        {L"LD_WORLD", nullptr, L"FILTER", kNotAccepted},
        {L"HD_WORLD", nullptr, L"EVO_GRAIN", kNotAccepted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.world) + " given " + Narrow(c.child));
        Network net;
        const int world = net.Make(c.world);
        if (c.first != nullptr)
            net.Append(world, net.Make(c.first));
        const int child = net.Make(c.child);
        EXPECT_EQ(net.Api().AppendObject2Object(world, child), -1);
        EXPECT_EQ(net.LastErrorText(), ErrorText(c.message));
    }
    // Zones, grains and sensors without limit where they belong.
    Network net;
    const int lo = net.Make(L"LD_WORLD");
    const int hi = net.Make(L"HD_WORLD");
    for (const wchar_t* key :
         {L"OT_ACCELERATOR", L"CON_ACCELERATOR", L"PERI_ACCELERATOR", L"OT_REFLECTOR",
          L"PERI_REFLECTOR", L"OT_TELEPORT", L"PERI_TELEPORT", L"GRAIN", L"GRAIN"})
        net.Append(lo, net.Make(key));
    for (const wchar_t* key : {L"OT_TELEPORT", L"CON_ACCELERATOR", L"NOZZLE", L"SENSOR"})
        net.Append(hi, net.Make(key));
}

// ------------------------------------------------------------ refusals

// A world that prepares, built piece by piece so that each refusal below
// differs from it in one place.
struct Parts {
    bool sensor = true;
    int law = 5;
    int tableValues = 17;
    bool grainSpeedSet = true;
    bool grainPositionSet = true;
    int grains = 2;
    int oneTimeZones = 1;
    bool zoneTopSet = true;
    bool reflectorDirectionSet = true;
    bool reflectorLimitSet = true;
    bool reflectanceInput = true;
    bool intervalInput = true;
    bool sensorPositionInput = true;
    bool invSenseTapped = true;
};

void BuildLow(WorldRig& rig, const Parts& p)
{
    for (int k = 0; k < p.grains; ++k) {
        const int grain = rig.net.Make(L"GRAIN");
        if (p.grainPositionSet || k == 0) {
            rig.net.Set(grain, L"POS_X", 0.5f);
            rig.net.Set(grain, L"POS_Y", 0.5f);
        }
        if (p.grainSpeedSet || k == 0) {
            rig.net.Set(grain, L"SPD_X", 100.0f);
            rig.net.Set(grain, L"SPD_Y", 0.0f);
        }
        rig.net.Append(rig.world, grain);
        if (p.invSenseTapped && k == 0)
            rig.Tap(grain, L"INV_SENSE");
    }
    for (int k = 0; k < p.oneTimeZones; ++k) {
        const int zone = rig.net.Make(L"OT_REFLECTOR");
        if (p.zoneTopSet || k > 0)
            rig.net.Set(zone, L"TOP", 0.0f);
        rig.net.Set(zone, L"BOTTOM", 1.0f);
        rig.net.Set(zone, L"LEFT", 2.0f);
        rig.net.Set(zone, L"RIGHT", 3.0f);
        if (p.reflectorDirectionSet)
            rig.net.SetInt(zone, L"DIRECTION", 1);
        if (p.reflectorLimitSet)
            rig.net.Set(zone, L"LIMIT_SPEED", 1000.0f);
        if (p.reflectanceInput)
            rig.net.Base(zone, L"REFLECTANCE", 1.0f);
        rig.net.Base(zone, L"GAIN", 1.0f);
        rig.net.Append(rig.world, zone);
    }
    const int teleport = rig.Zone(L"PERI_TELEPORT", {5.0f, 6.0f, 5.0f, 6.0f});
    if (p.intervalInput)
        rig.net.Base(teleport, L"INTERVAL", 0.5f);
    if (p.sensor) {
        const int sensor = rig.net.Make(L"SENSOR");
        if (p.law != 0)
            rig.net.SetInt(sensor, L"FUNCTION_TYPE", p.law);
        if (p.tableValues > 0)
            rig.net.SetBulk(sensor, L"TABLE", std::vector<float>(p.tableValues, 1.0f));
        rig.net.Base(sensor, L"POS_X", 0.0f);
        if (p.sensorPositionInput)
            rig.net.Base(sensor, L"POS_Y", 0.0f);
        rig.net.Append(rig.world, sensor);
    }
}

TEST(Worlds, PreparationRefusalsCarryTheirTextAndTheWorldsKey)
{
    struct Case {
        const char* name;
        std::function<void(Parts&)> change;
        const wchar_t* message;
        const wchar_t* context;
    };
    const Case cases[] = {
        {"as built", [](Parts&) {}, nullptr, nullptr},
        {"no grains", [](Parts& p) { p.grains = 0; }, kNoChildren, L"LD_WORLD"},
        {"a grain's SPD_X and SPD_Y not set", [](Parts& p) { p.grainSpeedSet = false; }, kNotSet,
         L"LD_WORLD"},
        {"a grain's POS_X and POS_Y not set", [](Parts& p) { p.grainPositionSet = false; }, kNotSet,
         L"LD_WORLD"},
        {"a zone's TOP not set", [](Parts& p) { p.zoneTopSet = false; }, kNotSet, L"LD_WORLD"},
        {"a reflector's DIRECTION not set", [](Parts& p) { p.reflectorDirectionSet = false; },
         kNotSet, L"LD_WORLD"},
        {"a reflector's LIMIT_SPEED not set", [](Parts& p) { p.reflectorLimitSet = false; },
         kNotSet, L"LD_WORLD"},
        {"FUNCTION_TYPE not set", [](Parts& p) { p.law = 0; }, kNotSet, L"LD_WORLD"},
        {"TABLE not set for law 6",
         [](Parts& p) {
             p.law = 6;
             p.tableValues = 0;
         },
         kNotSet, L"LD_WORLD"},
        {"TABLE of 16 values", [](Parts& p) { p.tableValues = 16; }, kBadSize, L"LD_WORLD"},
        {"TABLE of 16 values under law 1 (not read)",
         [](Parts& p) {
             p.law = 1;
             p.tableValues = 16;
         },
         nullptr, nullptr},
        {"32 one-time zones", [](Parts& p) { p.oneTimeZones = 32; }, nullptr, nullptr},
        {"33 one-time zones", [](Parts& p) { p.oneTimeZones = 33; }, kTooManyZones, L"LD_WORLD"},
        {"REFLECTANCE unpatched", [](Parts& p) { p.reflectanceInput = false; }, kNotPatched,
         L"LD_WORLD"},
        {"INTERVAL unpatched", [](Parts& p) { p.intervalInput = false; }, kNotPatched, L"LD_WORLD"},
        {"the sensor's POS_Y unpatched", [](Parts& p) { p.sensorPositionInput = false; },
         kNotPatched, L"LD_WORLD"},
        // Without a sensor the grains' INV_SENSE has no slot, so the send
        // that reads it cannot be bound.
        {"INV_SENSE read without a sensor", [](Parts& p) { p.sensor = false; }, kNoSlot,
         L"AUDIO_SEND"},
        {"no sensor",
         [](Parts& p) {
             p.sensor = false;
             p.invSenseTapped = false;
         },
         nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Parts parts;
        c.change(parts);
        WorldRig rig;
        BuildLow(rig, parts);
        if (c.message == nullptr) {
            EXPECT_EQ(rig.net.Prepare(), 0) << rig.net.LastErrorText();
            continue;
        }
        EXPECT_EQ(rig.net.Prepare(), -1);
        EXPECT_EQ(rig.net.LastErrorText(), ErrorText(c.message, c.context));
    }
}

TEST(Worlds, HighDensityRefusalsCarryTheirTextAndTheWorldsKey)
{
    struct Case {
        const char* name;
        bool sensor, nozzle, lawSet, nozzleSpeed;
        int rate;
        float lifeMs;
        const wchar_t* message;
    };
    const Case cases[] = {
        {"as built", true, true, true, true, kRate, 0.1f, nullptr},
        {"no nozzle", true, false, true, true, kRate, 0.1f, kNoChildren},
        {"no sensor", false, true, true, true, kRate, 0.1f, kNoChildren},
        {"FUNCTION_TYPE not set", true, true, false, true, kRate, 0.1f, kNotSet},
        {"the nozzle's SPEED unpatched", true, true, true, false, kRate, 0.1f, kNotPatched},
        // 0.1 ms at 5000 Hz is one grain; at 4999 Hz none lives.
        {"one grain's life", true, true, true, true, 5000, 0.1f, nullptr},
        {"no grain's life", true, true, true, true, 4999, 0.1f, kInternal},
        {"rate 0", true, true, true, true, 0, 1.0f, kInternal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorldRig rig(c.rate, 0, L"HD_WORLD");
        rig.net.Set(rig.world, L"LIFE", c.lifeMs);
        if (c.nozzle) {
            const int nozzle = rig.net.Make(L"NOZZLE");
            for (const wchar_t* prop : {L"POS_X", L"POS_Y", L"ANGLE", L"AMP"})
                rig.net.Base(nozzle, prop, 0.0f);
            if (c.nozzleSpeed)
                rig.net.Base(nozzle, L"SPEED", 0.0f);
            rig.net.Append(rig.world, nozzle);
        }
        if (c.sensor) {
            const int sensor = c.lawSet ? rig.Sensor(1) : rig.net.Make(L"SENSOR");
            if (!c.lawSet) {
                rig.net.Base(sensor, L"POS_X", 0.0f);
                rig.net.Base(sensor, L"POS_Y", 0.0f);
                rig.net.Append(rig.world, sensor);
            }
        }
        if (c.message == nullptr) {
            EXPECT_EQ(rig.net.Prepare(), 0) << rig.net.LastErrorText();
            continue;
        }
        EXPECT_EQ(rig.net.Prepare(), -1);
        EXPECT_EQ(rig.net.LastErrorText(), ErrorText(c.message, L"HD_WORLD"));
    }
}

// A rate of 0 or below gives no speed per sample, timer step or life: the
// world refuses it with the engine's id for a rate it cannot work at, and
// prepares once the rate is mended.
TEST(Worlds, RateOfZeroOrBelowIsRefusedAndCanBeMended)
{
    for (const int rate : {0, -48000}) {
        SCOPED_TRACE(testing::Message() << "rate " << rate);
        WorldRig rig(rate);
        const int grain = rig.Grain(0.0f, 0.0f, 48000.0f, 0.0f);
        rig.Sensor(1);
        const int x = rig.Tap(grain, L"POS_X");
        EXPECT_EQ(rig.net.Prepare(), -1);
        EXPECT_EQ(rig.net.LastErrorText(), ErrorText(kInternal, L"LD_WORLD"));
        ASSERT_EQ(rig.net.Api().SetSamplingRate(kRate), 0);
        rig.Prepare();
        EXPECT_EQ(rig.Run(3)[x], (std::vector<float>{1.0f, 2.0f, 3.0f}));
    }
}

// A failed preparation loses nothing: mended, the same objects prepare.
TEST(Worlds, FailedPreparationsCanBeMended)
{
    WorldRig rig;
    const int grain = rig.net.Make(L"GRAIN");
    rig.net.Set(grain, L"POS_X", 0.0f);
    rig.net.Set(grain, L"POS_Y", 0.0f);
    rig.net.Append(rig.world, grain);
    const int sensor = rig.Sensor(5);
    rig.net.SetBulk(sensor, L"TABLE", std::vector<float>(16, 0.5f));
    const int total = rig.Tap(sensor, L"TOTAL");
    EXPECT_EQ(rig.net.Prepare(), -1);
    EXPECT_EQ(rig.net.LastErrorText(), ErrorText(kBadSize, L"LD_WORLD"));
    rig.net.SetBulk(sensor, L"TABLE", std::vector<float>(17, 0.5f));
    EXPECT_EQ(rig.net.Prepare(), -1);
    EXPECT_EQ(rig.net.LastErrorText(), ErrorText(kNotSet, L"LD_WORLD"));
    rig.net.Set(grain, L"SPD_X", 0.0f);
    rig.net.Set(grain, L"SPD_Y", 0.0f);
    rig.Prepare();
    EXPECT_EQ(rig.Run(2)[total], (std::vector<float>{0.5f, 0.5f}));
}

// ------------------------------------------------------------ grains

// SPD_X and SPD_Y are per second: a unit direction and a speed per sample.
TEST(Worlds, GrainVelocityIsItsSpeedPerSecondOverTheRate)
{
    struct Case {
        float spdX, spdY;
        float stepX, stepY; // the first sample's displacement
    };
    const float speed = 5.0f / 48000.0f;
    const Case cases[] = {
        {3.0f, -4.0f, 0.6f * speed, -0.8f * speed},
        {0.0f, 0.0f, 0.0f, 0.0f},
        {-48000.0f, 0.0f, -1.0f, 0.0f},
        {0.0f, 24000.0f, 0.0f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "SPD (" << c.spdX << ", " << c.spdY << ")");
        WorldRig rig;
        const int grain = rig.Grain(0.0f, 0.0f, c.spdX, c.spdY);
        const int x = rig.Tap(grain, L"POS_X");
        const int y = rig.Tap(grain, L"POS_Y");
        rig.Prepare();
        const std::vector<std::vector<float>> out = rig.Run(2);
        EXPECT_EQ(out[x][0], c.stepX);
        EXPECT_EQ(out[y][0], c.stepY);
        EXPECT_EQ(out[x][1], c.stepX + c.stepX);
        EXPECT_EQ(out[y][1], c.stepY + c.stepY);
    }
}

// SPD_X equal to the rate moves a grain by exactly 1 per sample.
TEST(Worlds, GrainAtTheRateMovesExactlyOnePerSample)
{
    WorldRig rig;
    const int grain = rig.Grain(-3.0f, 0.25f, static_cast<float>(kRate), 0.0f);
    const int x = rig.Tap(grain, L"POS_X");
    const int y = rig.Tap(grain, L"POS_Y");
    rig.Prepare();
    const std::vector<std::vector<float>> out = rig.Run(10000);
    for (int n = 0; n < 10000; ++n) {
        ASSERT_EQ(out[x][n], static_cast<float>(n - 2)) << "sample " << n;
        ASSERT_EQ(out[y][n], 0.25f) << "sample " << n;
    }
}

// ------------------------------------------------------------ quiet worlds

// Without a sensor a world is silent but its grains move and its zones act;
// with no sensor and no zone input it reads nothing at all, and a zone
// without inputs (a one-time teleport) still acts.
TEST(Worlds, WorldsWithNothingToHearOrReadStillMove)
{
    struct Case {
        const char* name;
        bool reflector;
        bool teleport;
        std::vector<float> x;
    };
    // A grain from 0.25 at +0.25 per sample.
    const Case cases[] = {
        {"no zone", false, false, {0.5f, 0.75f, 1.0f, 1.25f}},
        {"a teleport only", false, true, {0.5f, 1.25f, 1.5f, 1.75f}},
        {"a reflector", true, false, {0.5f, 0.75f, 0.5f, 0.25f}},
        // Mirrored into the reflector, which sends it back at once.
        {"both", true, true, {0.5f, 0.75f, 0.5f, 0.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorldRig rig;
        const int grain = rig.Grain(0.25f, 0.0f, 0.25f * kRate, 0.0f);
        if (c.teleport) {
            // Mirrors x across 0.75: the grain found at 0.5 jumps to 1.0.
            const int zone = rig.Zone(L"OT_TELEPORT", {-1.0f, 1.0f, 0.5f, 1.0f});
            rig.net.SetInt(zone, L"DIRECTION", 1);
        }
        if (c.reflector)
            rig.Reflector(L"OT_REFLECTOR", {-1.0f, 1.0f, 0.75f, 2.0f}, 1, 1.0f, 1.0f, 1e9f);
        const int x = rig.Tap(grain, L"POS_X");
        rig.Prepare();
        EXPECT_EQ(rig.Run(4)[x], c.x);
    }
}

// Stopping frees the world's state; preparing the same objects again starts
// them from their set positions, velocities and amplitudes.
TEST(Worlds, PreparingAgainStartsFromTheSetValues)
{
    WorldRig rig;
    const int grain = rig.Grain(0.5f, 0.0f, 4800.0f, 0.0f, 0.5f);
    rig.Accelerator(L"CON_ACCELERATOR", kUnit, 96000.0f, 96000.0f, 0.0f);
    const int sensor = rig.AmplitudeProbe();
    const int x = rig.Tap(grain, L"POS_X");
    const int amp = rig.Tap(grain, L"INV_SENSE");
    rig.Prepare();
    const std::vector<std::vector<float>> first = rig.Run(16);
    ASSERT_EQ(rig.net.Api().StopDSP(), 0);
    // TABLE is a bulk value: preparation used up the engine's copy.
    rig.net.SetBulk(sensor, L"TABLE", std::vector<float>(17, 1.0f));
    rig.Prepare();
    EXPECT_EQ(rig.Run(16), first);
    // Speed and amplitude double on each sample that finds the grain inside
    // the unit square: at 0.5 and at 0.7, not at 1.1.
    std::vector<float> amps(16, 2.0f);
    amps[0] = 0.5f;
    amps[1] = 1.0f;
    EXPECT_EQ(first[amp], amps);
    EXPECT_EQ(first[x][1], 0.5f + 0.2f + 0.4f);
    EXPECT_EQ(first[x][2], 0.5f + 0.2f + 0.4f + 0.4f);
}

// ------------------------------------------------------------ layout

// The world's last grain block ends short of a group of four, and the next
// object's output follows it directly: a distortion that adds 0.25 to its
// own previous output each sample, which would lose count if any grain
// loop stored past the block.
TEST(Worlds, GrainLoopsNeverWritePastTheirSlotBlocks)
{
    for (const int grains : {1, 2, 3, 5, 67}) {
        for (const bool sensor : {false, true}) {
            SCOPED_TRACE(testing::Message() << grains << " grains, sensor " << sensor);
            WorldRig rig;
            for (int k = 0; k < grains; ++k)
                rig.Grain(0.1f * k, 0.0f, 4800.0f, 480.0f);
            rig.Reflector(L"OT_REFLECTOR", {-1.0f, 1.0f, 0.5f, 2.0f}, 2, 1.0f, 0.5f, 1e9f);
            if (sensor)
                rig.Sensor(1);
            const int dist = rig.net.Make(L"DISTORTION");
            rig.net.Patch(dist, L"OUTPUT", dist, L"INPUT");
            rig.net.Base(dist, L"INPUT", 0.25f);
            rig.net.Base(dist, L"GAIN", 1.0f);
            const int count = rig.Tap(dist, L"OUTPUT");
            rig.Prepare();
            EXPECT_EQ(rig.Run(4)[count], (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
        }
    }
}

// ------------------------------------------------------------ resampler

// A world inside a resampler steps at the inner rate: a grain of SPD_X 48000
// moves 1 per inner sample, so its position counts the inner samples.
TEST(Worlds, StepAtTheInnerRateOfAResampler)
{
    for (const wchar_t* key : {L"LD_WORLD", L"HD_WORLD"}) {
        for (const int innerRate : {8000, 96000}) {
            SCOPED_TRACE(Narrow(key) + " at " + std::to_string(innerRate));
            Network net;
            const int resampler = net.Make(L"RESAMPLER");
            net.Base(resampler, L"SAMPLING_RATE", static_cast<float>(innerRate));
            net.Base(resampler, L"ALIAS", 0.0f);
            net.Set(resampler, L"MIN_RATE", static_cast<float>(innerRate));
            const int world = net.Make(key);
            const int sensor = net.Make(L"SENSOR");
            net.SetInt(sensor, L"FUNCTION_TYPE", 3);
            net.Set(sensor, L"SCALE_X", 0.01f);
            net.Set(sensor, L"SCALE_Y", 0.01f);
            net.Base(sensor, L"POS_X", 0.0f);
            net.Base(sensor, L"POS_Y", 0.0f);
            net.Append(world, sensor);
            int probe = -1;
            const wchar_t* probeProp = L"POS_X";
            if (key[0] == L'L') {
                probe = net.Make(L"GRAIN");
                net.Set(probe, L"POS_X", 0.0f);
                net.Set(probe, L"POS_Y", 0.0f);
                net.Set(probe, L"SPD_X", 48000.0f);
                net.Set(probe, L"SPD_Y", 0.0f);
                net.Append(world, probe);
            } else {
                // Still grains at the sensor, each heard with 48 × 1/48:
                // TOTAL counts the grains emitted (the first 44 weigh 1).
                const int nozzle = net.Make(L"NOZZLE");
                for (const wchar_t* prop : {L"POS_X", L"POS_Y", L"ANGLE", L"SPEED"})
                    net.Base(nozzle, prop, 0.0f);
                net.Base(nozzle, L"AMP", 48.0f);
                net.Append(world, nozzle);
                probe = sensor;
                probeProp = L"TOTAL";
            }
            net.Append(resampler, world);
            const int exit = net.Make(L"RS_EXIT");
            net.Append(resampler, exit);
            net.Patch(sensor, L"TOTAL", exit, L"RECEIVE");
            const int send = net.Make(L"AUDIO_SEND");
            net.Patch(probe, probeProp, send, L"SEND");
            ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
            constexpr int kFrames = 20;
            const std::vector<float> out = net.Run(kFrames, 1);
            const double innerSamples = static_cast<double>(kFrames) * innerRate / kRate;
            EXPECT_NEAR(out.back(), innerSamples, 1.0);
        }
    }
}

// ------------------------------------------------------------ run-time state

// A network with both worlds and every zone kind, built, prepared, run and
// stopped a hundred times, every third preparation failing at a different
// point of the build passes; under AddressSanitizer any leak or stale
// pointer shows.
TEST(Worlds, RepeatedPreparationsFailedOrNotLeaveNothingBehind)
{
    for (int cycle = 0; cycle < 100; ++cycle) {
        SCOPED_TRACE(testing::Message() << "cycle " << cycle);
        Parts parts;
        parts.grains = 1 + cycle % 7;
        parts.oneTimeZones = cycle % 4;
        // Failures 0 and 1 end the first world's first pass, 2 its second
        // pass, 3 the second world's first pass.
        const int failure = cycle % 3 == 2 ? (cycle / 3) % 4 : -1;
        if (failure == 0)
            parts.tableValues = 16;
        if (failure == 1)
            parts.oneTimeZones = 33;
        if (failure == 2)
            parts.intervalInput = false;
        WorldRig rig;
        BuildLow(rig, parts);
        rig.Accelerator(L"CON_ACCELERATOR", kUnit, 1.0f, 48000.0f, 10.0f);
        const int peri = rig.Accelerator(L"PERI_ACCELERATOR", kUnit, 1.0f, 2.0f, 0.5f);
        rig.net.Base(peri, L"INTERVAL", 0.001f);
        const int hi = rig.net.Make(L"HD_WORLD");
        rig.net.Set(hi, L"LIFE", 2.0f);
        const int nozzle = rig.net.Make(L"NOZZLE");
        for (const wchar_t* prop : {L"POS_X", L"POS_Y", L"ANGLE", L"SPEED", L"AMP"})
            rig.net.Base(nozzle, prop, 0.5f);
        rig.net.Append(hi, nozzle);
        const int sensor = rig.net.Make(L"SENSOR");
        if (failure != 3)
            rig.net.SetInt(sensor, L"FUNCTION_TYPE", 7);
        rig.net.SetBulk(sensor, L"TABLE", std::vector<float>(40, 0.25f));
        rig.net.Base(sensor, L"POS_X", 0.5f);
        rig.net.Base(sensor, L"POS_Y", 0.5f);
        rig.net.Append(hi, sensor);
        if (failure >= 0) {
            EXPECT_EQ(rig.net.Prepare(), -1);
            continue;
        }
        rig.Prepare();
        rig.Run(64);
        ASSERT_EQ(rig.net.Api().StopDSP(), 0);
    }
}

// Every per-sample allocation would show here: both worlds with every zone
// kind, a clicked periodic zone, random teleports and grain loops large
// enough to fork.
TEST(Worlds, RenderWithoutAllocating)
{
    for (const int grains : {3, 4100}) {
        SCOPED_TRACE(testing::Message() << grains << " grains");
        WorldRig rig;
        const int click = rig.net.Make(L"M_CLICK");
        rig.net.SetInt(click, L"L_TRIGGER", 1);
        for (int k = 0; k < grains; ++k)
            rig.Grain(0.001f * k, 0.5f, 4800.0f, 900.0f);
        rig.Reflector(L"OT_REFLECTOR", {-1.0f, 2.0f, 1.0f, 2.0f}, 1, 1.0f, 1.0f, 1e9f);
        rig.Accelerator(L"CON_ACCELERATOR", kUnit, 48000.0f, 48000.0f, 30.0f);
        const int peri = rig.Reflector(L"PERI_REFLECTOR", kUnit, 2, 1.1f, 1.0f, 1e9f);
        rig.net.SetInt(peri, L"TRIGGER", 1);
        rig.net.Base(peri, L"INTERVAL", 0.001f);
        const int teleport = rig.Zone(L"OT_TELEPORT", {1.0f, 2.0f, -1.0f, 0.0f});
        rig.net.SetInt(teleport, L"DIRECTION", 3);
        rig.Tap(rig.Sensor(2, 0.5f, 0.5f), L"TOTAL");
        const int hi = rig.net.Make(L"HD_WORLD");
        rig.net.Set(hi, L"LIFE", std::max(0.1f, grains / 48.0f));
        const int nozzle = rig.net.Make(L"NOZZLE");
        for (const wchar_t* prop : {L"POS_X", L"POS_Y", L"ANGLE", L"SPEED", L"AMP"})
            rig.net.Base(nozzle, prop, 0.01f);
        rig.net.Append(hi, nozzle);
        const int sensor = rig.net.Make(L"SENSOR");
        rig.net.SetInt(sensor, L"FUNCTION_TYPE", 5);
        rig.net.SetBulk(sensor, L"TABLE", std::vector<float>(40, 0.25f));
        rig.net.Base(sensor, L"POS_X", 0.0f);
        rig.net.Base(sensor, L"POS_Y", 0.0f);
        rig.net.Append(hi, sensor);
        rig.Tap(sensor, L"TOTAL");
        rig.Prepare();

        std::vector<float> in(256, 0.0f);
        std::vector<float> out(256 * static_cast<std::size_t>(rig.planes), 0.0f);
        // The audio thread's warm-up sets up the OpenMP team the forking
        // blocks use.
        ASSERT_EQ(rig.net.Api().DoSample(in.data(), out.data(), 0), 0);
        std::size_t allocations = 0;
        for (int block = 0; block < 8; ++block) {
            if (block == 3)
                rig.net.Api().SetButtonDown(0);
            const AllocationCounter counter;
            rig.net.Api().DoSample(in.data(), out.data(), 256);
            allocations += counter.Count();
        }
        EXPECT_EQ(allocations, 0u);
    }
}

// Grain positions and the summed output are the same bit for bit whatever
// the team size: the pickup sums are added per fixed chunk of grains, in
// chunk order. Random teleports are left out, since concurrent draws may
// come in any order.
TEST(Worlds, OutputDoesNotDependOnTheTeamSize)
{
    const auto render = [](int threads) {
        const TeamSize team(threads);
        WorldRig rig;
        const int click = rig.net.Make(L"M_CLICK");
        rig.net.SetInt(click, L"L_TRIGGER", 1);
        std::vector<int> grains;
        for (int k = 0; k < 4200; ++k)
            grains.push_back(rig.Grain(0.0002f * k, 0.3f + 0.0001f * k, 2400.0f + k, 700.0f - k,
                                       k % 2 == 0 ? 1.0f : -0.5f));
        rig.Reflector(L"OT_REFLECTOR", {-1.0f, 2.0f, -1.0f, 0.0f}, 1, 1.0f, 1.0f, 1e9f);
        rig.Reflector(L"OT_REFLECTOR", {-1.0f, 2.0f, 1.0f, 2.0f}, 1, 1.0f, 1.0f, 1e9f);
        rig.Reflector(L"OT_REFLECTOR", {-1.0f, 0.0f, -1.0f, 2.0f}, 0, 1.0f, 1.0f, 1e9f);
        rig.Reflector(L"OT_REFLECTOR", {1.0f, 2.0f, -1.0f, 2.0f}, 0, 1.0f, 1.0f, 1e9f);
        rig.Accelerator(L"CON_ACCELERATOR", {0.2f, 0.4f, 0.2f, 0.4f}, 48000.0f, 50000.0f, 200.0f);
        const int peri = rig.Accelerator(L"PERI_ACCELERATOR", {0.5f, 0.9f, 0.5f, 0.9f}, 0.9f, 1.5f,
                                         0.3f);
        rig.net.SetInt(peri, L"TRIGGER", 1);
        rig.net.Base(peri, L"INTERVAL", 0.0005f);
        const int mirror = rig.Zone(L"OT_TELEPORT", {0.6f, 0.7f, 0.1f, 0.3f});
        rig.net.SetInt(mirror, L"DIRECTION", 2);
        const int sensor = rig.Sensor(1, 0.5f, 0.5f);
        rig.net.Set(sensor, L"SCALE", 3.0f);
        rig.Tap(sensor, L"TOTAL");
        for (const int k : {0, 1, 1234, 4199}) {
            rig.Tap(grains[static_cast<std::size_t>(k)], L"POS_X");
            rig.Tap(grains[static_cast<std::size_t>(k)], L"INV_SENSE");
        }
        // A high-density world of 4320 grains with a periodic zone.
        const int hi = rig.net.Make(L"HD_WORLD");
        rig.net.Set(hi, L"LIFE", 90.0f);
        rig.net.SetInt(hi, L"LIFE_CURVE", 1);
        const int nozzle = rig.net.Make(L"NOZZLE");
        rig.net.Base(nozzle, L"POS_X", 0.5f);
        rig.net.Base(nozzle, L"POS_Y", 0.5f);
        rig.net.Patch(grains[7], L"POS_X", nozzle, L"ANGLE", 3000.0f);
        rig.net.Base(nozzle, L"SPEED", 0.0002f);
        rig.net.Base(nozzle, L"AMP", 1.0f);
        rig.net.Append(hi, nozzle);
        const int hiZone = rig.net.Make(L"PERI_REFLECTOR");
        for (const auto& [prop, value] :
             {std::pair{L"TOP", 0.4f}, std::pair{L"BOTTOM", 0.6f}, std::pair{L"LEFT", 0.4f},
              std::pair{L"RIGHT", 0.6f}, std::pair{L"LIMIT_SPEED", 1e9f}})
            rig.net.Set(hiZone, prop, value);
        rig.net.SetInt(hiZone, L"DIRECTION", 2);
        rig.net.Base(hiZone, L"REFLECTANCE", 1.0f);
        rig.net.Base(hiZone, L"GAIN", 0.99f);
        rig.net.Base(hiZone, L"INTERVAL", 0.0002f);
        rig.net.Append(hi, hiZone);
        const int hiSensor = rig.net.Make(L"SENSOR");
        rig.net.SetInt(hiSensor, L"FUNCTION_TYPE", 3);
        rig.net.Set(hiSensor, L"SCALE_X", 5.0f);
        rig.net.Set(hiSensor, L"SCALE_Y", 5.0f);
        rig.net.Base(hiSensor, L"POS_X", 0.5f);
        rig.net.Base(hiSensor, L"POS_Y", 0.5f);
        rig.net.Append(hi, hiSensor);
        rig.Tap(hiSensor, L"TOTAL");
        rig.Prepare();
        std::vector<float> all;
        for (int block = 0; block < 6; ++block) {
            if (block == 2)
                rig.net.Api().SetButtonDown(0);
            const std::vector<float> out = rig.net.Run(128, rig.planes);
            all.insert(all.end(), out.begin(), out.end());
        }
        return all;
    };
    const std::vector<float> one = render(1);
    for (const int threads : {2, 4}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        const std::vector<float> many = render(threads);
        ASSERT_EQ(many.size(), one.size());
        for (std::size_t i = 0; i < one.size(); ++i)
            ASSERT_EQ(std::memcmp(&many[i], &one[i], sizeof(float)), 0) << "value " << i;
    }
}

} // namespace
