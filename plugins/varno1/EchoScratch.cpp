// Echo scratch: each channel of a stereo source feeds a 2 s delay line with
// five taps. Mouse x moves the taps from short to long echoes; ten slow
// sines, whose rate mouse y raises, wobble each tap's time.

#include "BuildingStages.h"
#include "EffectBuilders.h"

#include <array>

using dorve::DSPEngineClient;

namespace {

constexpr int kTaps = 10; // even taps on the left line, odd on the right

} // namespace

void BuildEchoScratch(BuildParams p, DSPEngineClient* client, int)
{
    DSPEngineClient& engine = *client;

    MakeClick(engine, 0, 0);
    const CalcObjectHandle my = MakeCoord(engine, 1);
    const CalcObjectHandle mx = MakeCoord(engine, 0);

    std::array<CalcObjectHandle, kTaps> wobble;
    for (int j = 0; j < kTaps; ++j) {
        const CalcObjectHandle osc = CalcObjectHandle::Make(engine, L"OSCILLATOR");
        osc[L"INITIAL_PHASE"].SetFloat(36.0f * static_cast<float>(j));
        osc[L"PW"].SetBase(0.0f);
        osc[L"WAVEFORM"].SetInt(2);
        osc[L"PITCH"].Connect(2.0f * my[L"POS"] + 0.05f * static_cast<float>(j));
        wobble[static_cast<std::size_t>(j)] = osc;
    }

    const StereoSource source = MakeStereoSource(engine, p.table1, p.table1Frames, p.table1Rate);
    const ObjectPair send = MakeOutputPair(engine);

    const std::array<PropRef, 2> src = {source.left, source.right};
    const std::array<CalcObjectHandle, 2> sides = {send.left, send.right};
    std::array<CalcObjectHandle, 2> line;
    for (std::size_t s = 0; s < 2; ++s) {
        line[s] = CalcObjectHandle::Make(engine, L"DELAY_BODY");
        line[s][L"MAX_TIME"].SetFloat(2000.0f);
        line[s][L"INPUT"].Connect(src[s]);
        sides[s][L"SEND"].Connect(0.25f * src[s]);
    }

    for (int j = 0; j < kTaps; ++j) {
        const float wobbleMs = static_cast<float>((j + 3) * 15) / 13.0f;
        const float rangeMs = static_cast<float>((j + 1) * 1500) / 11.0f;
        const float shortestMs = static_cast<float>((j + 1) * 16) / 11.0f;
        const std::size_t side = static_cast<std::size_t>(j % 2);
        const CalcObjectHandle tap = CalcObjectHandle::Make(engine, L"DELAY_TAP");
        tap[L"FEED_BACK"].SetBase(0.0f);
        tap[L"ACCURACY"].SetInt(1);
        tap[L"TIME"].Connect(wobbleMs * wobble[static_cast<std::size_t>(j)][L"OUTPUT"]);
        tap[L"TIME"].Connect(rangeMs * mx[L"POS"] + shortestMs);
        tap.AppendTo(line[side]);
        sides[side][L"SEND"].Connect(0.05f * tap[L"OUTPUT"]);
    }
}
