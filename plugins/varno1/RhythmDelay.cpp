// The rhythmic delays: per output channel a delay line with taps on the
// eighth (or sixteenth) notes of one bar of four beats at the performer's
// tempo. Four band-pass filters each play a rhythm pattern, a set of taps
// with their gains; the buttons switch every band between its patterns A
// and B, mouse x moves the filters up by up to an octave and mouse y raises
// their resonance. In the 16-beat delay the two upper bands are ring
// modulated before their filters.

#include "BuildingStages.h"
#include "EffectBuilders.h"

#include <array>
#include <cstddef>

using dorve::DSPEngineClient;

namespace {

constexpr int kBands = 4;
constexpr CompressorSettings kOutputComp = {-8.0f, 20.0f, 0, 1, 3.0f, 30.0f, 2.0f};
constexpr std::array<float, kBands> kBandHz = {200.0f, 500.0f, 3000.0f, 10000.0f};
constexpr std::array<float, kBands> kBandQ = {20.0f, 40.0f, 20.0f, 20.0f};
// The ring modulators' pitch in the 16-beat delay; 0: no ring modulation.
constexpr std::array<float, kBands> kNoRing = {0.0f, 0.0f, 0.0f, 0.0f};
constexpr std::array<float, kBands> kRing16Hz = {0.0f, 0.0f, 1500.0f, 3711.0f};

// Gains by band, pattern (A, B), channel (left, right) and tap; 0: the tap
// is not connected.
template <std::size_t Taps>
using Patterns = std::array<std::array<std::array<std::array<float, Taps>, 2>, 2>, kBands>;

constexpr Patterns<8> kPatterns8 = {{
    {{{{{1, 0, 0, 0, 1, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 0, 1}}},
      {{{1, 0, 0, 1, 0, 0, 1, 0}, {1, 0, 0, 1, 0, 0, 1, 0}}}}},
    {{{{{0, 0, 0, 0.5f, 0, 1, 0, 1}, {0, 0.5f, 0, 0, 0, 1, 0, 0}}},
      {{{0, 0, 0, 0, 0, 0, 0.5f, 1}, {0, 0, 0, 0, 0, 0, 1, 0.5f}}}}},
    {{{{{0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 0, 1, 0}}},
      {{{0, 0.5f, 1, 0, 0.5f, 1, 0, 0}, {0, 0.5f, 1, 0, 0.5f, 1, 0, 0}}}}},
    {{{{{0, 0.5f, 0, 0, 0.5f, 0, 0, 0}, {0, 0, 0, 0.5f, 0.5f, 0, 0, 0}}},
      {{{1, 0, 0, 0.25f, 0, 0, 0, 0}, {0.25f, 0, 0, 1, 0, 0, 0, 0}}}}},
}};

constexpr Patterns<16> kPatterns16 = {{
    {{{{{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0.5f, 1, 0, 0, 0},
        {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0.5f, 1, 0, 0, 0}}},
      {{{1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0},
        {1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}}}}},
    {{{{{0, 0, 0, 0.5f, 0, 0, 0, 0.25f, 0.5f, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0.5f, 0, 0, 0, 0.25f, 0.5f, 0, 0, 0, 0, 0, 0, 0}}},
      {{{0, 0, 0, 0, 0.5f, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0.5f, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}}}}},
    {{{{{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0.5f, 1, 1, 0, 0.25f, 0},
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0.5f, 1, 0, 0.5f, 0}}},
      {{{0, 0, 0.25f, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0, 1, 0.5f, 1, 0},
        {0, 0, 0.25f, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0, 0.5f, 0.25f, 1, 0}}}}},
    {{{{{1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0.5f},
        {1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f, 0.25f}}},
      {{{0, 0, 0.25f, 0, 0, 0, 0, 0, 0.5f, 0.25f, 1, 0, 0, 0, 0, 0},
        {0, 0, 0.25f, 0, 0, 0, 0, 0, 0.5f, 0.75f, 1, 0, 0, 0, 0, 0}}}}},
}};

