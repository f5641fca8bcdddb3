// The grain-scanned delays: source 1 is recorded without end into a wave
// table and read back by many readers at once. Each reader's position is
// the x of a grain drifting between two walls of a low-density world at
// x 0 and x 1, scaled to the table's length, so the sound is a cloud of
// delayed copies whose delays (and so pitches) wander. The readers are
// spread over the stereo field with alternating signs, filtered, compressed
// and fed back into the recording. Mouse x opens the output filters in all
// three; mouse y sets the resonance (delay forest), the feedback (delay
// grove) or how slowly the readers change over between their two grains
// on a click (transforming delay).

#include "BuildingStages.h"
#include "EffectBuilders.h"
#include "WorldZones.h"

#include <array>
#include <cstddef>

using dorve::DSPEngineClient;

namespace {

constexpr std::array<int, 3> kForestReaders = {150, 250, 400};
constexpr int kGroveReaders = 36;
constexpr std::array<int, 3> kMorphingReaders = {24, 36, 50};

constexpr float kForestBufferMs = 3561.0f;
constexpr float kGroveBufferMs = 4505.0f;
constexpr float kMaskMs = 10.0f;
// Gain of a live plane into the recording; a file plays at 1.
constexpr float kLiveInputGain = 4.0f;

constexpr CompressorSettings kForestComp = {-8.0f, 100.0f, 0, 1, 2.0f, 30.0f, 2.0f};
constexpr CompressorSettings kGroveFeedbackComp = {-12.0f, 10.0f, 0, 1, 3.0f, 40.0f, 2.5f};
constexpr CompressorSettings kGroveOutputComp = {-3.0f, 100.0f, 0, 1, 1.5f, 20.0f, 1.5f};

constexpr int kLowPass = 0;
constexpr int kBandPass = 2;
// The output filters' frequency: kFilterLowHz at the left edge of the
// picture, kFilterSpanHz more at the right.
constexpr float kFilterLowHz = 200.0f;
constexpr float kFilterSpanHz = 18000.0f;

// The walls at x 0 and x 1, reaching well past the grains' height 0.1.
constexpr ZoneRect kLeftWall = {-1.0f, 2.0f, -1.0f, 0.0f};
constexpr ZoneRect kRightWall = {-1.0f, 2.0f, 1.0f, 2.0f};
constexpr float kWallLimit = 20000.0f;

// What every grain-scanned delay makes before its output stage.
struct Recording {
    CalcObjectHandle table;
    CalcObjectHandle world;
    CalcObjectHandle leftWall;
    CalcObjectHandle rightWall;
    PropRef x;
    PropRef y;
};

Recording MakeRecording(const BuildParams& p, DSPEngineClient& engine, float bufferMs)
{
    const CalcObjectHandle table = CalcObjectHandle::Make(engine, L"WAVETABLE_REC");
    MakeClick(engine, 1, 2);
    const CalcObjectHandle world = CalcObjectHandle::Make(engine, L"LD_WORLD");
    const CalcObjectHandle leftWall = CalcObjectHandle::Make(engine, L"OT_REFLECTOR");
    const CalcObjectHandle rightWall = CalcObjectHandle::Make(engine, L"OT_REFLECTOR");
    const CalcObjectHandle x = MakeCoord(engine, 0);
    const CalcObjectHandle y = MakeCoord(engine, 1);

    ConnectMonoSource1(engine, p, table[L"INPUT"], 1.0f, kLiveInputGain);
    table[L"BUF_SIZE"].SetFloat(bufferMs);
    table[L"MASK_TIME"].SetFloat(kMaskMs);
    table[L"ACCURACY"].SetInt(0);
    return {table, world, leftWall, rightWall, x[L"POS"], y[L"POS"]};
}

// The walls last: slower off the left wall and faster off the right one
// (or the other way round) by the given reflectances.
void SetWalls(const Recording& r, float leftReflectance, float rightReflectance)
{
    r.leftWall.AppendTo(r.world);
    r.rightWall.AppendTo(r.world);
    ConnectWall(r.leftWall, leftReflectance);
    ConnectWall(r.rightWall, rightReflectance);
    SetWall(r.leftWall, kWallLimit, kLeftWall);
    SetWall(r.rightWall, kWallLimit, kRightWall);
}

// The output filters, which the readers feed; their inputs' constant is
// given here.
using FilterPair = std::array<CalcObjectHandle, 2>;

CalcObjectHandle MakeOutputFilter(DSPEngineClient& engine, int type, const PropRef& x)
{
    const CalcObjectHandle filter = CalcObjectHandle::Make(engine, L"FILTER");
    filter[L"TYPE"].SetInt(type);
    filter[L"FREQ"].Connect(kFilterSpanHz * x + kFilterLowHz);
    filter[L"INPUT"].SetBase(0.0f);
    return filter;
}

// Per channel: send, filter, a compressor of one element between them.
// `resonance` is the filter's Q: mouse y (delay forest) or a constant.
struct CompressedOutputs {
    FilterPair filters;
    CalcObjectHandle leftElement;
};

template <typename Q>
CompressedOutputs MakeCompressedOutputs(DSPEngineClient& engine, int filterType, const PropRef& x,
                                        const Q& resonance)
{
    CompressedOutputs out;
    for (std::size_t side = 0; side < 2; ++side) {
        const CalcObjectHandle send = CalcObjectHandle::Make(engine, L"AUDIO_SEND");
        out.filters[side] = MakeOutputFilter(engine, filterType, x);
        resonance(out.filters[side][L"Q"]);
        const CalcObjectHandle element = MakeCompElement(engine,
                                                         MakeCompressor(engine, kForestComp));
        element[L"INPUT"].Connect(out.filters[side][L"OUTPUT"]);
        send[L"SEND"].Connect(element[L"OUTPUT"]);
        if (side == 0)
            out.leftElement = element;
    }
    return out;
}

// Reader k's place in the panorama: p of `span` to the left, the rest to
// the right, with the sign alternating from reader to reader.
void PanReader(const FilterPair& filters, const CalcObjectHandle& reader, int k, int span)
{
    const double sign = k % 2 == 0 ? 1.0 : -1.0;
    const double p = static_cast<double>(k) / span;
    filters[0][L"INPUT"].AddTerm(static_cast<float>(0.1 * sign * p) * reader[L"OUTPUT"]);
    filters[1][L"INPUT"].AddTerm(static_cast<float>(0.1 * sign * (1.0 - p)) * reader[L"OUTPUT"]);
}

// A grain at height 0.1 moving along x only, at full amplitude.
CalcObjectHandle MakeScanGrain(DSPEngineClient& engine, const CalcObjectHandle& world, double posX,
                               double speedX)
{
    const CalcObjectHandle grain = MakeGrain(
        engine, world, {static_cast<float>(posX), 0.1f, static_cast<float>(speedX), 0.0f});
    grain[L"AMP"].SetFloat(1.0f);
    return grain;
}

// Delay forest: three families of grains by k mod 3, slow ones spread over
// the table, faster ones, and fast ones bunched at its start.
struct ForestFamily {
    double posScale, posOffset, speedScale, speedOffset;
};
constexpr std::array<ForestFamily, 3> kForestFamilies = {{
    {0.9195, 0.1, 0.015, 0.2},
    {0.7195, 0.11, 0.1717, 0.4},
    {0.0195, 0.1, 0.0, 0.81},
}};

} // namespace

