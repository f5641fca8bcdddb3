// The two channel vocoders. The vocoder analyses source 1 (the model) in B
// bands with Gabor filters and imposes each band's envelope on the same band
// of source 2 (the carrier): mouse x sets a carrier file's speed, mouse y
// lets each envelope push its band's filters down. The FM cross-modulation
// vocoder's carrier is a bank of 2B sines frequency-modulated by a delayed,
// fed-back copy of its own output: mouse x sets their pulse width, mouse y
// the amount of feedback.

#include "BuildingStages.h"
#include "EffectBuilders.h"

#include <array>
#include <cmath>
#include <optional>

using dorve::DSPEngineClient;

namespace {

constexpr std::array<int, 3> kVocoderBands = {10, 20, 32};
constexpr std::array<int, 3> kFmBands = {12, 16, 20};
constexpr std::array<int, 3> kFmTaps = {6, 8, 10};
// The vocoder's two filters of a band, 7 % below and above it.
constexpr float kLowerFilterFactor = 0.93f;
constexpr float kUpperFilterFactor = 1.07f;

constexpr CompressorSettings kVocoderInputComp = {-16.0f, 20.0f, 1, 1, 3.0f, 30.0f, 1.0f};
constexpr CompressorSettings kVocoderMixComp = {-50.0f, 0.1f, 0, 1, 5.0f, 30.0f, 2.0f};
constexpr CompressorSettings kVocoderOutputComp = {-8.0f, 24.0f, 0, 1, 1.0f, 30.0f, 1.0f};
constexpr CompressorSettings kFmModelComp = {-10.0f, 20.0f, 1, 1, 3.0f, 30.0f, 1.0f};
constexpr CompressorSettings kFmOutputComp = {-14.0f, 20.0f, 0, 1, 2.0f, 30.0f, 2.0f};

// 300 Hz × 40^(step/steps): from just above 300 Hz up to 12000 Hz, the
// exponent in single precision.
float BandFrequencyHz(int step, int steps)
{
    const float exponent = static_cast<float>(step) / static_cast<float>(steps);
    return 300.0f * std::pow(40.0f, exponent);
}

// A smoothed envelope: the band's Gabor envelope through a 40 Hz low-pass.
CalcObjectHandle MakeEnvelopeSmoother(DSPEngineClient& engine, const PropRef& envelope)
{
    const CalcObjectHandle lp = CalcObjectHandle::Make(engine, L"FILTER");
    lp[L"TYPE"].SetInt(0);
    lp[L"Q"].SetBase(0.5f);
    lp[L"INPUT"].Connect(envelope);
    lp[L"FREQ"].SetBase(40.0f);
    return lp;
}

// A Gabor analyser of `freqHz` over eight periods, reading `model`; returns
// its element, whose ENVELOPE is the band's envelope.
CalcObjectHandle MakeBandAnalyser(DSPEngineClient& engine, float freqHz, const PropRef& model)
{
    const CalcObjectHandle gf = CalcObjectHandle::Make(engine, L"GABOR_FILTER");
    gf[L"FREQ"].SetFloat(freqHz);
    gf[L"WIDTH"].SetFloat(8.0f);
    const CalcObjectHandle ge = CalcObjectHandle::Make(engine, L"GABOR_ELEMENT");
    ge[L"INPUT"].Connect(model);
    ge.AppendTo(gf);
    return ge;
}

CalcObjectHandle MakeBandFilter(DSPEngineClient& engine, int type, const PropRef& input,
                                const PropRef& shift, float factor, float freqHz)
{
    const CalcObjectHandle filter = CalcObjectHandle::Make(engine, L"FILTER");
    filter[L"TYPE"].SetInt(type);
    filter[L"Q"].SetBase(12.0f);
    filter[L"INPUT"].Connect(input);
    filter[L"FREQ"].Connect(factor * shift + factor * freqHz);
    return filter;
}

} // namespace