// The band's filter input: the switch element's output, ring modulated by
// a sine of `ringHz` when that is not 0.
void FeedBandFilter(DSPEngineClient& engine, const CalcObjectHandle& filter,
                    const CalcObjectHandle& element, const PropRef& mouseX, float ringHz)
{
    if (ringHz == 0.0f) {
        filter[L"INPUT"].Connect(element[L"OUTPUT"]);
        return;
    }
    const CalcObjectHandle osc = CalcObjectHandle::Make(engine, L"OSCILLATOR");
    osc[L"WAVEFORM"].SetInt(2);
    osc[L"PITCH"].Connect(ringHz * mouseX + ringHz);
    osc[L"PW"].SetBase(0.0f);
    const CarrierStage ring = MakeCarrierStage(engine, 0);
    ring.modulator[L"INPUT"].Connect(osc[L"OUTPUT"]);
    ring.carrier[L"INPUT"].Connect(element[L"OUTPUT"]);
    filter[L"INPUT"].Connect(ring.carrier[L"OUTPUT"]);
}

// `tapFraction` of a beat between taps: 1/2 (eighth notes) or 1/4.
template <std::size_t Taps>
void BuildRhythmDelay(const BuildParams& p, DSPEngineClient& engine, float tapFraction,
                      const Patterns<Taps>& patterns, const std::array<float, kBands>& ringHz)
{
    // Mouse x raises every band by up to an octave.
    RequireRateFor(p, 2.0f * kBandHz[kBands - 1]);
    const float beatMs = 60000.0f / p.tempo;

    MakeClick(engine, 1, 2);
    const CalcObjectHandle y = MakeCoord(engine, 1);
    const CalcObjectHandle x = MakeCoord(engine, 0);
    const StereoSource source = MakeStereoSource(engine, p.table1, p.table1Frames, p.table1Rate);
    const float inputGain = source.file ? 0.5f : 1.0f;

    std::array<CalcObjectHandle, kBands> switches;
    for (std::size_t m = 0; m < 2; ++m) {
        const CalcObjectHandle send = CalcObjectHandle::Make(engine, L"AUDIO_SEND");
        const CalcObjectHandle comp = MakeCompressor(engine, kOutputComp);
        const CalcObjectHandle mix = MakeCompElement(engine, comp);
        send[L"SEND"].Connect(mix[L"OUTPUT"]);

        std::array<CalcObjectHandle, kBands> elements;
        for (std::size_t n = 0; n < kBands; ++n) {
            if (m == 0) {
                switches[n] = CalcObjectHandle::Make(engine, L"SWITCH");
                switches[n][L"TIRGGER_A"].SetInt(1);
                switches[n][L"TIRGGER_B"].SetInt(2);
                switches[n][L"DECAY_TIME"].SetBase(200.0f);
            }
            elements[n] = MakeChild(engine, L"SWITCH_ELEMENT", switches[n]);
            const CalcObjectHandle filter = CalcObjectHandle::Make(engine, L"FILTER");
            filter[L"TYPE"].SetInt(2);
            filter[L"FREQ"].Connect(kBandHz[n] * x[L"POS"] + kBandHz[n]);
            filter[L"Q"].Connect(kBandQ[n] * y[L"POS"] + 0.5f);
            mix[L"INPUT"].Connect(3.0f * filter[L"OUTPUT"]);
            FeedBandFilter(engine, filter, elements[n], x[L"POS"], ringHz[n]);
        }

        const CalcObjectHandle line = CalcObjectHandle::Make(engine, L"DELAY_BODY");
        line[L"MAX_TIME"].SetFloat(4.0f * beatMs);
        line[L"INPUT"].Connect(inputGain * source.left + inputGain * source.right);

        for (int j = 0; j < static_cast<int>(Taps); ++j) {
            const CalcObjectHandle tap = MakeChild(engine, L"DELAY_TAP_C", line);
            tap[L"TIME"].SetFloat(2.0f + static_cast<float>(j) * beatMs * tapFraction);
            tap[L"FEED_BACK"].SetFloat(0.0f);
            const std::size_t t = static_cast<std::size_t>(j);
            for (std::size_t n = 0; n < kBands; ++n) {
                const float gainA = patterns[n][0][m][t];
                const float gainB = patterns[n][1][m][t];
                if (gainA > 0.0f)
                    elements[n][L"INPUT_A"].Connect(gainA * tap[L"OUTPUT"]);
                if (gainB > 0.0f)
                    elements[n][L"INPUT_B"].Connect(gainB * tap[L"OUTPUT"]);
            }
        }
    }
}

} // namespace

void BuildRhythmDelay8(BuildParams p, DSPEngineClient* engine, int)
{
    BuildRhythmDelay(p, *engine, 0.5f, kPatterns8, kNoRing);
}

void BuildRhythmDelay16(BuildParams p, DSPEngineClient* engine, int)
{
    BuildRhythmDelay(p, *engine, 0.25f, kPatterns16, kRing16Hz);
}
