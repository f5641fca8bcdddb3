// The Gabor filter through the exports: its envelopes against figures and
// against a double-precision reference of the demodulated input smoothed
// by three boxes, its two layouts against each other, what each element's
// input stage sees, its refusals, and that rendering neither allocates nor
// writes outside the filter's own cells.

#include "support/CountedRender.h"
#include "support/NeighbourGuard.h"
#include "support/Network.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 256;
constexpr double kPi = 3.14159265358979323846;

using Signal = std::vector<float>;
using Signals = std::vector<Signal>;

const std::wstring kValueNotSet = L"初期値が設定されていません(GABOR_FILTER)";
const std::wstring kNoChildren = L"子オブジェクトが登録されていません(GABOR_FILTER)";
const std::wstring kInputNotPatched = L"入力属性がパッチングされていません(GABOR_FILTER)";
const std::wstring kOutOfRangeInPrepare = L"属性値は有効範囲に収まっていません(GABOR_FILTER)";
const std::wstring kInternalInPrepare = L"内部エラーです(GABOR_FILTER)";
const std::wstring kOutOfRange = L"属性値は有効範囲に収まっていません()";
const std::wstring kNotAccepted = L"このオブジェクトに対しては追加できません()";
const std::wstring kUnattached = L"未係属の計算オブジェクトが存在します()";

Signal Sine(double amplitude, double freqHz, int frames)
{
    Signal s(static_cast<std::size_t>(frames));
    for (int t = 0; t < frames; ++t)
        s[static_cast<std::size_t>(t)] = static_cast<float>(
            amplitude * std::sin(2.0 * kPi * freqHz * t / kRate));
    return s;
}

// Renders the network in blocks of kBlock frames (the last may be shorter),
// with one input plane per receive in creation order, and returns the
// output planes one signal each.
Signals Render(Network& net, const Signals& inputs, int outputs, int frames)
{
    Signals result(static_cast<std::size_t>(outputs));
    for (int start = 0; start < frames; start += kBlock) {
        const int n = std::min(kBlock, frames - start);
        Signal in(static_cast<std::size_t>(n) * std::max<std::size_t>(inputs.size(), 1), 0.0f);
        for (std::size_t p = 0; p < inputs.size(); ++p)
            std::copy_n(inputs[p].begin() + start, n,
                        in.begin() + static_cast<std::ptrdiff_t>(p) * n);
        const Signal out = net.Run(n, outputs, in);
        for (int p = 0; p < outputs; ++p)
            result[static_cast<std::size_t>(p)].insert(result[static_cast<std::size_t>(p)].end(),
                                                       out.begin() + p * n,
                                                       out.begin() + (p + 1) * n);
    }
    return result;
}

// One filter whose every element reads its own receive and is heard on its
// own send: receives, filter and elements, then sends, in creation order.
void BuildFilterRig(Network& net, float freqHz, float width, int channels)
{
    std::vector<int> receives;
    for (int i = 0; i < channels; ++i)
        receives.push_back(net.Make(L"AUDIO_RECEIVE"));
    const int filter = net.Make(L"GABOR_FILTER");
    net.Set(filter, L"FREQ", freqHz);
    net.Set(filter, L"WIDTH", width);
    std::vector<int> elements;
    for (int i = 0; i < channels; ++i) {
        const int element = net.Make(L"GABOR_ELEMENT");
        net.Append(filter, element);
        net.Patch(receives[static_cast<std::size_t>(i)], L"RECEIVE", element, L"INPUT");
        elements.push_back(element);
    }
    for (const int element : elements)
        net.Patch(element, L"ENVELOPE", net.Make(L"AUDIO_SEND"), L"SEND");
}

