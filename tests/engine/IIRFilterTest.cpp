// The biquad filter against a double-precision reference built from the
// standard biquad formulas, with this filter's Q (alpha = 2 sin(w) / Q) and
// its angular factor rounded to single precision.

#include "support/Network.h"

#include <gtest/gtest.h>
#include <quadmath.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr double kTwoPi = 6.283185307179586;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

enum Type : int { kLowPass = 0, kHighPass = 1, kBandPass = 2 };

// Normalised coefficients: y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2.
struct Coefficients {
    double b0, b1, b2, a1, a2;
};

Coefficients Design(int type, double freqHz, double q)
{
    // The filter scales frequencies by 2 pi / rate rounded to a float.
    const double w = freqHz * static_cast<double>(static_cast<float>(kTwoPi / kRate));
    const double cs = std::cos(w);
    const double alpha = 2.0 * std::sin(w) / q;
    const double a0 = 1.0 + alpha;
    double b0 = 0.0, b1 = 0.0, b2 = 0.0;
    switch (type) {
    case kLowPass:
        b0 = b2 = (1.0 - cs) / 2.0;
        b1 = 1.0 - cs;
        break;
    case kHighPass:
        b0 = b2 = (1.0 + cs) / 2.0;
        b1 = -(1.0 + cs);
        break;
    default:
        b0 = alpha;
        b2 = -alpha;
        break;
    }
    return {b0 / a0, b1 / a0, b2 / a0, -2.0 * cs / a0, (1.0 - alpha) / a0};
}

double Magnitude(const Coefficients& c, double probeHz)
{
    const std::complex<double> z1 = std::polar(1.0, -kTwoPi * probeHz / kRate);
    const std::complex<double> z2 = z1 * z1;
    return std::abs((c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2));
}

struct FilterSetting {
    int type;
    float freqHz;
    float q;
};

// One receive feeding a filter per setting, each to its own send; returns
// the output planes.
std::vector<float> Filter(const std::vector<FilterSetting>& settings,
                          const std::vector<float>& input)
{
    Network net(SharedEngine(), kRate);
    const int rx = net.Make(L"AUDIO_RECEIVE");
    for (const FilterSetting& s : settings) {
        const int filter = net.Make(L"FILTER");
        const int tx = net.Make(L"AUDIO_SEND");
        net.SetInt(filter, L"TYPE", s.type);
        net.Patch(rx, L"RECEIVE", filter, L"INPUT");
        net.Base(filter, L"FREQ", s.freqHz);
        net.Base(filter, L"Q", s.q);
        net.Patch(filter, L"OUTPUT", tx, L"SEND");
    }
    EXPECT_EQ(net.Prepare(), 0) << net.LastErrorText();
    return net.Run(static_cast<int>(input.size()), static_cast<int>(settings.size()), input);
}

// Probe frequencies with whole periods in the measuring window.
TEST(IIRFilter, SteadyStateGainFollowsTheBiquadResponse)
{
    const std::vector<FilterSetting> settings = {
        {kLowPass, 1500.0f, 2.0f},  {kLowPass, 187.5f, 0.5f},    {kLowPass, 6000.0f, 10.0f},
        {kHighPass, 1500.0f, 2.0f}, {kHighPass, 375.0f, 8.0f},   {kHighPass, 6000.0f, 0.7f},
        {kBandPass, 1500.0f, 2.0f}, {kBandPass, 6000.0f, 10.0f}, {kBandPass, 375.0f, 1.0f},
    };
    constexpr int kSettle = 24000;
    constexpr int kWindow = 24576;
    for (const double probeHz : {93.75, 187.5, 375.0, 750.0, 1500.0, 3000.0, 6000.0, 12000.0}) {
        SCOPED_TRACE(testing::Message() << "probe " << probeHz << " Hz");
        std::vector<float> input(kSettle + kWindow);
        for (std::size_t n = 0; n < input.size(); ++n)
            input[n] = static_cast<float>(
                std::sin(kTwoPi * probeHz * static_cast<double>(n) / kRate));
        const std::vector<float> out = Filter(settings, input);
        for (std::size_t f = 0; f < settings.size(); ++f) {
            const FilterSetting& s = settings[f];
            SCOPED_TRACE(testing::Message()
                         << "type " << s.type << " at " << s.freqHz << " Hz, Q " << s.q);
            double re = 0.0, im = 0.0;
            for (int n = kSettle; n < kSettle + kWindow; ++n) {
                const double y = out[f * input.size() + static_cast<std::size_t>(n)];
                re += y * std::sin(kTwoPi * probeHz * n / kRate);
                im += y * std::cos(kTwoPi * probeHz * n / kRate);
            }
            const double measured = 2.0 * std::hypot(re, im) / kWindow;
            const double expected = Magnitude(Design(s.type, s.freqHz, s.q), probeHz);
            // Single-precision coefficients and arithmetic: 0.1 % of the
            // gain, and a floor of 1e-5 for the deep stop bands.
            EXPECT_NEAR(measured, expected, 1e-3 * expected + 1e-5);
        }
    }
}

