// The Cretaceous drone: a bank of sines whose pitches follow mouse x, each
// frequency-modulated by its mirror in the bank and by the effect's own
// left output, squeezed by a compressor and a folding distortion into a
// multi-tap delay. The taps' times drift with the grains of a slow world;
// even taps feed the left channel, odd taps the right, through a volume
// stage (mouse y) and a limiter. The left button resets every
// oscillator's phase at once: a lightning strike.

#include "BuildingStages.h"
#include "EffectBuilders.h"
#include "WorldZones.h"

#include <array>
#include <cstddef>

using dorve::DSPEngineClient;

namespace {

constexpr std::array<int, 3> kOscillators = {20, 32, 48};
constexpr int kMaxOscillators = 48;
constexpr int kMaxTaps = kMaxOscillators / 2;
constexpr int kSineWave = 2;
constexpr int kStrikeTrigger = 1;

constexpr CompressorSettings kBankComp = {-20.0f, 5.0f, 1, 1, 6.0f, 40.0f, 4.0f};
constexpr CompressorSettings kLimiter = {-12.0f, 100.0f, 0, 1, 3.0f, 30.0f, 2.0f};
constexpr ZoneRect kDamper = {-1.0f, 2.0f, -1.0f, 0.0f};
constexpr ZoneRect kBooster = {-1.0f, 2.0f, 1.0f, 2.0f};

} // namespace