// The envelopes of one filter of inputs.size() elements at 48000 Hz.
Signals Envelopes(float freqHz, float width, const Signals& inputs)
{
    Network net;
    const int channels = static_cast<int>(inputs.size());
    BuildFilterRig(net, freqHz, width, channels);
    EXPECT_EQ(net.Prepare(), 0) << net.LastErrorText();
    return Render(net, inputs, channels, static_cast<int>(inputs.front().size()));
}

// Distance in units in the last place between two finite floats of one sign.
std::int64_t UlpDistance(float a, float b)
{
    std::int32_t ia;
    std::int32_t ib;
    std::memcpy(&ia, &a, sizeof ia);
    std::memcpy(&ib, &b, sizeof ib);
    return std::abs(static_cast<std::int64_t>(ia) - static_cast<std::int64_t>(ib));
}

// ---------------------------------------------------------------------------
// Reference: the input times e^(j 2 pi t / P), through three moving sums of
// L samples, magnitude over L^3, all in double precision.

// The kernel of three cascaded boxes of L samples: 3L - 2 taps.
std::vector<double> TripleBoxKernel(int boxLength)
{
    std::vector<double> kernel(1, 1.0);
    for (int stage = 0; stage < 3; ++stage) {
        std::vector<double> next(kernel.size() + static_cast<std::size_t>(boxLength) - 1, 0.0);
        for (std::size_t i = 0; i < kernel.size(); ++i)
            for (int k = 0; k < boxLength; ++k)
                next[i + static_cast<std::size_t>(k)] += kernel[i];
        kernel = std::move(next);
    }
    return kernel;
}

// Direct convolution of the demodulated input with the kernel, for the
// samples before `frames`: valid from the first sample on, while the boxes
// fill.
std::vector<double> ConvolvedEnvelope(const Signal& x, int period, int boxLength, int frames)
{
    const std::vector<double> kernel = TripleBoxKernel(boxLength);
    const double l3 = std::pow(static_cast<double>(boxLength), 3);
    std::vector<std::complex<double>> z(static_cast<std::size_t>(frames));
    for (int s = 0; s < frames; ++s)
        z[static_cast<std::size_t>(s)] = static_cast<double>(x[static_cast<std::size_t>(s)])
                                         * std::polar(1.0, 2.0 * kPi * (s % period) / period);
    std::vector<double> env(static_cast<std::size_t>(frames));
    for (std::size_t t = 0; t < env.size(); ++t) {
        std::complex<double> acc = 0.0;
        for (std::size_t i = 0; i < kernel.size() && i <= t; ++i)
            acc += kernel[i] * z[t - i];
        env[t] = std::abs(acc) / l3;
    }
    return env;
}

// Sum over i < L of e^(-j nu i).
std::complex<double> BoxResponse(double nu, int boxLength)
{
    const double half = std::sin(nu / 2.0);
    const double l = boxLength;
    // At a multiple of 2 pi every term is 1; the sign cancels the phase below.
    const double gain = std::abs(half) < 1e-12 ? l * std::cos(nu / 2.0 * (l - 1.0))
                                               : std::sin(nu * l / 2.0) / half;
    return std::polar(gain, -nu * (l - 1.0) / 2.0);
}

// The steady-state envelope of A sin(omega t) once the boxes are full
// (t >= 3L - 3): both sidebands of the demodulated sine, each weighted by
// the cube of the box response at its frequency.
double BandEnvelope(double amplitude, double freqHz, int period, int boxLength, int t)
{
    const double omega = 2.0 * kPi * freqHz / kRate;
    const double theta = 2.0 * kPi / period;
    const std::complex<double> j(0.0, 1.0);
    const std::complex<double> upper = std::pow(BoxResponse(theta + omega, boxLength), 3)
                                       * std::exp(j * ((theta + omega) * t));
    const std::complex<double> lower = std::pow(BoxResponse(theta - omega, boxLength), 3)
                                       * std::exp(j * ((theta - omega) * t));
    return std::abs(amplitude / (2.0 * j) * (upper - lower))
           / std::pow(static_cast<double>(boxLength), 3);
}