void BuildDelayForest(BuildParams p, DSPEngineClient* client, int)
{
    RequireRateFor(p, kFilterLowHz + kFilterSpanHz);
    DSPEngineClient& engine = *client;
    const int readers = kForestReaders[static_cast<std::size_t>(p.processingLoad)];

    const Recording rec = MakeRecording(p, engine, kForestBufferMs);
    const CompressedOutputs out = MakeCompressedOutputs(
        engine, kLowPass, rec.x, [&](const PropRef& q) { q.Connect(20.0f * rec.y + 1.0f); });
    rec.table[L"INPUT"].Connect(-0.15f * out.filters[0][L"OUTPUT"]);

    const int squaredReaders = readers * readers;
    for (int k = 0; k < readers; ++k) {
        const CalcObjectHandle reader = MakeChild(engine, L"WAVE_READER", rec.table);
        PanReader(out.filters, reader, k, readers);
        const ForestFamily& f = kForestFamilies[static_cast<std::size_t>(k % 3)];
        const CalcObjectHandle grain = MakeScanGrain(
            engine, rec.world, f.posScale * k / readers + f.posOffset,
            f.speedScale * (k * k) / squaredReaders + f.speedOffset);
        reader[L"POSITION"].Connect(3342.0f * grain[L"POS_X"] + 1.31f);
    }
    SetWalls(rec, 1.189207f, 0.8408964f);
}