TEST(IIRFilter, UnitGainWhereEachTypePasses)
{
    const std::vector<FilterSetting> settings = {
        {kLowPass, 800.0f, 3.0f}, {kHighPass, 800.0f, 3.0f}, {kBandPass, 1500.0f, 0.5f}};
    constexpr int kFrames = 9600;
    // A constant 1 through the low-pass and high-pass.
    const std::vector<float> ones(kFrames, 1.0f);
    std::vector<float> out = Filter(settings, ones);
    EXPECT_NEAR(out[kFrames - 1], 1.0f, 1e-5f);
    EXPECT_NEAR(out[2 * kFrames - 1], 0.0f, 1e-5f);
    // Half the sampling rate through the high-pass.
    std::vector<float> nyquist(kFrames);
    for (int n = 0; n < kFrames; ++n)
        nyquist[static_cast<std::size_t>(n)] = n % 2 == 0 ? 1.0f : -1.0f;
    out = Filter(settings, nyquist);
    EXPECT_NEAR(std::fabs(out[2 * kFrames - 1]), 1.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(out[2 * kFrames - 2]), 1.0f, 1e-5f);
}

// The coefficients follow FREQ every sample: a sweep patched into FREQ from
// a second input plane against the reference redesigned every sample.
TEST(IIRFilter, FrequencyModulatedEverySampleFollowsTheReference)
{
    constexpr int kFrames = 12000;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    std::vector<float> planes(2 * kFrames);
    for (int n = 0; n < kFrames; ++n) {
        planes[static_cast<std::size_t>(n)] = noise(random);
        const double sweep = 200.0 * std::pow(40.0, static_cast<double>(n) / kFrames);
        planes[static_cast<std::size_t>(kFrames + n)] = static_cast<float>(
            sweep * (1.0 + 0.2 * std::sin(n * 0.05)));
    }
    for (const int type : {kLowPass, kHighPass, kBandPass}) {
        SCOPED_TRACE(testing::Message() << "type " << type);
        Network net(SharedEngine(), kRate);
        const int rxSignal = net.Make(L"AUDIO_RECEIVE");
        const int rxFreq = net.Make(L"AUDIO_RECEIVE");
        const int filter = net.Make(L"FILTER");
        const int tx = net.Make(L"AUDIO_SEND");
        net.SetInt(filter, L"TYPE", type);
        net.Patch(rxSignal, L"RECEIVE", filter, L"INPUT");
        net.Patch(rxFreq, L"RECEIVE", filter, L"FREQ");
        net.Base(filter, L"Q", 1.5f);
        net.Patch(filter, L"OUTPUT", tx, L"SEND");
        ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
        const std::vector<float> out = net.Run(kFrames, 1, planes);
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0, worst = 0.0;
        for (int n = 0; n < kFrames; ++n) {
            const Coefficients c = Design(type, planes[static_cast<std::size_t>(kFrames + n)], 1.5);
            const double x = planes[static_cast<std::size_t>(n)];
            const double y = c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            worst = std::max(worst, std::fabs(y - out[static_cast<std::size_t>(n)]));
        }
        // Single-precision rounding of the coefficients and the recursion,
        // for a signal of amplitude 0.5.
        EXPECT_LT(worst, 1e-4);
    }
}

