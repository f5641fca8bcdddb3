// The evolutionary theremin: a probe tone between 8000 and 12000 Hz (mouse
// x) is the target of one evolutionary world whose V individuals each
// sound a tone at their gene X; the world keeps those that match the probe
// in its two high bands. Each individual also plays the source file at a
// pitch from the same gene (300 to 700 against the file's 440), through a
// short comb, at the level of its evaluation, panned by its index into a
// long echo per side. Mouse y sets how steadily the world selects.

#include "BuildingStages.h"
#include "EffectBuilders.h"
#include "EvoWorldStage.h"

#include <array>
#include <cstddef>

using dorve::DSPEngineClient;

namespace {

constexpr std::array<int, 3> kVoices = {40, 60, 100};
constexpr int kMaxVoices = 100;
constexpr int kSineWave = 2;
constexpr float kSkew = 75.0f;
constexpr float kBasePitch = 440.0f;

constexpr EvoWorldSetup kWorld = {
    10.0f,
    0.0f,
    0.0f,
    10.0f,
    565.0f,
    {70.0f, 8000.0f, 12000.0f, 4000},
    {10.0f, 0.0f, 1.0f, 1},
    {10.0f, 0.0f, 1131.0f, 20},
    {10.0f, 0.0f, 2.0f, 1},
    {10.0f, 1.0f, 4.0f, 1},
};
constexpr FreqBandSetup kBands[] = {{10000.0f, 8.0f, 1.5f}, {20000.0f, 8.0f, 1.0f}};
constexpr BookShelfSetup kShelf = {50, -60.0f};

CalcObjectHandle MakeSkewedSine(DSPEngineClient& engine)
{
    const CalcObjectHandle osc = CalcObjectHandle::Make(engine, L"OSCILLATOR");
    osc[L"WAVEFORM"].SetInt(kSineWave);
    osc[L"PW"].SetBase(kSkew);
    return osc;
}

// A DELAY_BODY of `maxMs` with one constant tap.
struct DelayLine {
    CalcObjectHandle body;
    CalcObjectHandle tap;
};

DelayLine MakeDelayLine(DSPEngineClient& engine, float maxMs, float timeMs, float feedbackPercent)
{
    const CalcObjectHandle body = CalcObjectHandle::Make(engine, L"DELAY_BODY");
    body[L"MAX_TIME"].SetFloat(maxMs);
    const CalcObjectHandle tap = CalcObjectHandle::Make(engine, L"DELAY_TAP_C");
    tap[L"TIME"].SetFloat(timeMs);
    tap[L"FEED_BACK"].SetFloat(feedbackPercent);
    tap.AppendTo(body);
    return {body, tap};
}

} // namespace

void BuildEvoTheremin(BuildParams p, DSPEngineClient* client, int)
{
    DSPEngineClient& engine = *client;
    const int voices = kVoices[static_cast<std::size_t>(p.processingLoad)];

    const CalcObjectHandle wt = CalcObjectHandle::Make(engine, L"WAVETABLE_OSC");
    const CalcObjectHandle mx = MakeCoord(engine, 0);
    const CalcObjectHandle my = MakeCoord(engine, 1);
    const ObjectPair send = MakeOutputPair(engine);

    const CalcObjectHandle probe = MakeSkewedSine(engine);
    probe[L"PITCH"].Connect(4000.0f * mx[L"POS"] + 8000.0f);
    std::array<CalcObjectHandle, kMaxVoices> osc;
    for (int v = 0; v < voices; ++v)
        osc[static_cast<std::size_t>(v)] = MakeSkewedSine(engine);

    wt.SetValueBulkFloat(L"TABLE", p.table1, p.table1Frames);
    wt[L"SAMPLING_RATE"].SetInt(p.table1Rate);
    wt[L"ACCURACY"].SetInt(0);
    wt[L"BASE_PITCH"].SetFloat(kBasePitch);

    const CalcObjectHandle ew = MakeEvoWorld(engine, kWorld);
    ew[L"RELEASE"].SetBase(200.0f);
    ew[L"SENSITIVITY"].Connect(-50.0f * my[L"POS"] + 50.0f);
    ew[L"SOURCE"].Connect(probe[L"OUTPUT"]);
    AddBandsAndShelf(engine, ew, kBands, kShelf);

    const DelayLine echoL = MakeDelayLine(engine, 231.0f, 225.0f, 50.2f);
    const DelayLine echoR = MakeDelayLine(engine, 231.0f, 225.0f, 50.2f);

    for (int v = 0; v < voices; ++v) {
        const CalcObjectHandle& tone = osc[static_cast<std::size_t>(v)];
        const CalcObjectHandle g = MakeChild(engine, L"EVO_GRAIN", ew);
        tone[L"PITCH"].Connect(g[L"POS_X"]);
        g[L"FEEDBACK"].Connect(tone[L"OUTPUT"]);

        const CalcObjectHandle wo = MakeChild(engine, L"WT_OSC_OUT", wt);
        wo[L"PITCH"].Connect(0.1f * g[L"POS_X"] - 500.0f);
        wo[L"TYPE"].SetInt(0);
        wo[L"TRIGGER"].SetInt(0);

        const DelayLine comb = MakeDelayLine(engine, 31.0f, 25.0f, 0.2f);
        const CarrierStage vca = MakeCarrierStage(engine, 0);
        const CalcObjectHandle& vc = vca.carrier;

        comb.body[L"INPUT"].Connect(wo[L"OUTPUT"]);
        vc[L"INPUT"].Connect(comb.tap[L"OUTPUT"]);
        vca.modulator[L"INPUT"].Connect(g[L"EVAL"]);
        // v / V to the left, 1 - v / V to the right; the latter as
        // (V - v) / V, which keeps the quiet side's gain exact.
        const float share = 0.1f / static_cast<float>(voices);
        echoL.body[L"INPUT"].Connect(share * static_cast<float>(v) * vc[L"OUTPUT"]);
        echoR.body[L"INPUT"].Connect(share * static_cast<float>(voices - v) * vc[L"OUTPUT"]);
    }

    send.left[L"SEND"].Connect(0.5f * echoL.tap[L"OUTPUT"] + echoL.body[L"THRU"]);
    send.right[L"SEND"].Connect(0.5f * echoR.tap[L"OUTPUT"] + echoR.body[L"THRU"]);
}
