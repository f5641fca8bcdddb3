// The resampler through the exports: its children and preparation errors,
// and its run against a slow model of the two conversions.

#include "support/CountedRender.h"
#include "support/Network.h"
#include "support/TeamSize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <deque>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr int kOuterRate = 48000;

// ----------------------------------------------------------- the model

// The windowed sinc at table position x, from its definition rather than
// the table.
double KernelAt(double x)
{
    if (!(x < 32768.0))
        return 0.0;
    if (x == 0.0)
        return 1.0;
    const double arg = x * kPi / 2730.0;
    return std::sin(arg) / arg * (std::cos(x * kPi / 32768.0) + 1.0) * 0.5;
}

// One entrance patched straight to one exit at a fixed inner rate, with
// absolute times, unbounded histories and no clock fold: the obvious form
// of the two conversions that the engine's rings, windows and folds must
// reproduce. The inner sample times follow the engine's float phase.
class RoundTripModel {
public:
    RoundTripModel(float innerRate, float latencyMs, float aliasAmount)
    {
        const float outer = static_cast<float>(kOuterRate);
        const float outerPeriod = 1.0f / outer;
        const float rho = 1.0f / innerRate;
        const float alpha = static_cast<float>(1.0 + 0.1 * aliasAmount);
        const float r = innerRate * outerPeriod;
        gain = innerRate < outer ? std::sqrt(0.9375f * r) * alpha : std::sqrt(0.9375f / r) * alpha;
        step = static_cast<float>(2730.0 * 0.9375 * alpha * (innerRate <= outer ? r : 1.0));
        period = outer * rho;
        const float ls = latencyMs * outer / 1000.0f;
        delay = ls > 0 ? ls : std::max(outer * 12.8f * rho, 12.8f) + 1.5f;
    }

    float Step(float x)
    {
        inputs.push_back({now, x});
        phase = phase + 1.0f;
        while (phase >= period) {
            phase = phase - period;
            outputs.push_back({now - phase, Interpolate(inputs, now - delay - phase)});
        }
        const double y = Interpolate(outputs, now - delay);
        now += 1.0;
        Trim(inputs);
        Trim(outputs);
        return static_cast<float>(y);
    }

    double Delay() const { return 2.0 * delay; }
    float Gain() const { return gain; }
    float Step() const { return step; }
    float Period() const { return period; }

private:
    struct Sample {
        double time;
        double value;
    };

    double Interpolate(const std::deque<Sample>& history, double target) const
    {
        double sum = 0.0;
        for (const Sample& s : history)
            sum += s.value * KernelAt(std::fabs((s.time - target) * step)) * gain;
        return sum;
    }

    static void Trim(std::deque<Sample>& history)
    {
        while (history.size() > 1024)
            history.pop_front();
    }

    float gain, step, period, delay;
    float phase = 0.0f;
    double now = 0.0;
    std::deque<Sample> inputs, outputs;
};

// The model's kernel at the figures the engine is built to: the engine
// follows the model (RoundTrip below), the model these figures.
TEST(RoundTripModel, KernelScaleAndPeriod)
{
    struct Case {
        float innerRate, alias;
        float gain, step, period;
    };
    const Case cases[] = {
        {48000, 0, 0.968246f, 2730 * 0.9375f, 1.0f},
        {8000, 0, 0.395285f, 426.5625f, 6.0000005f},
        {8000, 10, 2 * 0.395285f, 2 * 426.5625f, 6.0000005f},
        {96000, 0, 0.684653f, 2730 * 0.9375f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.innerRate << " Hz, ALIAS " << c.alias);
        const RoundTripModel model(c.innerRate, 0.5f, c.alias);
        EXPECT_NEAR(model.Gain(), c.gain, 1e-6f);
        EXPECT_NEAR(model.Step(), c.step, 1e-4f);
        EXPECT_EQ(model.Period(), c.period);
    }
}

// ------------------------------------------------------ network helpers

struct Handles {
    int resampler, entrance, exit, send, latencySend;
};

