// Sea spray and koto: a crowd of grains in one low-density world, driven
// in x between a damping wall on the left and boosting walls on the right
// by a periodic accelerator near the left wall.
//
// Sea spray hears the grains' x positions, panned across the stereo field;
// every eleventh grain belongs to the far group, the others to the shore,
// and mouse y fades between the two. Mouse x sets how hard the accelerator
// pushes.
//
// Koto gives each grain a string: a sensor picks up the grains near it and
// what a grain delivers excites its string, a short delay line with strong
// negative feedback tuned to the string's pitch. Mouse x moves the sensor
// across the strings, mouse y sets volume and push, the left button
// plucks hard.

#include "BuildingStages.h"
#include "EffectBuilders.h"
#include "WorldZones.h"

#include <array>
#include <cmath>
#include <cstddef>

using dorve::DSPEngineClient;

namespace {

constexpr std::array<int, 3> kSprayGrains = {300, 400, 600};
constexpr std::array<int, 3> kKotoStrings = {60, 90, 120};
constexpr int kMaxKotoStrings = 120;

constexpr ZoneRect kSprayDamper = {-1.0f, 1.0f, -1.0f, 0.0f};
constexpr ZoneRect kSprayNearWall = {-1.0f, 0.5f, 1.0f, 2.0f};
constexpr ZoneRect kSprayFarWall = {0.5f, 1.0f, 1.0f, 2.0f};
constexpr ZoneRect kSprayPush = {0.0f, 1.0f, 0.1f, 0.15f};
constexpr ZoneRect kKotoDamper = {-1.0f, 2.0f, -1.0f, 0.0f};
constexpr ZoneRect kKotoWall = {-1.0f, 2.0f, 1.0f, 2.0f};
constexpr ZoneRect kKotoPush = {-1.0f, 2.0f, 0.1f, 0.21f};
constexpr float kWallLimit = 20000.0f;

constexpr int kSpraySpectrumPoints = 5;
constexpr std::array<float, kSpraySpectrumPoints> kSprayFreqHz = {20.0f, 1200.0f, 2000.0f, 10000.0f,
                                                                  13000.0f};
constexpr std::array<float, kSpraySpectrumPoints> kSprayGainDb = {-40.0f, -18.0f, -6.0f, 0.0f,
                                                                  -12.0f};

// The world both effects drive: a damping wall on the left, one or two
// boosting walls on the right, a periodic accelerator, and the mouse.
struct DrivenWorld {
    CalcObjectHandle world;
    CalcObjectHandle damper;
    std::array<CalcObjectHandle, 2> walls; // the second only in sea spray
    int wallCount;
    CalcObjectHandle push;
    CalcObjectHandle mx;
    CalcObjectHandle my;
};

// Makes the objects in this order: world, damper, walls, accelerator,
// mouse x, mouse y.
DrivenWorld MakeDrivenWorld(DSPEngineClient& engine, int wallCount)
{
    DrivenWorld d;
    d.world = CalcObjectHandle::Make(engine, L"LD_WORLD");
    d.damper = CalcObjectHandle::Make(engine, L"OT_REFLECTOR");
    for (int w = 0; w < wallCount; ++w)
        d.walls[static_cast<std::size_t>(w)] = CalcObjectHandle::Make(engine, L"OT_REFLECTOR");
    d.wallCount = wallCount;
    d.push = CalcObjectHandle::Make(engine, L"PERI_ACCELERATOR");
    d.mx = CalcObjectHandle::Make(engine, L"M_COORD_LINER");
    d.my = CalcObjectHandle::Make(engine, L"M_COORD_LINER");
    return d;
}

void AppendZones(const DrivenWorld& d)
{
    d.damper.AppendTo(d.world);
    for (int w = 0; w < d.wallCount; ++w)
        d.walls[static_cast<std::size_t>(w)].AppendTo(d.world);
    d.push.AppendTo(d.world);
}

// The accelerator's fixed inputs: it fires every 5 ms along x.
void ConnectPush(const CalcObjectHandle& push)
{
    push[L"GAIN"].SetBase(1.0f);
    push[L"ANGLE"].SetBase(0.0f);
    push[L"INTERVAL"].SetBase(0.005f);
}

// Mouse x and mouse y of the two coordinates.
void SetMouseAxes(const DrivenWorld& d)
{
    d.mx[L"XY"].SetInt(0);
    d.my[L"XY"].SetInt(1);
}

// Both effects start their grains side by side near the left wall at the
// height `y`, each a little faster than the one before, at full amplitude.
// A grain's start values are its own: setting them as it is made, rather
// than after the patches that follow, gives the engine the same network.
CalcObjectHandle MakeCrowdGrain(DSPEngineClient& engine, const CalcObjectHandle& world, int k,
                                float y)
{
    const float x = 0.001f + 0.00123f * static_cast<float>(k);
    const float speedX = 1000.0f + 0.2f * static_cast<float>(k);
    const CalcObjectHandle grain = MakeGrain(engine, world, {x, y, speedX, 0.0f});
    grain[L"AMP"].SetFloat(1.0f);
    return grain;
}

// String k's period: the even strings rise over two octaves from just above
// 200 Hz, the odd ones over the two octaves above them.
float KotoPeriodMs(int k, int strings)
{
    const double octaves = std::pow(4.0, static_cast<double>(k + 1) / static_cast<double>(strings));
    return static_cast<float>(1000.0 / (200.0 * static_cast<double>(1 + k % 2) * octaves));
}

} // namespace