void BuildCretaceous(BuildParams p, DSPEngineClient* client, int)
{
    DSPEngineClient& engine = *client;
    const int oscillators = kOscillators[static_cast<std::size_t>(p.processingLoad)];
    const int taps = oscillators / 2;
    const float m = static_cast<float>(oscillators);
    const float t = static_cast<float>(taps);

    const ObjectPair send = MakeOutputPair(engine);
    const CalcObjectHandle world = CalcObjectHandle::Make(engine, L"LD_WORLD");
    const CalcObjectHandle damper = CalcObjectHandle::Make(engine, L"OT_REFLECTOR");
    const CalcObjectHandle booster = CalcObjectHandle::Make(engine, L"OT_REFLECTOR");
    const CalcObjectHandle mx = CalcObjectHandle::Make(engine, L"M_COORD_LINER");
    const CalcObjectHandle my = CalcObjectHandle::Make(engine, L"M_COORD_LINER");
    const CalcObjectHandle click = CalcObjectHandle::Make(engine, L"M_CLICK");
    click[L"L_TRIGGER"].SetInt(kStrikeTrigger);

    const CalcObjectHandle line = CalcObjectHandle::Make(engine, L"DELAY_BODY");
    line[L"MAX_TIME"].SetFloat(2000.0f);
    std::array<CalcObjectHandle, kMaxTaps> tap;
    for (int j = 0; j < taps; ++j) {
        const CalcObjectHandle d = CalcObjectHandle::Make(engine, L"DELAY_TAP");
        d[L"ACCURACY"].SetInt(1);
        d.AppendTo(line);
        tap[static_cast<std::size_t>(j)] = d;
    }
    damper.AppendTo(world);
    booster.AppendTo(world);

    const CalcObjectHandle fold = CalcObjectHandle::Make(engine, L"DISTORTION");
    fold[L"GAIN"].SetBase(0.5f);
    const CalcObjectHandle bankComp = MakeCompressor(engine, kBankComp);
    const CalcObjectHandle bankSum = MakeCompElement(engine, bankComp);
    fold[L"INPUT"].Connect(bankSum[L"OUTPUT"]);

    const CalcObjectHandle volume = CalcObjectHandle::Make(engine, L"AM_MATRIX");
    const CalcObjectHandle level = MakeChild(engine, L"AM_MODULATOR", volume);
    level[L"INPUT"].Connect(-4.0f * my[L"POS"] + 4.5f);
    level[L"MODE"].SetInt(0);

    // [0] left, [1] right.
    const CalcObjectHandle limiter = MakeCompressor(engine, kLimiter);
    std::array<CalcObjectHandle, 2> limited;
    std::array<CalcObjectHandle, 2> channel;
    for (std::size_t i = 0; i < 2; ++i) {
        limited[i] = CalcObjectHandle::Make(engine, L"COMP_ELEMENT");
        channel[i] = CalcObjectHandle::Make(engine, L"AM_CARRIER");
        limited[i].AppendTo(limiter);
        channel[i].AppendTo(volume);
        limited[i][L"INPUT"].Connect(channel[i][L"OUTPUT"]);
    }

    std::array<CalcObjectHandle, kMaxOscillators> osc;
    for (int k = 0; k < oscillators; ++k) {
        const CalcObjectHandle o = CalcObjectHandle::Make(engine, L"OSCILLATOR");
        o[L"PW"].SetBase(0.0f);
        o[L"WAVEFORM"].SetInt(kSineWave);
        o[L"SYNC_TRIGGER"].SetInt(kStrikeTrigger);
        osc[static_cast<std::size_t>(k)] = o;
    }

    // Each oscillator is modulated by its mirror in the bank and by the left
    // output, so the drone feeds on itself.
    std::array<CalcObjectHandle, kMaxTaps> grain;
    for (int k = 0; k < oscillators; ++k) {
        const CalcObjectHandle& o = osc[static_cast<std::size_t>(k)];
        const CalcObjectHandle& mirror = osc[static_cast<std::size_t>(oscillators - 1 - k)];
        const float pitchPerX = 313.0f + 1.1f * static_cast<float>(k) / m;
        o[L"PITCH"].Connect(pitchPerX * mx[L"POS"] + 1135.06f * mirror[L"OUTPUT"]
                            + 4400.0f * limited[0][L"OUTPUT"] + 310.079f);
        bankSum[L"INPUT"].Connect(0.34f * o[L"OUTPUT"]);
        if (k < taps) {
            const CalcObjectHandle g = MakeGrain(engine, world,
                                                 {0.00123f + 0.001f * static_cast<float>(k), 0.1f,
                                                  3.32f + 0.2f * static_cast<float>(k), 0.0f});
            g[L"AMP"].SetFloat(1.0f);
            grain[static_cast<std::size_t>(k)] = g;
        }
    }

    line[L"INPUT"].Connect(1.1f * fold[L"OUTPUT"]);

    // Tap times lie between 25 and 35 ms at the left edge and spread up to
    // about 220 ms at the right; each wanders with its grain's x.
    const float spreadDivisor = static_cast<float>((taps + 3) * (taps + 7));
    for (int j = 0; j < taps; ++j) {
        const CalcObjectHandle& d = tap[static_cast<std::size_t>(j)];
        const float fj = static_cast<float>(j);
        const bool even = j % 2 == 0;
        d[L"FEED_BACK"].SetBase(95.0f / t);
        channel[even ? 0 : 1][L"INPUT"].Connect((even ? -0.9f : 0.9f) / t * d[L"OUTPUT"]);
        d[L"TIME"].SetBase(even ? 35.0f : 25.0f);
        d[L"TIME"].AddTerm(0.01f * fj / t * grain[static_cast<std::size_t>(j)][L"POS_X"]);
        const float spreadMs = static_cast<float>(210 * (j + 3) * (j + 7)) / spreadDivisor;
        d[L"TIME"].AddTerm(spreadMs * mx[L"POS"]);
    }

    send.left[L"SEND"].Connect(1.5f * limited[0][L"OUTPUT"]);
    send.right[L"SEND"].Connect(1.5f * limited[1][L"OUTPUT"]);
    ConnectWall(damper, 0.25f);
    ConnectWall(booster, 4.0f);
    SetWall(damper, 26000.0f, kDamper);
    SetWall(booster, 25000.0f, kBooster);
    mx[L"XY"].SetInt(0);
    my[L"XY"].SetInt(1);
    fold[L"PUSH_BACK"].SetFloat(0.0f);
}