// AUDIO_RECEIVE → entrance → exit → AUDIO_SEND, LATENCY_OUT → second send.
Handles BuildRoundTrip(Network& net, float innerRate, float minRate, float latencyMs,
                       float alias = 0.0f, float maxRate = 1000000.0f)
{
    Handles h{};
    const int rx = net.Make(L"AUDIO_RECEIVE");
    h.resampler = net.Make(L"RESAMPLER");
    h.entrance = net.Make(L"RS_ENTRANCE");
    h.exit = net.Make(L"RS_EXIT");
    h.send = net.Make(L"AUDIO_SEND");
    h.latencySend = net.Make(L"AUDIO_SEND");
    net.Append(h.resampler, h.entrance);
    net.Append(h.resampler, h.exit);
    net.Base(h.resampler, L"SAMPLING_RATE", innerRate);
    net.Base(h.resampler, L"ALIAS", alias);
    net.Set(h.resampler, L"MIN_RATE", minRate);
    net.Set(h.resampler, L"MAX_RATE", maxRate);
    net.Set(h.resampler, L"LATENCY", latencyMs);
    net.Patch(rx, L"RECEIVE", h.entrance, L"RECEIVE");
    net.Patch(h.entrance, L"SEND", h.exit, L"RECEIVE");
    net.Patch(h.exit, L"SEND", h.send, L"SEND");
    net.Patch(h.resampler, L"LATENCY_OUT", h.latencySend, L"SEND");
    return h;
}