void BuildSeaSpray(BuildParams p, DSPEngineClient* client, int)
{
    DSPEngineClient& engine = *client;
    const int grains = kSprayGrains[static_cast<std::size_t>(p.processingLoad)];

    const DrivenWorld d = MakeDrivenWorld(engine, 2);
    const CalcObjectHandle& nearWall = d.walls[0];
    const CalcObjectHandle& farWall = d.walls[1];

    // Matrix 1 carries the far group, matrix 2 the shore; [0] left, [1] right.
    const CalcObjectHandle m1 = CalcObjectHandle::Make(engine, L"AM_MATRIX");
    const std::array<CalcObjectHandle, 2> far = {CalcObjectHandle::Make(engine, L"AM_CARRIER"),
                                                 CalcObjectHandle::Make(engine, L"AM_CARRIER")};
    const CalcObjectHandle farLevel = CalcObjectHandle::Make(engine, L"AM_MODULATOR");
    const CalcObjectHandle m2 = CalcObjectHandle::Make(engine, L"AM_MATRIX");
    const std::array<CalcObjectHandle, 2> shore = {CalcObjectHandle::Make(engine, L"AM_CARRIER"),
                                                   CalcObjectHandle::Make(engine, L"AM_CARRIER")};
    const CalcObjectHandle shoreLevel = CalcObjectHandle::Make(engine, L"AM_MODULATOR");
    far[0].AppendTo(m1);
    far[1].AppendTo(m1);
    farLevel.AppendTo(m1);
    shore[0].AppendTo(m2);
    shore[1].AppendTo(m2);
    shoreLevel.AppendTo(m2);

    std::array<CalcObjectHandle, 2> filter;
    for (std::size_t side = 0; side < 2; ++side) {
        filter[side] = CalcObjectHandle::Make(engine, L"FFT_FILTER");
        filter[side][L"FFT_SIZE"].SetInt(2);
        const CalcObjectHandle shape = MakeChild(engine, L"FFT_ELEMENT", filter[side]);
        shape.SetValueBulkFloat(L"FREQ", kSprayFreqHz.data(), kSpraySpectrumPoints);
        shape.SetValueBulkFloat(L"GAIN", kSprayGainDb.data(), kSpraySpectrumPoints);
        const CalcObjectHandle send = CalcObjectHandle::Make(engine, L"AUDIO_SEND");
        send[L"SEND"].Connect(4.0f * shape[L"OUTPUT"]);
    }

    AppendZones(d);

    // The first half flies at the height of the near wall, the rest at the
    // far wall's.
    for (int k = 0; k < grains; ++k) {
        const CalcObjectHandle g = MakeCrowdGrain(engine, d.world, k, k < grains / 2 ? 0.1f : 0.6f);
        // k / N to the left, 1 - k / N to the right; the latter as
        // (N - k) / N, which keeps the quiet side's gain exact.
        const float n = static_cast<float>(grains);
        const float toLeft = static_cast<float>(k) / n;
        const float toRight = static_cast<float>(grains - k) / n;
        const float sign = k % 2 == 0 ? 1.0f : -1.0f;
        const std::array<CalcObjectHandle, 2>& pair = k % 11 == 0 ? far : shore;
        PatchPosX(g, pair[0], L"INPUT", 0.2f * sign * toLeft);
        PatchPosX(g, pair[1], L"INPUT", 0.2f * sign * toRight);
    }
    for (const CalcObjectHandle& carrier : {far[0], far[1], shore[0], shore[1]})
        carrier[L"INPUT"].SetBase(0.0f);

    farLevel[L"INPUT"].Connect(d.my[L"POS"]);
    shoreLevel[L"INPUT"].Connect(-d.my[L"POS"] + 1.2f);
    for (std::size_t side = 0; side < 2; ++side)
        filter[side][L"INPUT"].Connect(far[side][L"OUTPUT"] + 0.25f * shore[side][L"OUTPUT"]);

    d.push[L"ACCELERATION"].Connect(1.3f * d.mx[L"POS"] + 1.05f);
    ConnectPush(d.push);
    ConnectWall(d.damper, 0.25f);
    ConnectWall(nearWall, 3.8f);
    ConnectWall(farWall, 3.92f);

    SetWall(d.damper, kWallLimit, kSprayDamper);
    SetWall(nearWall, kWallLimit, kSprayNearWall);
    SetWall(farWall, kWallLimit, kSprayFarWall);
    SetZoneRect(d.push, kSprayPush);
    d.push[L"TRIGGER"].SetInt(1);
    SetMouseAxes(d);
}