// FREQ that rests, jumps for one sample, comes back to a value it had, and
// moves every sample, in four low-pass filters run grouped and one by one:
// every sample has the bits of the filter's arithmetic with its sine and
// cosine taken afresh, correctly rounded. Filters 0 and 1 read one FREQ plane, 2 and 3
// another, so that some lanes of a group rest while others move.
TEST(IIRFilter, RestingAndReturningSettingsGiveTheBitsOfAFreshDesign)
{
    constexpr int kFrames = 6000;
    const float gains[4] = {1.0f, 0.5f, 2.0f, 0.25f};
    std::mt19937 random(5);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    std::vector<float> planes(3 * kFrames);
    for (int n = 0; n < kFrames; ++n) {
        const float sweep = 200.0f + 1.3f * static_cast<float>(n);
        planes[static_cast<std::size_t>(n)] = noise(random);
        planes[static_cast<std::size_t>(kFrames + n)] = n == 1000               ? 2000.0f
                                                        : n >= 2000 && n < 4000 ? sweep
                                                                                : 1000.0f;
        planes[static_cast<std::size_t>(2 * kFrames + n)] = n >= 2000 && n < 4000 ? 3000.0f : sweep;
    }
    const float angularFactor = static_cast<float>(2.0 * 3.14159265358979
                                                   / static_cast<float>(kRate));
    std::vector<float> expected(4 * kFrames);
    for (int f = 0; f < 4; ++f) {
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
        for (int n = 0; n < kFrames; ++n) {
            const float x = 0.0f + planes[static_cast<std::size_t>(n)] * 1.0f + 0.0f;
            const float plane = planes[static_cast<std::size_t>((1 + f / 2) * kFrames + n)];
            const float freqHz = std::min(std::max(0.0f + plane * gains[f] + 0.0f, 20.0f),
                                          20000.0f);
            const float q = 1.5f;
            // The nearest floats to the true sine and cosine: quadruple
            // precision lies far closer to them than any float argument's
            // sine or cosine comes to a midpoint between floats.
            const __float128 angle = freqHz * angularFactor;
            const float sn = static_cast<float>(sinq(angle));
            const float cs = static_cast<float>(cosq(angle));
            const float alpha = (sn / q) * 2.0f;
            const float r = 1.0f / (1.0f + alpha);
            const float a1 = cs * -2.0f;
            const float a2 = 1.0f - alpha;
            const float b1 = 1.0f - cs;
            const float b0 = 0.5f * b1;
            const float y = x * (b0 * r) + x2 * (b0 * r) - y2 * (a2 * r) + x1 * (b1 * r)
                            - y1 * (a1 * r);
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            expected[static_cast<std::size_t>(f * kFrames + n)] = y;
        }
    }
    for (const bool grouping : {true, false}) {
        SCOPED_TRACE(grouping ? "grouped" : "one by one");
        if (!grouping)
            setenv("DORVE_STEP_GROUPS", "0", 1);
        Network net(SharedEngine(), kRate);
        const int rxSignal = net.Make(L"AUDIO_RECEIVE");
        const int rxFreq[2] = {net.Make(L"AUDIO_RECEIVE"), net.Make(L"AUDIO_RECEIVE")};
        int filters[4];
        for (int f = 0; f < 4; ++f) {
            filters[f] = net.Make(L"FILTER");
            net.SetInt(filters[f], L"TYPE", kLowPass);
            net.Patch(rxSignal, L"RECEIVE", filters[f], L"INPUT");
            net.Patch(rxFreq[f / 2], L"RECEIVE", filters[f], L"FREQ", gains[f]);
            net.Base(filters[f], L"Q", 1.5f);
        }
        for (const int filter : filters)
            net.Patch(filter, L"OUTPUT", net.Make(L"AUDIO_SEND"), L"SEND");
        const int prepared = net.Prepare();
        unsetenv("DORVE_STEP_GROUPS");
        ASSERT_EQ(prepared, 0) << net.LastErrorText();
        const std::vector<float> out = net.Run(kFrames, 4, planes);
        for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(std::bit_cast<std::uint32_t>(out[i]),
                      std::bit_cast<std::uint32_t>(expected[i]))
                << "filter " << i / kFrames << ", sample " << i % kFrames;
    }
}