void BuildVocoder(BuildParams p, DSPEngineClient* client, int)
{
    DSPEngineClient& engine = *client;
    const int bands = kVocoderBands[static_cast<std::size_t>(p.processingLoad)];
    // The top band's upper filter with the mouse at the top of the picture;
    // lower down, the model's envelope moves the filters.
    RequireRateFor(p, kUpperFilterFactor * BandFrequencyHz(bands, bands));

    const CalcObjectHandle mx = MakeCoord(engine, 0);
    const CalcObjectHandle my = MakeCoord(engine, 1);

    const CalcObjectHandle cm = MakeCompressor(engine, kVocoderInputComp);
    const CalcObjectHandle em = MakeCompElement(engine, cm);
    const std::optional<ObjectPair> modelPair = ConnectMonoSource1(engine, p, em[L"INPUT"], 1.5f,
                                                                   8.0f);

    CalcObjectHandle ec;
    if (p.table2 != nullptr) {
        const CalcObjectHandle player = CalcObjectHandle::Make(engine, L"WAVETABLE_OSC");
        player.SetValueBulkFloat(L"TABLE", p.table2, p.table2Frames);
        player[L"SAMPLING_RATE"].SetInt(p.table2Rate);
        player[L"ACCURACY"].SetInt(0);
        player[L"BASE_PITCH"].SetFloat(1000.0f);
        const CalcObjectHandle voice = CalcObjectHandle::Make(engine, L"WT_OSC_OUT");
        voice[L"TYPE"].SetInt(0);
        voice[L"TRIGGER"].SetInt(0);
        voice[L"PITCH"].Connect(1500.0f * mx[L"POS"] + 500.0f);
        voice.AppendTo(player);
        const CalcObjectHandle cc = MakeCompressor(engine, kVocoderInputComp);
        ec = MakeCompElement(engine, cc);
        ec[L"INPUT"].Connect(voice[L"OUTPUT"]);
    } else {
        const ObjectPair carrierPair = SecondLivePair(engine, modelPair, p.noSecondLiveInput);
        const CalcObjectHandle cc = MakeCompressor(engine, kVocoderInputComp);
        ec = MakeCompElement(engine, cc);
        ec[L"INPUT"].Connect(4.0f * carrierPair.left[L"RECEIVE"]
                             + 4.0f * carrierPair.right[L"RECEIVE"]);
    }

    // y scales every band's shift: 0 at the top keeps the filters on their
    // bands.
    const CalcObjectHandle am = CalcObjectHandle::Make(engine, L"AM_MATRIX");
    const CalcObjectHandle amod = MakeModulator(engine, am, 0);
    amod[L"INPUT"].Connect(my[L"POS"]);

    MakeClick(engine, 1, 2);

    const CalcObjectHandle cx = MakeCompressor(engine, kVocoderMixComp);
    const CalcObjectHandle ex = MakeCompElement(engine, cx);
    const CalcObjectHandle co = MakeCompressor(engine, kVocoderOutputComp);
    const CalcObjectHandle eo = MakeCompElement(engine, co);
    const ObjectPair send = MakeOutputPair(engine);

    const float bandShare = 1.0f / static_cast<float>(bands);
    for (int k = 1; k <= bands; ++k) {
        const float f = BandFrequencyHz(k, bands);
        const CalcObjectHandle ge = MakeBandAnalyser(engine, f, em[L"OUTPUT"]);

        const CalcObjectHandle sh = MakeChild(engine, L"AM_CARRIER", am);
        sh[L"INPUT"].Connect(18000.0f * ge[L"ENVELOPE"] - 0.7f * f);

        // Two resonant filters 7 % below and above the band.
        const CalcObjectHandle bp1 = MakeBandFilter(engine, 0, ec[L"OUTPUT"], sh[L"OUTPUT"],
                                                    kLowerFilterFactor, f);
        const CalcObjectHandle bp2 = MakeBandFilter(engine, 1, bp1[L"OUTPUT"], sh[L"OUTPUT"],
                                                    kUpperFilterFactor, f);
        const CalcObjectHandle lp = MakeEnvelopeSmoother(engine, ge[L"ENVELOPE"]);

        const CarrierStage vca = MakeCarrierStage(engine, 0);
        vca.modulator[L"INPUT"].Connect(lp[L"OUTPUT"]);
        vca.carrier[L"INPUT"].Connect(200.0f * bp2[L"OUTPUT"]);
        ex[L"INPUT"].Connect(bandShare * vca.carrier[L"OUTPUT"]);
    }

    eo[L"INPUT"].Connect(0.15f * ex[L"OUTPUT"]);
    send.left[L"SEND"].Connect(eo[L"OUTPUT"]);
    send.right[L"SEND"].Connect(eo[L"OUTPUT"]);
}