std::vector<float> Sine(int frames, double freqHz, double amplitude, int start = 0)
{
    std::vector<float> x(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        x[static_cast<std::size_t>(i)] = static_cast<float>(
            amplitude * std::sin(2.0 * kPi * freqHz * (start + i) / kOuterRate));
    return x;
}

// Runs `input` through in blocks of 256 frames; plane 0 of each block is
// the result, plane 1 LATENCY_OUT when `latency` is given.
std::vector<float> Render(Network& net, const std::vector<float>& input,
                          std::vector<float>* latency = nullptr)
{
    constexpr std::size_t kBlock = 256;
    std::vector<float> out;
    for (std::size_t at = 0; at < input.size(); at += kBlock) {
        const std::size_t n = std::min(kBlock, input.size() - at);
        const std::vector<float> block(input.begin() + static_cast<std::ptrdiff_t>(at),
                                       input.begin() + static_cast<std::ptrdiff_t>(at + n));
        const std::vector<float> planes = net.Run(static_cast<int>(n), 2, block);
        out.insert(out.end(), planes.begin(), planes.begin() + static_cast<std::ptrdiff_t>(n));
        if (latency != nullptr)
            latency->insert(latency->end(), planes.begin() + static_cast<std::ptrdiff_t>(n),
                            planes.end());
    }
    return out;
}

double Rms(const std::vector<float>& x, std::size_t from)
{
    double sum = 0.0;
    for (std::size_t i = from; i < x.size(); ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return std::sqrt(sum / static_cast<double>(x.size() - from));
}

// Amplitude of the component of `x` at freqHz, from sample `from` on.
double AmplitudeAt(const std::vector<float>& x, std::size_t from, double freqHz)
{
    double re = 0.0;
    double im = 0.0;
    for (std::size_t i = from; i < x.size(); ++i) {
        const double w = 2.0 * kPi * freqHz * static_cast<double>(i) / kOuterRate;
        re += x[i] * std::cos(w);
        im += x[i] * std::sin(w);
    }
    return 2.0 * std::hypot(re, im) / static_cast<double>(x.size() - from);
}

// ------------------------------------------------------------ children

TEST(Resampler, TakesInnerObjectsEntrancesAndExitsOnly)
{
    Network net;
    const int resampler = net.Make(L"RESAMPLER");
    struct Case {
        const wchar_t* key;
        bool taken;
    };
    const Case cases[] = {
        {L"RS_ENTRANCE", true},    {L"RS_EXIT", true},    {L"OSCILLATOR", true},
        {L"DELAY_BODY", true},     {L"LD_WORLD", true},   {L"HD_WORLD", true},
        {L"EVO_WORLD", true},      {L"INVERSE", true},    {L"AUDIO_RECEIVE", false},
        {L"AUDIO_SEND", false},    {L"RESAMPLER", false}, {L"M_CLICK", false},
        {L"M_COORD_LINER", false}, {L"DELAY_TAP", false}, {L"GRAIN", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.key, c.key + std::wcslen(c.key)));
        const int child = net.Make(c.key);
        const int result = net.Api().AppendObject2Object(resampler, child);
        if (c.taken) {
            EXPECT_EQ(result, 0);
        } else {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(net.LastErrorText(), L"このオブジェクトに対しては追加できません()");
        }
    }
}

TEST(Resampler, PreparationErrorsNameTheObjectAtFault)
{
    struct Case {
        const char* name;
        bool entrance, exit, oscillator, rate, alias, entranceInput, exitInput, oscillatorPitch;
        int samplingRate;
        const wchar_t* text;
    };
    const Case cases[] = {
        {"no exit", true, false, false, true, true, true, true, true, kOuterRate,
         L"子オブジェクトが登録されていません(RESAMPLER)"},
        {"exit alone", false, true, false, true, true, true, true, true, kOuterRate,
         L"子オブジェクトが登録されていません(RESAMPLER)"},
        {"rate unpatched", true, true, false, false, true, true, true, true, kOuterRate,
         L"入力属性がパッチングされていません(RESAMPLER)"},
        {"alias unpatched", true, true, false, true, false, true, true, true, kOuterRate,
         L"入力属性がパッチングされていません(RESAMPLER)"},
        {"entrance unpatched", true, true, false, true, true, false, true, true, kOuterRate,
         L"入力属性がパッチングされていません(RESAMPLER)"},
        {"exit unpatched", true, true, false, true, true, true, false, true, kOuterRate,
         L"入力属性がパッチングされていません(RS_EXIT)"},
        {"inner object fails", true, true, true, true, true, true, true, false, kOuterRate,
         L"入力属性がパッチングされていません(OSCILLATOR)"},
        {"engine rate 0", true, true, false, true, true, true, true, true, 0,
         L"内部エラーです(RESAMPLER)"},
        {"engine rate below 0", true, true, false, true, true, true, true, true, -44100,
         L"内部エラーです(RESAMPLER)"},
        // The resampler's own check follows its inner objects' passes and
        // still names the resampler.
        {"engine rate 0 after an inner object", true, true, true, true, true, true, true, true, 0,
         L"内部エラーです(RESAMPLER)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Network net(SharedEngine(), c.samplingRate);
        const int resampler = net.Make(L"RESAMPLER");
        if (c.rate)
            net.Base(resampler, L"SAMPLING_RATE", 8000);
        if (c.alias)
            net.Base(resampler, L"ALIAS", 0);
        if (c.entrance) {
            const int entrance = net.Make(L"RS_ENTRANCE");
            net.Append(resampler, entrance);
            if (c.entranceInput)
                net.Base(entrance, L"RECEIVE", 1);
        }
        if (c.oscillator) {
            const int osc = net.Make(L"OSCILLATOR");
            net.Base(osc, L"PW", 0);
            if (c.oscillatorPitch)
                net.Base(osc, L"PITCH", 100);
            net.Append(resampler, osc);
        }
        if (c.exit) {
            const int exit = net.Make(L"RS_EXIT");
            net.Append(resampler, exit);
            if (c.exitInput)
                net.Base(exit, L"RECEIVE", 1);
        }
        EXPECT_EQ(net.Prepare(), -1);
        EXPECT_EQ(net.LastErrorText(), c.text);
        // A failed preparation leaves nothing running: nothing is refused
        // with 114 and nothing renders.
        EXPECT_EQ(net.Api().SetSamplingRate(kOuterRate), 0);
        float sample = 5.0f;
        EXPECT_EQ(net.Api().DoSample(&sample, &sample, 1), -1);
    }
}

TEST(Resampler, PreparesAgainAfterStopAndAfterAFailure)
{
    Network net;
    const Handles h = BuildRoundTrip(net, 8000, 8000, 0.5f);
    const int stray = net.Make(L"RS_EXIT");
    EXPECT_EQ(net.Prepare(), -1);
    net.Append(h.resampler, stray);
    net.Base(stray, L"RECEIVE", 0);
    const std::vector<float> input = Sine(600, 500, 0.5);
    ASSERT_EQ(net.Prepare(), 0);
    const std::vector<float> first = Render(net, input);
    EXPECT_EQ(net.Api().StopDSP(), 0);
    ASSERT_EQ(net.Prepare(), 0);
    EXPECT_EQ(Render(net, input), first);
    EXPECT_GT(Rms(first, 300), 0.1);
}

// ---------------------------------------------------------------- slots

TEST(Resampler, ExitsAndLatencyOutFollowEachOtherFromAGroupOfFour)
{
    Network net;
    // Twelve oscillators take slots 0 to 11 and the entrance slot 12, so the
    // exits start at 16 and LATENCY_OUT takes 19.
    for (int i = 0; i < 12; ++i) {
        const int osc = net.Make(L"OSCILLATOR");
        net.Base(osc, L"PITCH", 0);
        net.Base(osc, L"PW", 0);
    }
    const int resampler = net.Make(L"RESAMPLER");
    net.Base(resampler, L"SAMPLING_RATE", 8000);
    net.Base(resampler, L"ALIAS", 0);
    net.Set(resampler, L"MIN_RATE", 8000);
    const int entrance = net.Make(L"RS_ENTRANCE");
    net.Append(resampler, entrance);
    net.Base(entrance, L"RECEIVE", 0);
    int sends[4];
    for (int e = 0; e < 4; ++e)
        sends[e] = net.Make(L"AUDIO_SEND");
    const int sum = net.Make(L"AUDIO_SEND");
    for (int e = 0; e < 3; ++e) {
        const int exit = net.Make(L"RS_EXIT");
        net.Append(resampler, exit);
        net.Base(exit, L"RECEIVE", static_cast<float>(e + 1));
        net.Patch(exit, L"SEND", sends[e], L"SEND");
        net.Patch(exit, L"SEND", sum, L"SEND", std::pow(10.0f, static_cast<float>(e)));
    }
    net.Patch(resampler, L"LATENCY_OUT", sends[3], L"SEND");
    net.Patch(resampler, L"LATENCY_OUT", sum, L"SEND", 1000.0f);
    ASSERT_EQ(net.Prepare(), 0);
    constexpr int kFrames = 64;
    const std::vector<float> out = net.Run(kFrames, 5);
    const auto at = [&](int plane, int i) {
        return out[static_cast<std::size_t>(plane * kFrames + i)];
    };
    EXPECT_NE(at(0, kFrames - 1), 0.0f);
    for (int i = 0; i < kFrames; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(at(1, i), 2.0f * at(0, i));
        // Tripled ring values round differently within the sums.
        EXPECT_NEAR(at(2, i), 3.0f * at(0, i), 1e-6f);
        EXPECT_FLOAT_EQ(at(3, i), 0.5f);
        EXPECT_NEAR(at(4, i), at(0, i) + 10.0f * at(1, i) + 100.0f * at(2, i) + 1000.0f * at(3, i),
                    1e-4f);
    }
}

// --------------------------------------------------------- round trips

struct RoundTripCase {
    float innerRate;
    float latencyMs;
    float alias;
};

class RoundTrip : public testing::TestWithParam<RoundTripCase> { };

// Over 3000 outer samples (two clock folds) the engine follows the model to
// float resolution: stamps near ±1000 are resolved to 6.1e-5 outer samples
// and the sums run in single precision (seen: below 5e-6).
TEST_P(RoundTrip, FollowsTheModelAcrossClockFolds)
{
    const RoundTripCase c = GetParam();
    Network net;
    BuildRoundTrip(net, c.innerRate, c.innerRate, c.latencyMs, c.alias);
    ASSERT_EQ(net.Prepare(), 0);
    std::vector<float> input = Sine(3000, 700, 0.5);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] += 0.25f;
    const std::vector<float> out = Render(net, input);
    RoundTripModel model(c.innerRate, c.latencyMs, c.alias);
    double worst = 0.0;
    std::size_t worstAt = 0;
    for (std::size_t i = 0; i < input.size(); ++i) {
        const double error = std::fabs(out[i] - model.Step(input[i]));
        if (error > worst) {
            worst = error;
            worstAt = i;
        }
    }
    EXPECT_LT(worst, 2e-5) << "at sample " << worstAt;
}

INSTANTIATE_TEST_SUITE_P(FixedInnerRates, RoundTrip,
                         testing::Values(RoundTripCase{8000, 0.5f, 0},
                                         RoundTripCase{48000, 0.5f, 0},
                                         RoundTripCase{96000, 0.5f, 0}, RoundTripCase{8000, 0, 0},
                                         RoundTripCase{48000, 0, 0}, RoundTripCase{96000, 0, 0},
                                         RoundTripCase{8000, 10, 0}, RoundTripCase{8000, 0.5f, 10}),
                         [](const testing::TestParamInfo<RoundTripCase>& info) {
                             const RoundTripCase& c = info.param;
                             return std::to_string(static_cast<int>(c.innerRate / 1000))
                                    + "kHz_latency"
                                    + std::to_string(static_cast<int>(c.latencyMs * 10)) + "_alias"
                                    + std::to_string(static_cast<int>(c.alias));
                         });

// ------------------------------------------------------------- rates

// The delay of a round trip is two conversions of L outer samples each, and
// its gain at low frequencies the product of the two kernels' sums,
// 1 / 0.9375 up to the window's leakage (seen: 1.3e-4). The cases keep
// L above the kernel's half width, which a LATENCY of 0.5 ms at an inner
// rate of 8 kHz would cut.
TEST(Resampler, RoundTripDelayAndGain)
{
    struct Case {
        float innerRate, latencyMs;
        double delay;
    };
    const Case cases[] = {
        {8000, 10, 2 * 480.0}, {48000, 0.5f, 2 * 24.0}, {96000, 0.5f, 2 * 24.0},
        {8000, 0, 2 * 78.3},   {48000, 0, 2 * 14.3},    {96000, 0, 2 * 14.3},
    };
    constexpr int kFrames = 2048;
    constexpr int kStart = 600;
    constexpr int kWidth = 160;
    // A raised-cosine pulse, smooth enough to pass every inner rate tested
    // unchanged: area 80, centre kStart + 80.
    std::vector<float> input(kFrames, 0.0f);
    for (int i = 0; i < kWidth; ++i)
        input[static_cast<std::size_t>(kStart + i)] = static_cast<float>(
            0.5 - 0.5 * std::cos(2.0 * kPi * i / kWidth));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.innerRate << " Hz, LATENCY " << c.latencyMs);
        Network net;
        BuildRoundTrip(net, c.innerRate, c.innerRate, c.latencyMs);
        ASSERT_EQ(net.Prepare(), 0);
        const std::vector<float> out = Render(net, input);
        double area = 0.0;
        double moment = 0.0;
        for (int i = 0; i < kFrames; ++i) {
            area += out[static_cast<std::size_t>(i)];
            moment += out[static_cast<std::size_t>(i)] * (i - kStart - kWidth / 2);
        }
        EXPECT_NEAR(moment / area, c.delay, 2e-3);
        EXPECT_NEAR(area / (kWidth / 2), 1.0 / 0.9375, 3e-4);
    }
}