// Only the low-pass limits FREQ to 20..20000 Hz and Q to 0.01..100; a
// value that is not a number becomes the lower limit.
TEST(IIRFilter, LowPassLimitsItsParameters)
{
    struct Case {
        float freqHz, q, sameFreqHz, sameQ;
    };
    const Case cases[] = {
        {5.0f, 1.0f, 20.0f, 1.0f},           {30000.0f, 1.0f, 20000.0f, 1.0f},
        {kNaN, 1.0f, 20.0f, 1.0f},           {-kInf, 1.0f, 20.0f, 1.0f},
        {kInf, 1.0f, 20000.0f, 1.0f},        {1000.0f, 0.0f, 1000.0f, 0.01f},
        {1000.0f, 1000.0f, 1000.0f, 100.0f}, {1000.0f, kNaN, 1000.0f, 0.01f},
        {1000.0f, -3.0f, 1000.0f, 0.01f},
    };
    std::mt19937 random(3);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> input(2000);
    for (float& v : input)
        v = noise(random);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "FREQ " << c.freqHz << ", Q " << c.q);
        const std::vector<float> out = Filter(
            {{kLowPass, c.freqHz, c.q}, {kLowPass, c.sameFreqHz, c.sameQ}}, input);
        for (std::size_t n = 0; n < input.size(); ++n) {
            ASSERT_TRUE(std::isfinite(out[n])) << "sample " << n;
            ASSERT_EQ(out[n], out[input.size() + n]) << "sample " << n;
        }
    }
}

TEST(IIRFilter, HighPassAndBandPassTakeQZeroUnchanged)
{
    const std::vector<float> out = Filter({{kHighPass, 1000.0f, 0.0f}, {kBandPass, 1000.0f, 0.0f}},
                                          std::vector<float>(8, 0.5f));
    for (const float v : out)
        EXPECT_TRUE(std::isnan(v));
}

// A history that has become not a number stays so until the network is
// prepared again, which starts from a zero history.
TEST(IIRFilter, BadInputsPoisonTheHistoryUntilTheNextPreparation)
{
    for (const float bad : {kNaN, kInf}) {
        SCOPED_TRACE(bad);
        Network net(SharedEngine(), kRate);
        const int rx = net.Make(L"AUDIO_RECEIVE");
        const int filter = net.Make(L"FILTER");
        const int tx = net.Make(L"AUDIO_SEND");
        net.Patch(rx, L"RECEIVE", filter, L"INPUT");
        net.Base(filter, L"FREQ", 1000.0f);
        net.Base(filter, L"Q", 1.0f);
        net.Patch(filter, L"OUTPUT", tx, L"SEND");
        ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
        std::vector<float> out = net.Run(4, 1, {0.5f, bad, 0.5f, 0.5f});
        EXPECT_TRUE(std::isfinite(out[0]));
        EXPECT_FALSE(std::isfinite(out[2]));
        EXPECT_TRUE(std::isnan(out[3]));
        net.Api().StopDSP();
        ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
        out = net.Run(1, 1, {0.5f});
        EXPECT_TRUE(std::isfinite(out[0]));
    }
}

TEST(IIRFilter, EveryInputMustBePatched)
{
    Network net;
    const int filter = net.Make(L"FILTER");
    net.Base(filter, L"INPUT", 0.0f);
    net.Base(filter, L"FREQ", 100.0f);
    EXPECT_EQ(net.Prepare(), -1);
    EXPECT_EQ(net.LastErrorText(), L"入力属性がパッチングされていません(FILTER)");
}

} // namespace