// ---------------------------------------------------------------------------

// 48000 Hz, FREQ 1000 and WIDTH 4: P = 48, L = 65; a steady sine of
// amplitude 1 at 1000 Hz gives 0.5 within 0.1 percent from sample 193 on.
TEST(GaborFilter, SineAtFreqGivesHalfItsAmplitudeOnceTheBoxesFill)
{
    constexpr int kFrames = 4800;
    constexpr std::size_t kFull = 3 * 65 - 3;
    for (const int channels : {1, 3, 4, 8}) {
        SCOPED_TRACE(testing::Message() << channels << " elements");
        const Signals env = Envelopes(
            1000.0f, 4.0f, Signals(static_cast<std::size_t>(channels), Sine(1.0, 1000.0, kFrames)));
        for (const Signal& e : env)
            for (std::size_t t = kFull; t < e.size(); ++t)
                ASSERT_NEAR(e[t], 0.5, 0.0005) << "sample " << t;
    }
}

// An impulse shows the window itself: the three boxes' kernel over L^3,
// 3L - 2 = 193 samples long, then exactly 0. The kernel's integers and
// their squares are exact in single precision, so the scalar layout, which
// takes the root in double precision, gives the kernel over L^3 rounded
// once to single precision; the packed one, which rounds 1/L^6, the
// product and the root to single precision, lies within 2 ulps of it and
// gives 0 below 5e-5.
TEST(GaborFilter, ImpulseTracesTheTripleBoxWindow)
{
    constexpr int kFrames = 600;
    Signal impulse(kFrames, 0.0f);
    impulse[0] = 1.0f;
    const std::vector<double> kernel = TripleBoxKernel(65);
    ASSERT_EQ(kernel.size(), 193u);
    const double l3 = 65.0 * 65.0 * 65.0;
    for (const int channels : {1, 4}) {
        SCOPED_TRACE(testing::Message() << channels << " elements");
        const bool packed = channels == 4;
        const Signal e = Envelopes(1000.0f, 4.0f,
                                   Signals(static_cast<std::size_t>(channels), impulse))[0];
        for (std::size_t t = 0; t < e.size(); ++t) {
            const float expected = t < kernel.size() ? static_cast<float>(kernel[t] / l3) : 0.0f;
            if (!packed)
                ASSERT_EQ(e[t], expected) << "sample " << t;
            else if (expected < 5e-5f)
                ASSERT_EQ(e[t], 0.0f) << "sample " << t;
            else
                ASSERT_LE(UlpDistance(e[t], expected), 2)
                    << "sample " << t << ": " << e[t] << " vs " << expected;
        }
    }
}