TEST(Resampler, TonesAboveTheInnerNyquistRateAreSuppressed)
{
    struct Case {
        double freqHz;
        float alias;
        double minAmplitude, maxAmplitude;
    };
    // Inner rate 8 kHz: the pass band ends at 0.9375 × 4 kHz, the kernel's
    // stop band begins below 4.5 kHz. Pass-band tones keep the round trip's
    // gain of 1 / 0.9375 within the kernel's ripple. ALIAS 10 doubles the
    // pass band and the gain, and lets the 6 kHz tone through, aliased.
    const Case cases[] = {
        {1000, 0, 0.5 / 0.9375 - 5e-4, 0.5 / 0.9375 + 5e-4},
        {3000, 0, 0.5 / 0.9375 - 5e-3, 0.5 / 0.9375 + 5e-3},
        {6000, 0, 0, 1e-5},
        {11000, 0, 0, 1e-5},
        {6000, 10, 0.5, 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.freqHz << " Hz, ALIAS " << c.alias);
        Network net;
        BuildRoundTrip(net, 8000, 8000, 0, c.alias);
        ASSERT_EQ(net.Prepare(), 0);
        const std::vector<float> out = Render(net, Sine(4800, c.freqHz, 0.5));
        const double amplitude = c.alias > 0 ? Rms(out, 400) * std::sqrt(2.0)
                                             : AmplitudeAt(out, 400, c.freqHz);
        EXPECT_GE(amplitude, c.minAmplitude);
        EXPECT_LE(amplitude, c.maxAmplitude);
        // Whatever leaks through, at any frequency, stays 70 dB below the tone.
        if (c.maxAmplitude < 1e-3) {
            EXPECT_LT(Rms(out, 400), 1e-4);
        }
    }
}

