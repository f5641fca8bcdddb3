// Resonating-box scratch: source 1 is convolved with a stereo impulse
// response (source 2) inside a resampler whose rate mouse x sets, so the box
// sounds lower or higher; an AM stage before it distorts as mouse y goes
// down, and the left button switches the distortion off. Variant 0 delays
// each channel so that the total latency stays constant while the rate
// moves; variant 1 leaves the latency at its minimum.

#include "BuildingStages.h"
#include "EffectBuilders.h"

#include <array>
#include <cstddef>

using dorve::DSPEngineClient;

namespace {

constexpr std::array<float, 3> kLowestRateHz = {8000.0f, 9000.0f, 10000.0f};
constexpr std::array<float, 3> kHighestRateHz = {56000.0f, 80000.0f, 100000.0f};
constexpr CompressorSettings kOutputComp = {-12.0f, 50.0f, 0, 1, 2.0f, 30.0f, 2.0f};

// The convolver's size code for an impulse response: its block of
// 2^(code + 6) frames grows with the response.
int ConvolverSizeCode(int irFrames)
{
    if (irFrames < 1280)
        return 1;
    if (irFrames < 2560)
        return 2;
    if (irFrames < 5120)
        return 3;
    if (irFrames < 10240)
        return 4;
    return 5;
}

} // namespace

void BuildBoxScratch(BuildParams p, DSPEngineClient* client, int variant)
{
    DSPEngineClient& engine = *client;
    const std::size_t load = static_cast<std::size_t>(p.processingLoad);
    const float r0 = kLowestRateHz[load];
    const float r1 = kHighestRateHz[load];
    const int sizeCode = ConvolverSizeCode(p.table2Frames);
    const float blockFrames = static_cast<float>(1 << (sizeCode + 6));
    // The longest latency, at the lowest rate, with 20 ms to spare.
    const float constantLatencyMs = blockFrames * 1000.0f / r0 + 20.0f;
    const bool keepLatency = variant == 0;

    const CalcObjectHandle rs = CalcObjectHandle::Make(engine, L"RESAMPLER");
    const CalcObjectHandle mx = MakeCoord(engine, 0);
    const CalcObjectHandle my = CalcObjectHandle::Make(engine, L"M_COORD_LINER");
    const CalcObjectHandle click = MakeClick(engine, 0, 0);
    my[L"XY"].SetInt(1);

    rs[L"MIN_RATE"].SetFloat(r0);
    rs[L"MAX_RATE"].SetFloat(r1);
    rs[L"LATENCY"].SetFloat(0.0f);
    rs[L"ALIAS"].SetBase(0.0f);
    rs[L"SAMPLING_RATE"].Connect((r1 - r0) * mx[L"POS"] + r0);

    const CalcObjectHandle exitL = MakeChild(engine, L"RS_EXIT", rs);
    const CalcObjectHandle exitR = MakeChild(engine, L"RS_EXIT", rs);
    const CalcObjectHandle ent = MakeChild(engine, L"RS_ENTRANCE", rs);

    const CarrierStage am = MakeCarrierStage(engine, 4);
    const CalcObjectHandle& amc = am.carrier;
    am.modulator[L"INPUT"].Connect(0.2f * my[L"POS"] - 30.0f * click[L"L_CLICK"] - 0.2f);

    if (p.table1 != nullptr) {
        const CalcObjectHandle player = MakeFilePlayer(engine, p.table1, p.table1Frames,
                                                       p.table1Rate);
        ent[L"RECEIVE"].Connect(0.3f * player[L"OUTPUT"]);
    } else {
        const CalcObjectHandle receiver = CalcObjectHandle::Make(engine, L"AUDIO_RECEIVE");
        ent[L"RECEIVE"].Connect(1.5f * receiver[L"RECEIVE"]);
    }
    amc[L"INPUT"].Connect(ent[L"SEND"]);

    const CalcObjectHandle conv = CalcObjectHandle::Make(engine, L"CONVOLVER");
    conv[L"FFT_SIZE"].SetInt(sizeCode);
    conv[L"INPUT"].Connect(amc[L"OUTPUT"]);

    const CalcObjectHandle comp = MakeCompressor(engine, kOutputComp);

    const std::array<CalcObjectHandle, 2> exits = {exitL, exitR};
    for (std::size_t side = 0; side < 2; ++side) {
        CalcObjectHandle compLine;
        CalcObjectHandle compTap;
        if (keepLatency) {
            compLine = CalcObjectHandle::Make(engine, L"DELAY_BODY");
            compLine[L"MAX_TIME"].SetFloat(constantLatencyMs);
            compTap = CalcObjectHandle::Make(engine, L"DELAY_TAP");
            compTap[L"ACCURACY"].SetInt(1);
            compTap[L"FEED_BACK"].SetBase(0.0f);
            compTap.AppendTo(compLine);
            // 1 / rate, from the same mouse mapping as the resampler's rate.
            const CalcObjectHandle inv = CalcObjectHandle::Make(engine, L"INVERSE");
            inv[L"MAX"].SetFloat(1000.0f);
            inv[L"MIN"].SetFloat(0.0f);
            inv[L"INPUT"].Connect((r1 - r0) * mx[L"POS"] + r0);
            compTap[L"TIME"].Connect(-(blockFrames * 1000.0f) * inv[L"OUTPUT"]
                                     - 1.0f * rs[L"LATENCY_OUT"] + constantLatencyMs);
        }

        const CalcObjectHandle impulse = CalcObjectHandle::Make(engine, L"CONVOLVER_ELEMENT");
        impulse.SetValueBulkFloat(L"IR", p.table2 + side * static_cast<std::size_t>(p.table2Frames),
                                  p.table2Frames);
        const CalcObjectHandle send = CalcObjectHandle::Make(engine, L"AUDIO_SEND");
        const CalcObjectHandle elem = CalcObjectHandle::Make(engine, L"COMP_ELEMENT");
        exits[side][L"RECEIVE"].Connect(impulse[L"OUTPUT"]);
        if (keepLatency) {
            compLine[L"INPUT"].Connect(1.4f * exits[side][L"SEND"]);
            elem[L"INPUT"].Connect(compTap[L"OUTPUT"]);
        } else {
            elem[L"INPUT"].Connect(1.4f * exits[side][L"SEND"]);
        }
        send[L"SEND"].Connect(0.3f * elem[L"OUTPUT"]);
        elem.AppendTo(comp);
        impulse.AppendTo(conv);
    }

    conv.AppendTo(rs);
    am.matrix.AppendTo(rs);
}