// The band response: sines on, near and off FREQ against the closed form
// of both sidebands through the three boxes, and the rise while the boxes
// fill against direct convolution. The filter's running sums hold the
// boxes in single precision and its oscillator table and inputs are
// rounded to single precision; the rounding, carried from sample to sample
// in the sums, stays below 3.5e-6 of the amplitude over these 2400
// samples, so 1e-5 of the amplitude is allowed.
TEST(GaborFilter, EnvelopeFollowsTheAnalyticBandResponse)
{
    struct Case {
        float freqHz;
        float width;
        int period;    // nearest whole number of samples to 48000 / FREQ
        int boxLength; // nearest L to 3L - 2 = WIDTH periods
    };
    const Case cases[] = {
        {1000.0f, 4.0f, 48, 65}, {440.0f, 10.0f, 109, 364}, {5000.0f, 2.0f, 10, 7}};
    const double inputHz[] = {1000.0, 440.0, 5000.0, 950.0, 1100.0, 1500.0, 2000.0, 300.0};
    constexpr int kFrames = 2400;
    constexpr double kAmplitude = 0.8;
    constexpr double kTolerance = 1e-5 * kAmplitude;

    Signals inputs;
    for (const double hz : inputHz)
        inputs.push_back(Sine(kAmplitude, hz, kFrames));
    for (const Case& c : cases) {
        // Seven elements run the scalar layout, eight the packed one.
        for (const std::size_t channels : {std::size_t{7}, std::size_t{8}}) {
            const Signals env = Envelopes(
                c.freqHz, c.width,
                Signals(inputs.begin(), inputs.begin() + static_cast<std::ptrdiff_t>(channels)));
            const int full = 3 * c.boxLength - 3;
            for (std::size_t k = 0; k < channels; ++k) {
                SCOPED_TRACE(testing::Message()
                             << "FREQ " << c.freqHz << ", WIDTH " << c.width << ", " << channels
                             << " elements, input " << inputHz[k] << " Hz");
                const std::vector<double> rise = ConvolvedEnvelope(inputs[k], c.period, c.boxLength,
                                                                   full);
                for (int t = 0; t < kFrames; ++t) {
                    const double expected = t >= full ? BandEnvelope(kAmplitude, inputHz[k],
                                                                     c.period, c.boxLength, t)
                                                      : rise[static_cast<std::size_t>(t)];
                    const float got = env[k][static_cast<std::size_t>(t)];
                    // The packed layout outputs 0 below 5e-5.
                    if (channels == 8 && got == 0.0f && expected < 5e-5 + kTolerance)
                        continue;
                    ASSERT_NEAR(got, expected, kTolerance) << "sample " << t;
                }
            }
        }
    }
}

// Every element count against one-element filters fed the same inputs in
// the same network: channels do not mix, the scalar layout (1 to 3 and 5 to
// 7 elements) matches bit for bit, and the packed layout (4, 8 and more)
// differs only by the single-precision envelope, which lies within 2 ulps
// of the double-precision one, and by 0 below 5e-5.
TEST(GaborFilter, EveryElementCountMatchesSingleElementFilters)
{
    constexpr int kFrames = 1200;
    for (const int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13}) {
        SCOPED_TRACE(testing::Message() << n << " elements");
        const bool packed = n == 4 || n >= 8;
        Network net;
        Signals inputs;
        std::vector<int> receives;
        for (int i = 0; i < n; ++i) {
            // Channel 0 stays silent.
            inputs.push_back(Sine(i == 0 ? 0.0 : 0.1 * i, 700.0 + 60.0 * i, kFrames));
            receives.push_back(net.Make(L"AUDIO_RECEIVE"));
        }
        const auto makeFilter = [&](int first, int count) {
            const int filter = net.Make(L"GABOR_FILTER");
            net.Set(filter, L"FREQ", 900.0f);
            net.Set(filter, L"WIDTH", 3.0f);
            std::vector<int> elements;
            for (int i = first; i < first + count; ++i) {
                const int element = net.Make(L"GABOR_ELEMENT");
                net.Append(filter, element);
                net.Patch(receives[static_cast<std::size_t>(i)], L"RECEIVE", element, L"INPUT");
                elements.push_back(element);
            }
            return elements;
        };
        std::vector<int> together = makeFilter(0, n);
        std::vector<int> alone;
        for (int i = 0; i < n; ++i)
            alone.push_back(makeFilter(i, 1)[0]);
        for (const int element : together)
            net.Patch(element, L"ENVELOPE", net.Make(L"AUDIO_SEND"), L"SEND");
        for (const int element : alone)
            net.Patch(element, L"ENVELOPE", net.Make(L"AUDIO_SEND"), L"SEND");
        ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
        const Signals out = Render(net, inputs, 2 * n, kFrames);

        for (int i = 0; i < n; ++i) {
            const Signal& got = out[static_cast<std::size_t>(i)];
            const Signal& single = out[static_cast<std::size_t>(n + i)];
            for (std::size_t t = 0; t < got.size(); ++t) {
                if (i == 0) {
                    ASSERT_EQ(got[t], 0.0f);
                }
                if (!packed) {
                    ASSERT_EQ(got[t], single[t]) << "channel " << i << ", sample " << t;
                } else if (got[t] == 0.0f) {
                    ASSERT_LT(single[t], std::nextafter(std::nextafter(5e-5f, 1.0f), 1.0f))
                        << "channel " << i << ", sample " << t;
                } else {
                    ASSERT_GE(got[t], 5e-5f);
                    ASSERT_LE(UlpDistance(got[t], single[t]), 2)
                        << "channel " << i << ", sample " << t << ": " << got[t] << " vs "
                        << single[t];
                }
            }
        }
    }
}