TEST(Resampler, FirstInnerSampleFallsDueAfterOnePeriod)
{
    struct Case {
        float innerRate;
        int firstOutput;
    };
    // 8 kHz: the period is 6.0000005 outer samples, so the seventh outer
    // sample computes the first inner sample, which the exit's kernel
    // (76.8 outer samples wide on each side) reaches at once. 96 kHz: two
    // inner samples in the first outer sample, stamped 0.5 and 0 samples
    // back; a kernel 12.8 outer samples wide around L = 24 reaches them from
    // the twelfth outer sample on.
    const Case cases[] = {{8000, 6}, {96000, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.innerRate);
        Network net;
        const Handles h = BuildRoundTrip(net, c.innerRate, c.innerRate, 0.5f);
        const int constant = net.Make(L"RS_EXIT");
        const int constantSend = net.Make(L"AUDIO_SEND");
        net.Append(h.resampler, constant);
        net.Base(constant, L"RECEIVE", 1);
        net.Patch(constant, L"SEND", constantSend, L"SEND");
        ASSERT_EQ(net.Prepare(), 0);
        const std::vector<float> out = net.Run(16, 3);
        for (int i = 0; i < 16; ++i) {
            SCOPED_TRACE(i);
            const float v = out[static_cast<std::size_t>(32 + i)];
            if (i < c.firstOutput) {
                EXPECT_EQ(v, 0.0f);
            } else {
                EXPECT_NE(v, 0.0f);
            }
        }
        // Between inner samples the exit is still interpolated afresh.
        if (c.innerRate == 8000) {
            EXPECT_NE(out[32 + 7], out[32 + 8]);
        }
    }
}