void BuildDelayGrove(BuildParams p, DSPEngineClient* client, int)
{
    RequireRateFor(p, kFilterLowHz + kFilterSpanHz);
    DSPEngineClient& engine = *client;

    const Recording rec = MakeRecording(p, engine, kGroveBufferMs);
    // The feedback: both channels after the first compressor, scaled by
    // mouse y.
    const CarrierStage feedbackStage = MakeCarrierStage(engine, 0);
    const CalcObjectHandle& feedback = feedbackStage.carrier;
    feedbackStage.modulator[L"INPUT"].Connect(rec.y);
    const CalcObjectHandle firstComp = MakeCompressor(engine, kGroveFeedbackComp);
    const CalcObjectHandle secondComp = MakeCompressor(engine, kGroveOutputComp);

    FilterPair filters;
    for (std::size_t side = 0; side < 2; ++side) {
        const CalcObjectHandle send = CalcObjectHandle::Make(engine, L"AUDIO_SEND");
        filters[side] = MakeOutputFilter(engine, kBandPass, rec.x);
        filters[side][L"Q"].SetBase(0.5f);
        const CalcObjectHandle first = MakeCompElement(engine, firstComp);
        first[L"INPUT"].Connect(filters[side][L"OUTPUT"]);
        feedback[L"INPUT"].Connect(first[L"OUTPUT"]);
        const CalcObjectHandle second = MakeCompElement(engine, secondComp);
        second[L"INPUT"].Connect(first[L"OUTPUT"]);
        send[L"SEND"].Connect(0.9f * second[L"OUTPUT"]);
    }
    rec.table[L"INPUT"].Connect(-7.0f * feedback[L"OUTPUT"]);

    for (int k = 0; k < kGroveReaders; ++k) {
        const CalcObjectHandle reader = MakeChild(engine, L"WAVE_READER", rec.table);
        PanReader(filters, reader, k, kGroveReaders);
        const bool early = k <= 17;
        const double posX = early ? 0.9195 * k / kGroveReaders + 0.1
                                  : 0.2195 * k / kGroveReaders + 0.11;
        const double speedX = early ? 0.01 * k / kGroveReaders + 0.11 : 0.17;
        const CalcObjectHandle grain = MakeScanGrain(engine, rec.world, posX, speedX);
        reader[L"POSITION"].Connect(4500.0f * grain[L"POS_X"]);
    }
    SetWalls(rec, 0.5f, 2.0f);
}

void BuildMorphingDelay(BuildParams p, DSPEngineClient* client, int)
{
    RequireRateFor(p, kFilterLowHz + kFilterSpanHz);
    DSPEngineClient& engine = *client;
    const int readers = kMorphingReaders[static_cast<std::size_t>(p.processingLoad)];
    const int grains = 2 * readers;

    const Recording rec = MakeRecording(p, engine, kGroveBufferMs);
    const CompressedOutputs out = MakeCompressedOutputs(engine, kBandPass, rec.x,
                                                        [](const PropRef& q) { q.SetBase(0.5f); });
    rec.table[L"INPUT"].Connect(-0.15f * out.leftElement[L"OUTPUT"]);

    // The left button makes every reader follow its first grain, the right
    // button its second; the change-over takes 0 ms at the top of the
    // picture and 1000 ms at the bottom.
    const CalcObjectHandle changeOver = CalcObjectHandle::Make(engine, L"SWITCH");
    changeOver[L"DECAY_TIME"].Connect(1000.0f * rec.y);
    changeOver[L"TIRGGER_A"].SetInt(1);
    changeOver[L"TIRGGER_B"].SetInt(2);

    for (int k = 0; k < readers; ++k) {
        const CalcObjectHandle reader = MakeChild(engine, L"WAVE_READER", rec.table);
        // Spread by the grain count, the readers span only the right half.
        PanReader(out.filters, reader, k, grains);
        const CalcObjectHandle element = MakeChild(engine, L"SWITCH_ELEMENT", changeOver);
        reader[L"POSITION"].Connect(element[L"OUTPUT"]);
        const CalcObjectHandle first = MakeScanGrain(engine, rec.world, 0.9195 * k / grains + 0.1,
                                                     0.13 * k / grains + 0.11);
        element[L"INPUT_A"].Connect(4500.0f * first[L"POS_X"]);
        const CalcObjectHandle second = MakeScanGrain(
            engine, rec.world, ((k / 2) * 1.4195 + (k % 2) * 0.213) / grains + 0.11, 0.07);
        element[L"INPUT_B"].Connect(4500.0f * second[L"POS_X"]);
    }
    SetWalls(rec, 0.5f, 2.0f);
}