// FREQ 20000 at 48000 Hz and WIDTH 1 give P = 2 and L = 1: every box
// passes its input through, so ENVELOPE is |INPUT| sample by sample. With
// sums that are exact in single precision (a steady value, or multiples of
// 1/64) it is |INPUT| to the bit; the packed layout outputs 0 for anything
// below 5e-5 and keeps 5e-5 itself.
TEST(GaborFilter, OneSampleBoxesFollowTheMagnitudeAndPackedOnesCutBelowFiveEMinusFive)
{
    constexpr int kFrames = 700;
    Signal steps(kFrames);
    for (int t = 0; t < kFrames; ++t)
        steps[static_cast<std::size_t>(t)] = static_cast<float>((t * 37) % 129 - 64) / 64.0f;
    const float justBelow = std::nextafter(5e-5f, 0.0f);
    const std::vector<float> steady = {3e-5f, 5e-5f, justBelow, -0.7f, 0.0f, 1e-3f, -2.5f};

    for (const std::size_t channels : {std::size_t{7}, std::size_t{8}}) {
        const bool packed = channels == 8;
        SCOPED_TRACE(packed ? "packed" : "scalar");
        Signals inputs = {steps};
        for (std::size_t k = 0; k + 1 < channels; ++k)
            inputs.push_back(Signal(kFrames, steady[k]));
        const Signals env = Envelopes(20000.0f, 1.0f, inputs);
        for (std::size_t k = 0; k < channels; ++k)
            for (std::size_t t = 0; t < kFrames; ++t) {
                const float magnitude = std::fabs(inputs[k][t]);
                const float expected = packed && magnitude < 5e-5f ? 0.0f : magnitude;
                ASSERT_EQ(env[k][t], expected) << "channel " << k << ", sample " << t;
            }
    }
}

// An element reads an earlier element's ENVELOPE cell while it still holds
// that element's input of this sample, and its own or a later element's
// cell while it holds the envelope of the previous sample. L = 1 (as above)
// makes every envelope the magnitude of its input.
TEST(GaborFilter, ElementsReadEarlierElementsStagedInputsAndLaterOnesPreviousEnvelopes)
{
    constexpr int kFrames = 600;
    Signal x(kFrames);
    for (int t = 0; t < kFrames; ++t)
        x[static_cast<std::size_t>(t)] = static_cast<float>((t * 53) % 97 - 48) / 32.0f;

    for (const int channels : {5, 8}) {
        SCOPED_TRACE(testing::Message() << channels << " elements");
        Network net;
        const int rx = net.Make(L"AUDIO_RECEIVE");
        const int filter = net.Make(L"GABOR_FILTER");
        net.Set(filter, L"FREQ", 20000.0f);
        net.Set(filter, L"WIDTH", 1.0f);
        std::vector<int> e;
        for (int i = 0; i < channels; ++i) {
            e.push_back(net.Make(L"GABOR_ELEMENT"));
            net.Append(filter, e.back());
        }
        net.Patch(rx, L"RECEIVE", e[0], L"INPUT");
        net.Patch(e[0], L"ENVELOPE", e[1], L"INPUT");
        net.Patch(e[3], L"ENVELOPE", e[2], L"INPUT");
        net.Patch(rx, L"RECEIVE", e[3], L"INPUT", -1.0f);
        net.Patch(e[4], L"ENVELOPE", e[4], L"INPUT");
        net.Base(e[4], L"INPUT", 1.0f);
        for (int i = 5; i < channels; ++i)
            net.Base(e[static_cast<std::size_t>(i)], L"INPUT", 0.0f);
        for (int i = 0; i < 5; ++i)
            net.Patch(e[static_cast<std::size_t>(i)], L"ENVELOPE", net.Make(L"AUDIO_SEND"),
                      L"SEND");
        ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
        const Signals out = Render(net, {x}, 5, kFrames);

        for (std::size_t t = 0; t < kFrames; ++t) {
            SCOPED_TRACE(testing::Message() << "sample " << t);
            const float now = std::fabs(x[t]);
            const float before = t == 0 ? 0.0f : std::fabs(x[t - 1]);
            ASSERT_EQ(out[0][t], now);
            ASSERT_EQ(out[1][t], now);    // earlier: staged input
            ASSERT_EQ(out[2][t], before); // later: previous envelope
            ASSERT_EQ(out[3][t], now);
            ASSERT_EQ(out[4][t], static_cast<float>(t + 1)); // itself: previous envelope + 1
        }
    }
}

