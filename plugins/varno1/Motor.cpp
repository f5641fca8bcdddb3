// The motors: grains fly back and forth in low-density worlds between
// reflecting walls, and the x position of every grain is an audio signal (a
// grain bouncing between two walls traces a wave whose period follows from
// its speed and the walls' distance). Mouse x and y change the reflectance
// of the walls of one world each. Motor and motor 2 also fold four grains
// through a distortion whose gain the left button lowers; motor 3 runs the
// same kind of network in two resamplers, two octaves apart.

#include "BuildingStages.h"
#include "EffectBuilders.h"
#include "WorldZones.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <span>

using dorve::DSPEngineClient;

namespace {

constexpr std::array<int, 3> kMotorGrains = {100, 180, 250};
constexpr std::array<int, 3> kMotor3Grains = {30, 40, 60};
constexpr std::size_t kMaxMotorGrains = 250;
constexpr std::size_t kMaxMotor3Grains = 60;

constexpr int kFlipX = 1;
constexpr float kPushBack = 50.0f;

// An input's value as a gain on the world's mouse coordinate plus a
// constant; a gain of 0 is a constant alone.
struct MouseLine {
    float gain;
    float constant;
};

struct Wall {
    float left, right;
    float limitSpeed; // units per second
    MouseLine reflectance;
};

// The three walls of a motor world: R1 on the left that returns every
// grain faster, R2 on the right and a thin R3 at x 0.2 that the mouse
// makes less and more reflective.
using Walls = std::array<Wall, 3>;

constexpr Walls kWallsA = {{
    {-1.0f, 0.0f, 20000.0f, {0.0f, 1.401f}},
    {1.0f, 2.0f, 20000.0f, {-0.34f, 0.9f}},
    {0.2f, 0.22f, 2000.0f, {1.02f, 1.0f}},
}};
// Motor 2 keeps every reflectance within about one percent of 1 and swaps
// the speed limits of R2 and R3.
constexpr Walls kWallsB = {{
    {-1.0f, 0.0f, 20000.0f, {0.0f, 1.001f}},
    {1.0f, 2.0f, 2000.0f, {-0.0034f, 0.999f}},
    {0.2f, 0.22f, 20000.0f, {0.0102f, 1.0f}},
}};

// In a world of walls A, R1 returns every grain 1.4 times faster until it
// moves at R1's speed limit. A grain that moves further in one sample than
// the outer walls R1 and R2 are wide passes them unreflected and flies off
// for ever, its x a signal that grows without bound; so motor and motor 3
// refuse a run rate at which one sample's step at that speed is longer than
// the narrower outer wall. Motor 2's reflectances keep its grains near
// their start speed, far below any wall's limit, at every rate.
double WallsALowestRateHz()
{
    const float narrowest = std::min(kWallsA[0].right - kWallsA[0].left,
                                     kWallsA[1].right - kWallsA[1].left);
    return std::ceil(static_cast<double>(kWallsA[0].limitSpeed) / static_cast<double>(narrowest));
}

// A small square in the grains' path at height 0.1 that mirrors them
// across its centre line (motor 3).
constexpr ZoneRect kTeleport = {0.09f, 0.11f, 0.5f, 0.525f};

void ConnectLine(const PropRef& input, const CalcObjectHandle& coord, MouseLine line)
{
    if (line.gain == 0.0f)
        input.SetBase(line.constant);
    else
        input.Connect(line.gain * coord[L"POS"] + line.constant);
}

// One motor world: its grains are stored into `grains` (one per element)
// and its mouse coordinate follows the axis `xy`. Returns the LD_WORLD.
CalcObjectHandle BuildMotorWorld(DSPEngineClient& engine, const Walls& walls,
                                 std::span<CalcObjectHandle> grains, int xy, bool teleport)
{
    const CalcObjectHandle world = CalcObjectHandle::Make(engine, L"LD_WORLD");
    std::array<CalcObjectHandle, 3> zones;
    for (CalcObjectHandle& zone : zones)
        zone = CalcObjectHandle::Make(engine, L"OT_REFLECTOR");
    const CalcObjectHandle mirror = teleport ? CalcObjectHandle::Make(engine, L"OT_TELEPORT")
                                             : CalcObjectHandle();
    const CalcObjectHandle coord = CalcObjectHandle::Make(engine, L"M_COORD_LINER");
    for (CalcObjectHandle& grain : grains)
        grain = CalcObjectHandle::Make(engine, L"GRAIN");
    for (const CalcObjectHandle& grain : grains)
        grain.AppendTo(world);
    for (const CalcObjectHandle& zone : zones)
        zone.AppendTo(world);
    if (teleport)
        mirror.AppendTo(world);

    for (std::size_t z = 0; z < zones.size(); ++z) {
        ConnectLine(zones[z][L"REFLECTANCE"], coord, walls[z].reflectance);
        zones[z][L"GAIN"].SetBase(1.0f);
    }

    // Spread from x 0.5 to 0.7 at speeds from 800 to 822 units per second,
    // so that the grains drift apart in phase.
    const float n = static_cast<float>(grains.size());
    for (std::size_t k = 0; k < grains.size(); ++k) {
        const float kf = static_cast<float>(k);
        grains[k][L"POS_X"].SetFloat(0.5f + 0.2f * kf / n);
        grains[k][L"POS_Y"].SetFloat(0.1f);
        grains[k][L"SPD_X"].SetFloat(800.0f + 22.0f * kf / n);
        grains[k][L"SPD_Y"].SetFloat(0.0f);
        grains[k][L"AMP"].SetFloat(1.0f);
    }

    for (std::size_t z = 0; z < zones.size(); ++z)
        SetWall(zones[z], walls[z].limitSpeed, {-1.0f, 1.0f, walls[z].left, walls[z].right});
    if (teleport) {
        mirror[L"DIRECTION"].SetInt(kFlipX);
        SetZoneRect(mirror, kTeleport);
    }

    coord[L"XY"].SetInt(xy);
    return world;
}

// Each world's grains spread from right (k = 0) to left, both worlds over
// the same positions; neighbours enter with opposite signs so that the
// grains' common offset (they all move between 0 and 1) largely cancels.
void PanGrains(std::span<const CalcObjectHandle> grains, int n, const CalcObjectHandle& left,
               const CalcObjectHandle& right, const wchar_t* input, float level)
{
    const float share = level / static_cast<float>(n);
    for (std::size_t i = 0; i < grains.size(); ++i) {
        const float p = static_cast<float>(i % static_cast<std::size_t>(n)) / static_cast<float>(n);
        const float s = i % 2 == 0 ? share : -share;
        PatchPosX(grains[i], left, input, s * p);
        PatchPosX(grains[i], right, input, s * (1.0f - p));
    }
}

// The first two grains of each world, neighbours with opposite signs, into
// the distortion; no constant.
void FoldFirstGrains(std::span<const CalcObjectHandle> grains, int n,
                     const CalcObjectHandle& distortion)
{
    const std::size_t second = static_cast<std::size_t>(n);
    const PropRef input = distortion[L"INPUT"];
    input.AddTerm(0.5f * grains[0][L"POS_X"]);
    input.AddTerm(-0.5f * grains[1][L"POS_X"]);
    input.AddTerm(0.5f * grains[second][L"POS_X"]);
    input.AddTerm(-0.5f * grains[second + 1][L"POS_X"]);
}

// One of motor 3's two resamplers at `rateHz`: two motor worlds with a
// teleport each and a distortion inside, heard through two exits.
ObjectPair BuildMotor3Resampler(DSPEngineClient& engine, float rateHz, int n)
{
    const CalcObjectHandle resampler = CalcObjectHandle::Make(engine, L"RESAMPLER");
    const CalcObjectHandle distortion = CalcObjectHandle::Make(engine, L"DISTORTION");
    resampler[L"MIN_RATE"].SetFloat(4000.0f);
    resampler[L"MAX_RATE"].SetFloat(96000.0f);
    resampler[L"LATENCY"].SetFloat(0.0f);
    resampler[L"SAMPLING_RATE"].SetBase(rateHz);
    resampler[L"ALIAS"].SetBase(0.0f);

    std::array<CalcObjectHandle, 2 * kMaxMotor3Grains> grains;
    const std::span<CalcObjectHandle> all(grains.data(), 2 * static_cast<std::size_t>(n));
    const std::size_t half = static_cast<std::size_t>(n);
    for (int xy = 0; xy < 2; ++xy) {
        const CalcObjectHandle world = BuildMotorWorld(
            engine, kWallsA, all.subspan(static_cast<std::size_t>(xy) * half, half), xy, true);
        world.AppendTo(resampler);
    }
    distortion.AppendTo(resampler);
    const CalcObjectHandle exitL = MakeChild(engine, L"RS_EXIT", resampler);
    const CalcObjectHandle exitR = MakeChild(engine, L"RS_EXIT", resampler);

    PanGrains(all, n, exitL, exitR, L"RECEIVE", 2.0f);
    FoldFirstGrains(all, n, distortion);
    exitL[L"RECEIVE"].Connect(0.02f * distortion[L"OUTPUT"]);
    exitR[L"RECEIVE"].Connect(0.02f * distortion[L"OUTPUT"]);
    // No mouse button acts in motor 3.
    distortion[L"GAIN"].SetBase(12.0f);
    distortion[L"PUSH_BACK"].SetFloat(kPushBack);
    return {exitL, exitR};
}

} // namespace