void BuildKoto(BuildParams p, DSPEngineClient* client, int)
{
    DSPEngineClient& engine = *client;
    const int strings = kKotoStrings[static_cast<std::size_t>(p.processingLoad)];

    const CalcObjectHandle sensor = CalcObjectHandle::Make(engine, L"SENSOR");
    const DrivenWorld d = MakeDrivenWorld(engine, 1);
    // Only the left button's level is used: no triggers.
    const CalcObjectHandle click = CalcObjectHandle::Make(engine, L"M_CLICK");
    const CalcObjectHandle volume = CalcObjectHandle::Make(engine, L"AM_MATRIX");
    const CalcObjectHandle level = CalcObjectHandle::Make(engine, L"AM_MODULATOR");
    level[L"MODE"].SetInt(0);
    level[L"INPUT"].Connect(-0.75f * d.my[L"POS"] + 1.0f);
    level.AppendTo(volume);
    const ObjectPair send = MakeOutputPair(engine);

    // The grains lie one above the other, so the sensor's height picks the
    // strings it excites.
    std::array<CalcObjectHandle, kMaxKotoStrings> grain;
    for (int k = 0; k < strings; ++k)
        grain[static_cast<std::size_t>(k)] = MakeCrowdGrain(
            engine, d.world, k, static_cast<float>(k) / static_cast<float>(strings));
    AppendZones(d);

    sensor[L"FUNCTION_TYPE"].SetInt(2);
    sensor[L"SCALE_X"].SetFloat(12.0f);
    sensor[L"SCALE_Y"].SetFloat(51.0f);
    sensor[L"POS_X"].SetBase(0.5f);
    sensor[L"POS_Y"].Connect(d.mx[L"POS"]);
    sensor.AppendTo(d.world);

    for (int k = 0; k < strings; ++k) {
        const CalcObjectHandle& g = grain[static_cast<std::size_t>(k)];
        const CalcObjectHandle carrier = MakeChild(engine, L"AM_CARRIER", volume);
        carrier[L"INPUT"].Connect(g[L"INV_SENSE"]);
        const CalcObjectHandle line = CalcObjectHandle::Make(engine, L"DELAY_BODY");
        const CalcObjectHandle tap = CalcObjectHandle::Make(engine, L"DELAY_TAP_C");
        const float periodMs = KotoPeriodMs(k, strings);
        line[L"MAX_TIME"].SetFloat(periodMs + 1.0f);
        line[L"INPUT"].Connect(carrier[L"OUTPUT"]);
        tap[L"TIME"].SetFloat(periodMs);
        tap[L"FEED_BACK"].SetFloat(-99.0f);
        tap.AppendTo(line);
        send.left[L"SEND"].Connect(0.04f * tap[L"OUTPUT"]);
        send.right[L"SEND"].Connect(0.04f * tap[L"OUTPUT"]);
    }

    d.push[L"ACCELERATION"].Connect(2.0f * click[L"L_CLICK"] - 0.2f * d.my[L"POS"] + 1.2f);
    ConnectPush(d.push);
    ConnectWall(d.damper, 0.25f);
    ConnectWall(d.walls[0], 3.8f);
    SetWall(d.damper, kWallLimit, kKotoDamper);
    SetWall(d.walls[0], kWallLimit, kKotoWall);
    SetZoneRect(d.push, kKotoPush);
    d.push[L"TRIGGER"].SetInt(0);
    SetMouseAxes(d);
}