// The cells after the last element belong to whatever is created next:
// three neighbour guards made right after the filter keep their inputs of
// the previous sample unless the filter's step writes past its elements.
TEST(GaborFilter, WritesNothingPastTheLastElementsCell)
{
    constexpr int kFrames = 300;
    for (const int n : {4, 5, 9, 10, 11, 13}) {
        SCOPED_TRACE(testing::Message() << n << " elements");
        Network net;
        Signals inputs;
        std::vector<int> feeds;
        for (int i = 0; i < n; ++i) {
            feeds.push_back(net.Make(L"AUDIO_RECEIVE"));
            inputs.push_back(Sine(0.5, 1000.0, kFrames));
        }
        const int filter = net.Make(L"GABOR_FILTER");
        net.Set(filter, L"FREQ", 1000.0f);
        net.Set(filter, L"WIDTH", 2.0f);
        for (int i = 0; i < n; ++i) {
            const int element = net.Make(L"GABOR_ELEMENT");
            net.Append(filter, element);
            net.Patch(feeds[static_cast<std::size_t>(i)], L"RECEIVE", element, L"INPUT");
        }
        std::vector<NeighbourGuard> guards;
        for (int k = 0; k < 3; ++k) {
            guards.emplace_back(net);
            inputs.push_back(Sine(0.25 * (k + 1), 300.0 * (k + 1), kFrames));
        }
        ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
        const Signals out = Render(net, inputs, 3, kFrames);
        for (std::size_t k = 0; k < 3; ++k) {
            SCOPED_TRACE(testing::Message() << "cell " << k);
            guards[k].ExpectUntouched(out[k], inputs[static_cast<std::size_t>(n) + k]);
        }
    }
}

TEST(GaborFilter, SilenceStaysExactlyZeroInBothLayouts)
{
    for (const int channels : {3, 4}) {
        const Signals env = Envelopes(
            250.0f, 7.0f, Signals(static_cast<std::size_t>(channels), Signal(3000, 0.0f)));
        for (const Signal& e : env)
            for (const float v : e)
                ASSERT_EQ(v, 0.0f);
    }
}

TEST(GaborFilter, RenderingAllocatesNothing)
{
    for (const int channels : {3, 9}) {
        SCOPED_TRACE(testing::Message() << channels << " elements");
        Network net;
        BuildFilterRig(net, 500.0f, 5.0f, channels);
        ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
        const Signal in(static_cast<std::size_t>(kBlock * channels), 0.3f);
        EXPECT_EQ(RenderCountingAllocations(net, in, channels, kBlock, 20).allocations, 0u);
    }
}