TEST(Resampler, LatencyOutReportsOneConversionsDelay)
{
    struct Case {
        float minRate, innerRate, latencyMs;
        float expectedMs;
    };
    const Case cases[] = {
        {48000, 48000, 0.5f, 0.5f},   {8000, 8000, 10, 10.0f},      {48000, 48000, 0, 0.297917f},
        {96000, 96000, 0, 0.297917f}, {24000, 24000, 0, 0.564583f}, {8000, 8000, 0, 1.63125f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.innerRate << " Hz, LATENCY " << c.latencyMs);
        Network net;
        BuildRoundTrip(net, c.innerRate, c.minRate, c.latencyMs);
        ASSERT_EQ(net.Prepare(), 0);
        std::vector<float> latency;
        Render(net, std::vector<float>(512, 0.0f), &latency);
        EXPECT_NEAR(latency.back(), c.expectedMs, 2e-6f * c.expectedMs);
        EXPECT_EQ(latency.front(), latency.back());
    }
}

TEST(Resampler, InnerRateGlidesFromTheMinimumToItsTarget)
{
    Network net;
    BuildRoundTrip(net, 48000, 1000, 0);
    ASSERT_EQ(net.Prepare(), 0);
    std::vector<float> latency;
    Render(net, std::vector<float>(6144, 0.0f), &latency);
    // After one outer sample: stage 1 at 1470, the rate in use at 1004.7.
    const float rate = 1004.7f;
    const float expected = (614400.0f * (1.0f / rate) + 1.5f) * (1.0f / 48000.0f) * 1000.0f;
    EXPECT_NEAR(latency[0], expected, 2e-6f * expected);
    // Two cascaded stages: the delay falls without overshoot.
    for (std::size_t i = 1; i < latency.size(); ++i)
        ASSERT_LE(latency[i], latency[i - 1]) << i;
    // Each stage stops within 0.2 Hz of its input, where 1 % of the rest
    // rounds away at float resolution near 48000.
    EXPECT_NEAR(latency.back(), 0.297917f, 3e-6f);
}

