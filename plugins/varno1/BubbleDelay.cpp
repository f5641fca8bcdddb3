// The bubbly delay: one short delay line read by one tap per grain, at
// delays that grow with the square of the grain's index. Grains float in a
// box of a low-density world; each tap is heard through an amplitude stage
// opened by its grain's pickup at a sensor that follows the mouse, and a
// band-pass filter whose frequency follows the grain's x and whose
// resonance follows its y. The left button stirs the grains with a
// strongly reflecting zone in the middle of the box.

#include "BuildingStages.h"
#include "EffectBuilders.h"
#include "WorldZones.h"

#include <array>
#include <cstddef>

using dorve::DSPEngineClient;

namespace {

constexpr std::array<int, 3> kGrains = {24, 40, 60};
constexpr float kLineMs = 401.0f;
constexpr float kFeedback = 0.06f;
constexpr float kWallLimit = 100.0f;

constexpr CompressorSettings kPanComp = {-30.0f, 8.0f, 1, 1, 3.0f, 40.0f, 3.0f};
constexpr CompressorSettings kOutputComp = {-8.0f, 20.0f, 0, 1, 1.0f, 25.0f, 1.0f};

constexpr int kFlipY = 0, kFlipX = 1, kFlipBoth = 2;
constexpr int kBandPass = 2;
// A tap's filter frequency: kFilterLowHz with its grain at the left wall,
// kFilterSpanHz more at the right one.
constexpr float kFilterLowHz = 100.0f;
constexpr float kFilterSpanHz = 10000.0f;
constexpr int kWindowedSinc = 1;

// The box: grains speed up off the top and right walls and slow down off
// the bottom and left ones.
constexpr std::array<ReflectorSettings, 4> kWalls = {{
    {kFlipY, 2.0f, 1.0f, kWallLimit, {-1.0f, 0.0f, -1.0f, 2.0f}},
    {kFlipY, 0.45f, 1.0f, kWallLimit, {1.0f, 2.0f, -1.0f, 2.0f}},
    {kFlipX, 0.224f, 1.0f, kWallLimit, {-1.0f, 2.0f, -1.0f, 0.0f}},
    {kFlipX, 4.0f, 1.0f, kWallLimit, {-1.0f, 2.0f, 1.0f, 2.0f}},
}};
constexpr ReflectorSettings kStirrer = {
    kFlipBoth, 6.0f, 1.0f, kWallLimit, {0.231f, 0.73f, 0.27f, 0.81f}};
// Not positive: the stirrer never fires by its timer, only on trigger 1.
constexpr float kStirrerInterval = -3.5f;

// Grain k of `count`: neighbours' x start and speed do not grow steadily
// (the factor k mod 3 + 1 cycles), y start and speed grow with k².
GrainStart BubbleStart(int k, int count)
{
    const double a = static_cast<double>(k * (k % 3 + 1)) / count / 3;
    const double r = static_cast<double>(k * k) / (count * count);
    return {static_cast<float>(0.731 * a + 0.2), static_cast<float>(0.5 * r + 0.41),
            static_cast<float>(1.731 * a + 0.012), static_cast<float>(1.812 * r + 0.341)};
}

} // namespace