void BuildMotor(BuildParams p, DSPEngineClient* client, int variant)
{
    DSPEngineClient& engine = *client;
    const int n = kMotorGrains[static_cast<std::size_t>(p.processingLoad)];
    const Walls& walls = variant == 0 ? kWallsA : kWallsB;
    if (variant == 0)
        RequireRateOf(p, WallsALowestRateHz());

    const ObjectPair send = MakeOutputPair(engine);
    const CalcObjectHandle distortion = CalcObjectHandle::Make(engine, L"DISTORTION");
    const CalcObjectHandle click = CalcObjectHandle::Make(engine, L"M_CLICK");

    std::array<CalcObjectHandle, 2 * kMaxMotorGrains> grains;
    const std::span<CalcObjectHandle> all(grains.data(), 2 * static_cast<std::size_t>(n));
    const std::size_t half = static_cast<std::size_t>(n);
    BuildMotorWorld(engine, walls, all.first(half), 0, false);
    BuildMotorWorld(engine, walls, all.subspan(half), 1, false);

    PanGrains(all, n, send.left, send.right, L"SEND", 4.0f);
    PatchBaseSend(send.left, 0.0f);
    PatchBaseSend(send.right, 0.0f);
    FoldFirstGrains(all, n, distortion);
    send.left[L"SEND"].Connect(0.04f * distortion[L"OUTPUT"]);
    send.right[L"SEND"].Connect(0.04f * distortion[L"OUTPUT"]);

    // 12 while the left button is up, 1.5 while it is held.
    distortion[L"GAIN"].Connect(-10.5f * click[L"L_CLICK"] + 12.0f);
    distortion[L"PUSH_BACK"].SetFloat(kPushBack);
    click[L"L_TRIGGER"].SetInt(1);
    click[L"R_TRIGGER"].SetInt(0);
}

void BuildMotor3(BuildParams p, DSPEngineClient* client, int)
{
    DSPEngineClient& engine = *client;
    RequireRateOf(p, WallsALowestRateHz());
    const int n = kMotor3Grains[static_cast<std::size_t>(p.processingLoad)];

    // The same grain motion at two speeds, two octaves apart.
    const ObjectPair slow = BuildMotor3Resampler(engine, 10000.0f, n);
    const ObjectPair fast = BuildMotor3Resampler(engine, 40000.0f, n);
    const ObjectPair send = MakeOutputPair(engine);
    send.left[L"SEND"].Connect(slow.left[L"SEND"] + fast.left[L"SEND"]);
    send.right[L"SEND"].Connect(slow.right[L"SEND"] + fast.right[L"SEND"]);
}