// A new preparation starts from zero: the same input gives the same
// envelopes after StopDSP and PrepareDSP.
TEST(GaborFilter, PreparingAgainStartsAfresh)
{
    constexpr int kFrames = 900;
    Network net;
    BuildFilterRig(net, 1000.0f, 4.0f, 4);
    const Signals inputs(4, Sine(0.9, 1010.0, kFrames));
    ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
    const Signals first = Render(net, inputs, 4, kFrames);
    ASSERT_EQ(net.Api().StopDSP(), 0);
    ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
    EXPECT_EQ(Render(net, inputs, 4, kFrames), first);
}

// ---------------------------------------------------------------------------
// Refusals

class GaborRefusal : public testing::Test {
protected:
    void ExpectRefused(int result, const std::wstring& text)
    {
        EXPECT_EQ(result, -1);
        EXPECT_EQ(net.LastErrorText(), text);
    }
    // A filter with one element fed by a base value.
    int MakeFilter(bool setFreq = true, bool setWidth = true)
    {
        const int filter = net.Make(L"GABOR_FILTER");
        if (setFreq)
            net.Set(filter, L"FREQ", 1000.0f);
        if (setWidth)
            net.Set(filter, L"WIDTH", 4.0f);
        const int element = net.Make(L"GABOR_ELEMENT");
        net.Append(filter, element);
        net.Base(element, L"INPUT", 0.5f);
        return filter;
    }
    const EngineApi& api() const { return net.Api(); }

    Network net;
};

TEST_F(GaborRefusal, FreqAndWidthMustBeSetAndWithinRange)
{
    const int filter = net.Make(L"GABOR_FILTER");
    const int freq = net.Prop(filter, L"FREQ");
    const int width = net.Prop(filter, L"WIDTH");
    struct Bound {
        int prop;
        float accepted;
        float refused;
    };
    const Bound bounds[] = {{freq, 20.0f, std::nextafter(20.0f, 0.0f)},
                            {freq, 20000.0f, std::nextafter(20000.0f, 1e9f)},
                            {width, 1.0f, std::nextafter(1.0f, 0.0f)},
                            {width, 100.0f, std::nextafter(100.0f, 1e9f)}};
    for (const Bound& b : bounds) {
        SCOPED_TRACE(testing::Message() << "value " << b.refused);
        EXPECT_EQ(api().SetValueFloat(filter, b.prop, b.accepted), 0);
        ExpectRefused(api().SetValueFloat(filter, b.prop, b.refused), kOutOfRange);
    }
}

TEST_F(GaborRefusal, PreparationNeedsFreqWidthAndElements)
{
    struct Case {
        const char* what;
        bool freq;
        bool width;
    };
    for (const Case c : {Case{"no FREQ", false, true}, Case{"no WIDTH", true, false}}) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(api().ClearCalcObjects(), 0);
        MakeFilter(c.freq, c.width);
        ExpectRefused(net.Prepare(), kValueNotSet);
    }

    ASSERT_EQ(api().ClearCalcObjects(), 0);
    const int filter = net.Make(L"GABOR_FILTER");
    net.Set(filter, L"FREQ", 1000.0f);
    net.Set(filter, L"WIDTH", 4.0f);
    ExpectRefused(net.Prepare(), kNoChildren);
    // Mended, the same filter prepares.
    const int element = net.Make(L"GABOR_ELEMENT");
    net.Append(filter, element);
    net.Base(element, L"INPUT", 0.0f);
    EXPECT_EQ(net.Prepare(), 0) << net.LastErrorText();
}

TEST_F(GaborRefusal, AnUnpatchedElementFailsInTheFiltersName)
{
    const int filter = MakeFilter();
    const int second = net.Make(L"GABOR_ELEMENT");
    net.Append(filter, second);
    ExpectRefused(net.Prepare(), kInputNotPatched);
    net.Base(second, L"INPUT", 0.0f);
    EXPECT_EQ(net.Prepare(), 0) << net.LastErrorText();
}