void BuildBubbleDelay(BuildParams p, DSPEngineClient* client, int)
{
    RequireRateFor(p, kFilterLowHz + kFilterSpanHz);
    DSPEngineClient& engine = *client;
    const int grains = kGrains[static_cast<std::size_t>(p.processingLoad)];

    MakeClick(engine, 1, 2);
    const CalcObjectHandle x = MakeCoord(engine, 0);
    const CalcObjectHandle y = MakeCoord(engine, 1);
    const StereoSource source = MakeStereoSource(engine, p.table1, p.table1Frames, p.table1Rate);
    const ObjectPair send = MakeOutputPair(engine);

    const CalcObjectHandle line = CalcObjectHandle::Make(engine, L"DELAY_BODY");
    line[L"MAX_TIME"].SetFloat(kLineMs);
    const float inputGain = source.file ? 1.0f : 2.0f;
    line[L"INPUT"].Connect(inputGain * source.left + inputGain * source.right);

    const CalcObjectHandle world = CalcObjectHandle::Make(engine, L"LD_WORLD");
    const CalcObjectHandle sensor = CalcObjectHandle::Make(engine, L"SENSOR");
    std::array<CalcObjectHandle, kWalls.size()> walls;
    for (std::size_t w = 0; w < kWalls.size(); ++w) {
        walls[w] = CalcObjectHandle::Make(engine, L"OT_REFLECTOR");
        SetReflector(walls[w], kWalls[w]);
        walls[w][L"GAIN_TYPE"].SetInt(0);
    }
    const CalcObjectHandle stirrer = CalcObjectHandle::Make(engine, L"PERI_REFLECTOR");
    SetReflector(stirrer, kStirrer);
    stirrer[L"TRIGGER"].SetInt(1);
    stirrer[L"INTERVAL"].SetBase(kStirrerInterval);
    for (const CalcObjectHandle& wall : walls)
        wall.AppendTo(world);
    stirrer.AppendTo(world);
    sensor[L"FUNCTION_TYPE"].SetInt(kWindowedSinc);
    sensor[L"SCALE"].SetFloat(15.0f);
    sensor[L"POS_X"].Connect(x[L"POS"]);
    sensor[L"POS_Y"].Connect(y[L"POS"]);
    sensor.AppendTo(world);

    const CalcObjectHandle panComp = MakeCompressor(engine, kPanComp);
    const std::array<CalcObjectHandle, 2> pan = {MakeCompElement(engine, panComp),
                                                 MakeCompElement(engine, panComp)};
    const CalcObjectHandle outComp = MakeCompressor(engine, kOutputComp);
    const std::array<CalcObjectHandle, 2> out = {MakeCompElement(engine, outComp),
                                                 MakeCompElement(engine, outComp)};

    const int squaredGrains = grains * grains;
    for (int k = 0; k < grains; ++k) {
        const CalcObjectHandle tap = MakeChild(engine, L"DELAY_TAP_C", line);
        tap[L"TIME"].SetFloat(
            static_cast<float>(400.0 * static_cast<double>(k * k) / squaredGrains + 1.0));
        tap[L"FEED_BACK"].SetFloat(0.0f);
        const CalcObjectHandle filter = CalcObjectHandle::Make(engine, L"FILTER");
        filter[L"TYPE"].SetInt(kBandPass);
        const CarrierStage stage = MakeCarrierStage(engine, 0);
        stage.carrier[L"INPUT"].Connect(tap[L"OUTPUT"]);
        filter[L"INPUT"].Connect(stage.carrier[L"OUTPUT"]);

        const CalcObjectHandle grain = MakeGrain(engine, world, BubbleStart(k, grains));
        stage.modulator[L"INPUT"].Connect(grain[L"INV_SENSE"]);
        filter[L"FREQ"].Connect(kFilterSpanHz * grain[L"POS_X"] + kFilterLowHz);
        filter[L"Q"].Connect(40.0f * grain[L"POS_Y"] + 2.25f);
        // From the right (k mod 4 = 0) to the left (3) in four places.
        const float toLeft = static_cast<float>(k % 4);
        pan[0][L"INPUT"].AddTerm(toLeft * filter[L"OUTPUT"]);
        pan[1][L"INPUT"].AddTerm((4.0f - toLeft) * filter[L"OUTPUT"]);
    }
    for (std::size_t side = 0; side < 2; ++side) {
        pan[side][L"INPUT"].SetBase(0.0f);
        out[side][L"INPUT"].Connect(8.0f * pan[side][L"OUTPUT"]);
    }
    send.left[L"SEND"].Connect(0.9f * out[0][L"OUTPUT"]);
    send.right[L"SEND"].Connect(0.9f * out[1][L"OUTPUT"]);
    line[L"INPUT"].AddTerm(kFeedback * out[0][L"OUTPUT"]);
}