void BuildFmCrossVocoder(BuildParams p, DSPEngineClient* client, int)
{
    DSPEngineClient& engine = *client;
    const std::size_t load = static_cast<std::size_t>(p.processingLoad);
    const int bands = kFmBands[load];
    const int taps = kFmTaps[load];
    constexpr int kMaxOscillators = 2 * 20;
    constexpr int kMaxTaps = 10;

    const CalcObjectHandle mx = MakeCoord(engine, 0);
    const CalcObjectHandle my = MakeCoord(engine, 1);

    const CalcObjectHandle cm = MakeCompressor(engine, kFmModelComp);
    const CalcObjectHandle em = MakeCompElement(engine, cm);
    ConnectMonoSource1(engine, p, em[L"INPUT"], 1.0f, 8.0f);

    const CalcObjectHandle co = MakeCompressor(engine, kFmOutputComp);
    const CalcObjectHandle eo = MakeCompElement(engine, co);
    const ObjectPair send = MakeOutputPair(engine);

    std::array<CalcObjectHandle, kMaxOscillators> osc;
    for (int i = 0; i < 2 * bands; ++i) {
        osc[static_cast<std::size_t>(i)] = CalcObjectHandle::Make(engine, L"OSCILLATOR");
        osc[static_cast<std::size_t>(i)][L"WAVEFORM"].SetInt(2);
    }

    const CalcObjectHandle dl = CalcObjectHandle::Make(engine, L"DELAY_BODY");
    dl[L"MAX_TIME"].SetFloat(1000.0f);
    std::array<CalcObjectHandle, kMaxTaps> tap;
    const float tapSquares = static_cast<float>(taps * taps);
    for (int j = 0; j < taps; ++j) {
        const CalcObjectHandle t = MakeChild(engine, L"DELAY_TAP", dl);
        t[L"TIME"].SetBase(300.0f + 700.0f * static_cast<float>(j * j) / tapSquares);
        t[L"FEED_BACK"].SetBase(0.0f);
        t[L"ACCURACY"].SetInt(1);
        tap[static_cast<std::size_t>(j)] = t;
    }

    const CarrierStage fb = MakeCarrierStage(engine, 0);
    const CalcObjectHandle& fbc = fb.carrier;
    fb.modulator[L"INPUT"].Connect(my[L"POS"]);

    const float bandShare = 1.0f / static_cast<float>(bands);
    const float outputShare = 3.0f / static_cast<float>(bands);
    for (int b = 0; b < bands; ++b) {
        const CarrierStage vb = MakeCarrierStage(engine, 0);
        const CalcObjectHandle& vbc = vb.carrier;

        float pairHz[2] = {};
        for (int i = 2 * b; i <= 2 * b + 1; ++i) {
            const float f = BandFrequencyHz(i + 1, 2 * bands);
            pairHz[i - 2 * b] = f;
            const CalcObjectHandle& o = osc[static_cast<std::size_t>(i)];
            o[L"PITCH"].SetBase(f);
            o[L"PW"].Connect(50.0f * mx[L"POS"]);
            o[L"PITCH"].Connect(1000.0f * fbc[L"OUTPUT"]);
            vbc[L"INPUT"].Connect(o[L"OUTPUT"]);
        }

        const CalcObjectHandle ge = MakeBandAnalyser(engine, (pairHz[0] + pairHz[1]) / 2.0f,
                                                     em[L"OUTPUT"]);
        const CalcObjectHandle lp = MakeEnvelopeSmoother(engine, ge[L"ENVELOPE"]);
        vb.modulator[L"INPUT"].Connect(lp[L"OUTPUT"]);

        // Repeated for every band, so the engine sums them: the delay gets
        // the mean band output, the feedback carrier each tap B times.
        dl[L"INPUT"].Connect(bandShare * vbc[L"OUTPUT"] - 0.0001f * fbc[L"OUTPUT"]);
        for (int j = 0; j < taps; ++j)
            fbc[L"INPUT"].Connect(tap[static_cast<std::size_t>(j)][L"OUTPUT"]);
        eo[L"INPUT"].Connect(outputShare * vbc[L"OUTPUT"] + 0.01f * fbc[L"OUTPUT"]);
    }

    send.left[L"SEND"].Connect(4.0f * eo[L"OUTPUT"]);
    send.right[L"SEND"].Connect(4.0f * eo[L"OUTPUT"]);
}