TEST_F(GaborRefusal, TakesOnlyGaborElementsButAnyNumberOfThem)
{
    const int filter = MakeFilter();
    const int stranger = net.Make(L"AUDIO_SEND");
    ExpectRefused(api().AppendObject2Object(filter, stranger), kNotAccepted);
    ExpectRefused(api().AppendObject2Object(filter, net.Make(L"FFT_ELEMENT")), kNotAccepted);
    // The refused child stays unattached and blocks preparation.
    ExpectRefused(net.Prepare(), kUnattached);

    ASSERT_EQ(api().ClearCalcObjects(), 0);
    const int big = MakeFilter();
    for (int i = 0; i < 99; ++i) {
        const int element = net.Make(L"GABOR_ELEMENT");
        EXPECT_EQ(api().AppendObject2Object(big, element), 0) << net.LastErrorText();
        net.Base(element, L"INPUT", 0.0f);
    }
    EXPECT_EQ(net.Prepare(), 0) << net.LastErrorText();
}

// FREQ needs a period of at least one sample (48000 / FREQ rounded): a
// sampling rate below half of FREQ, none at all, or a negative one is
// refused as out of range; after setting a rate the same network prepares.
TEST_F(GaborRefusal, ARateTooLowForFreqIsRefusedAndCanBeMended)
{
    struct Case {
        int rate;
        int result;
    };
    const Case cases[] = {{0, -1}, {-48000, -1}, {9999, -1}, {10000, 0}, {19999, 0}, {48000, 0}};
    const int filter = net.Make(L"GABOR_FILTER");
    net.Set(filter, L"FREQ", 20000.0f);
    net.Set(filter, L"WIDTH", 1.0f);
    const int element = net.Make(L"GABOR_ELEMENT");
    net.Append(filter, element);
    const int rx = net.Make(L"AUDIO_RECEIVE");
    net.Patch(rx, L"RECEIVE", element, L"INPUT");
    net.Patch(element, L"ENVELOPE", net.Make(L"AUDIO_SEND"), L"SEND");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate);
        ASSERT_EQ(api().SetSamplingRate(c.rate), 0);
        if (c.result != 0) {
            ExpectRefused(net.Prepare(), kOutOfRangeInPrepare);
            continue;
        }
        ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
        // At a period of one or two samples the filter still measures.
        const Signal out = net.Run(64, 1, Signal(64, 0.25f));
        EXPECT_GT(out.back(), 0.0f);
        ASSERT_EQ(api().StopDSP(), 0);
    }
}

// A window beyond any allocation (FREQ 20 at the highest rate, WIDTH 100)
// is refused before anything is allocated; a sane rate then prepares.
TEST_F(GaborRefusal, AWindowBeyondReachIsAnInternalError)
{
    const int filter = net.Make(L"GABOR_FILTER");
    net.Set(filter, L"FREQ", 20.0f);
    net.Set(filter, L"WIDTH", 100.0f);
    const int element = net.Make(L"GABOR_ELEMENT");
    net.Append(filter, element);
    net.Base(element, L"INPUT", 0.0f);
    ASSERT_EQ(api().SetSamplingRate(2147483647), 0);
    ExpectRefused(net.Prepare(), kInternalInPrepare);
    ASSERT_EQ(api().SetSamplingRate(kRate), 0);
    EXPECT_EQ(net.Prepare(), 0) << net.LastErrorText();
}

TEST_F(GaborRefusal, StopWithoutAPreparedBodyDoesNothing)
{
    MakeFilter(false, true);
    EXPECT_EQ(api().StopDSP(), 0);
    ExpectRefused(net.Prepare(), kValueNotSet);
    EXPECT_EQ(api().StopDSP(), 0);
    EXPECT_EQ(net.Api().DoSample(nullptr, nullptr, 1), -1);
}

} // namespace