TEST(Resampler, OutOfRangeRatesAndAliasActAsTheirLimits)
{
    struct Case {
        const char* name;
        float rate, alias, minRate, maxRate;
        float sameRate, sameAlias, sameMinRate, sameMaxRate;
    };
    const Case cases[] = {
        {"rate below MIN_RATE", 2000, 0, 8000, 96000, 8000, 0, 8000, 96000},
        {"rate not a number", kNaN, 0, 8000, 96000, 8000, 0, 8000, 96000},
        {"rate above MAX_RATE", 500000, 0, 8000, 96000, 96000, 0, 8000, 96000},
        {"MIN_RATE above MAX_RATE", 30000, 0, 96000, 20000, 20000, 0, 96000, 20000},
        {"ALIAS above 100", 30000, 250, 8000, 96000, 30000, 100, 8000, 96000},
        {"ALIAS below 0", 30000, -5, 8000, 96000, 30000, 0, 8000, 96000},
        {"ALIAS not a number", 30000, kNaN, 8000, 96000, 30000, 0, 8000, 96000},
    };
    const std::vector<float> input = Sine(1500, 900, 0.5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> outs[2];
        for (int k = 0; k < 2; ++k) {
            Network net;
            BuildRoundTrip(net, k == 0 ? c.rate : c.sameRate, k == 0 ? c.minRate : c.sameMinRate, 0,
                           k == 0 ? c.alias : c.sameAlias, k == 0 ? c.maxRate : c.sameMaxRate);
            ASSERT_EQ(net.Prepare(), 0);
            outs[k] = Render(net, input);
        }
        EXPECT_EQ(outs[0], outs[1]);
        EXPECT_GT(Rms(outs[0], 750), 0.01);
    }
}

// ---------------------------------------------------- inner program

TEST(Resampler, InnerOscillatorAdvancesOncePerInnerSample)
{
    Network net;
    const int resampler = net.Make(L"RESAMPLER");
    net.Base(resampler, L"SAMPLING_RATE", 8000);
    net.Base(resampler, L"ALIAS", 0);
    net.Set(resampler, L"MIN_RATE", 8000);
    const int osc = net.MakeSine(1200.0f);
    const int exit = net.Make(L"RS_EXIT");
    const int send = net.Make(L"AUDIO_SEND");
    // No entrance: the inner program starts with the oscillator's step.
    net.Append(resampler, osc);
    net.Append(resampler, exit);
    net.Patch(osc, L"OUTPUT", exit, L"RECEIVE");
    net.Patch(exit, L"SEND", send, L"SEND");
    ASSERT_EQ(net.Prepare(), 0);
    const std::vector<float> out = net.Run(kOuterRate / 2, 1);
    // The phase steps by 1200 / 48000 per inner sample, six outer samples
    // apart: 200 Hz outside, and nothing at 1200 Hz.
    constexpr std::size_t kSettled = 400;
    EXPECT_GT(AmplitudeAt(out, kSettled, 200), 0.3);
    EXPECT_LT(AmplitudeAt(out, kSettled, 1200), 1e-3);
    int crossings = 0;
    for (std::size_t i = kSettled + 1; i < out.size(); ++i)
        crossings += (out[i - 1] < 0) != (out[i] < 0) ? 1 : 0;
    const double seconds = static_cast<double>(out.size() - kSettled) / kOuterRate;
    EXPECT_NEAR(crossings, 2 * 200 * seconds, 2);
}

TEST(Resampler, ClickEdgesReachOnlyTheFirstInnerSampleOfAnOuterSample)
{
    Network net;
    const int click = net.Make(L"M_CLICK");
    net.SetInt(click, L"L_TRIGGER", 1);
    const int resampler = net.Make(L"RESAMPLER");
    net.Base(resampler, L"SAMPLING_RATE", 96000);
    net.Base(resampler, L"ALIAS", 0);
    net.Set(resampler, L"MIN_RATE", 96000);
    const int osc = net.Make(L"OSCILLATOR");
    net.SetInt(osc, L"WAVEFORM", 1);
    net.SetInt(osc, L"SYNC_TRIGGER", 1);
    net.Base(osc, L"PITCH", 4800);
    net.Base(osc, L"PW", 0);
    net.Append(resampler, osc);
    // Exit 0 carries the ramp; exits 1 and 2 carry constants for comparison.
    const float constants[] = {0.0f, 0.7f, 0.8f};
    for (int e = 0; e < 3; ++e) {
        const int exit = net.Make(L"RS_EXIT");
        const int send = net.Make(L"AUDIO_SEND");
        net.Append(resampler, exit);
        if (e == 0)
            net.Patch(osc, L"OUTPUT", exit, L"RECEIVE");
        else
            net.Base(exit, L"RECEIVE", constants[e]);
        net.Patch(exit, L"SEND", send, L"SEND");
    }
    ASSERT_EQ(net.Prepare(), 0);
    // A press before every block gives every outer sample an edge. The
    // first inner sample restarts the ramp (phase 0.1, value 0.8), the
    // second runs on (phase 0.2, value 0.6): the mean is 0.7.
    std::vector<float> last;
    for (int block = 0; block < 8; ++block) {
        ASSERT_EQ(net.Api().SetButtonDown(0), 0);
        last = net.Run(256, 3);
    }
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        const float ramp = last[static_cast<std::size_t>(i)];
        const float at07 = last[static_cast<std::size_t>(256 + i)];
        const float at08 = last[static_cast<std::size_t>(512 + i)];
        EXPECT_NEAR(ramp, at07, 1e-3f * at07);
        EXPECT_GT(at08 - ramp, 0.05f);
    }
}

// ------------------------------------------------------ threads, memory

// At an engine rate of 192 kHz with LATENCY 10 the histories hold 4380 and
// 10,020 slots: 32 entrances and 16 exits make both kinds of sum long
// enough to fork.
std::vector<float> RenderWide(int threads, std::size_t* allocations)
{
    constexpr int kEntrances = 32;
    constexpr int kExits = 16;
    constexpr int kFrames = 256;
    Network net(SharedEngine(), 192000);
    const int resampler = net.Make(L"RESAMPLER");
    net.Base(resampler, L"SAMPLING_RATE", 30000);
    net.Base(resampler, L"ALIAS", 3);
    net.Set(resampler, L"LATENCY", 10);
    std::vector<int> entrances;
    for (int k = 0; k < kEntrances; ++k) {
        const int osc = net.MakeSine(400.0f + 149.0f * static_cast<float>(k));
        const int entrance = net.Make(L"RS_ENTRANCE");
        net.Append(resampler, entrance);
        net.Patch(osc, L"OUTPUT", entrance, L"RECEIVE");
        entrances.push_back(entrance);
    }
    for (int e = 0; e < kExits; ++e) {
        const int exit = net.Make(L"RS_EXIT");
        const int send = net.Make(L"AUDIO_SEND");
        net.Append(resampler, exit);
        net.Patch(entrances[static_cast<std::size_t>(e)], L"SEND", exit, L"RECEIVE");
        net.Patch(entrances[static_cast<std::size_t>(e + kExits)], L"SEND", exit, L"RECEIVE", 0.5f);
        net.Patch(exit, L"SEND", send, L"SEND");
    }
    if (net.Prepare() != 0) {
        ADD_FAILURE() << "prepare failed";
        return {};
    }
    const TeamSize team(threads);
    // Two conversions of 1920 samples each pass before anything comes out.
    // The first block may start the thread team; later blocks must not
    // allocate.
    const std::vector<float> in(kFrames, 0.0f);
    CountedRender run = RenderCountingAllocations(net, in, kExits, kFrames, 19, 1);
    *allocations = run.allocations;
    return std::move(run.output);
}

TEST(Resampler, ResultsDoNotDependOnTheThreadCount)
{
    std::size_t allocations = 0;
    const std::vector<float> one = RenderWide(1, &allocations);
    EXPECT_EQ(allocations, 0u);
    for (const int threads : {2, 3, 4}) {
        SCOPED_TRACE(threads);
        EXPECT_EQ(RenderWide(threads, &allocations), one);
        EXPECT_EQ(allocations, 0u);
    }
    EXPECT_GT(Rms(one, one.size() * 4 / 5), 0.01);
}

TEST(Resampler, RendersWithoutAllocating)
{
    struct Case {
        float innerRate, minRate, latencyMs;
    };
    const Case cases[] = {
        {48000, 1000, 0.5f}, {8000, 8000, 0}, {96000, 8000, 0}, {30000, 1000, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.innerRate << " Hz, LATENCY " << c.latencyMs);
        Network net;
        BuildRoundTrip(net, c.innerRate, c.minRate, c.latencyMs);
        ASSERT_EQ(net.Prepare(), 0);
        const std::vector<float> in = Sine(256, 440, 0.5);
        EXPECT_EQ(RenderCountingAllocations(net, in, 2, 256, 8).allocations, 0u);
    }
}

} // namespace
