// The delay line and its three kinds of tap, driven through the exports:
// line lengths and whole-sample delays, interpolation against analytic
// signals, feedback, the clamping of bad signal values and the refusals of
// preparation.

#include "support/CountedRender.h"
#include "support/NeighbourGuard.h"
#include "support/Network.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

enum class TapKind { kConstant, kLinear, kSinc };

// One DELAY_BODY fed from input plane 0; every tap and THRU go to their own
// output plane, in the order they were added, THRU last.
class DelayRig {
public:
    // Receives for signals other than the input are made here, before the
    // delay, so that their steps run before the delay's in every sample.
    explicit DelayRig(float maxTimeMs, int rate = 48000, int extraInputs = 0)
        : net(SharedEngine(), rate)
    {
        for (int k = 0; k <= extraInputs; ++k)
            receives.push_back(net.Make(L"AUDIO_RECEIVE"));
        delay = net.Make(L"DELAY_BODY");
        net.Set(delay, L"MAX_TIME", maxTimeMs);
        net.Patch(receives[0], L"RECEIVE", delay, L"INPUT");
    }

    // A constant tap; a time that is not a number stays unset.
    int ConstTap(float timeMs, float feedbackPercent = 0.0f)
    {
        const int tap = net.Make(L"DELAY_TAP_C");
        if (!std::isnan(timeMs))
            net.Set(tap, L"TIME", timeMs);
        net.Set(tap, L"FEED_BACK", feedbackPercent);
        return Add(tap);
    }

    // A patchable tap with base values for its time and feedback.
    int Tap(TapKind kind, float timeMs, float feedbackPercent = 0.0f)
    {
        if (kind == TapKind::kConstant)
            return ConstTap(timeMs, feedbackPercent);
        const int tap = net.Make(L"DELAY_TAP");
        net.SetInt(tap, L"ACCURACY", kind == TapKind::kSinc ? 1 : 0);
        net.Base(tap, L"TIME", timeMs);
        net.Base(tap, L"FEED_BACK", feedbackPercent);
        return Add(tap);
    }

    // A patchable tap whose time comes from input plane `plane`.
    int TapTimedByInput(TapKind kind, int plane)
    {
        const int tap = net.Make(L"DELAY_TAP");
        net.SetInt(tap, L"ACCURACY", kind == TapKind::kSinc ? 1 : 0);
        net.Patch(receives[static_cast<std::size_t>(plane)], L"RECEIVE", tap, L"TIME");
        net.Base(tap, L"FEED_BACK", 0.0f);
        return Add(tap);
    }

    void Prepare()
    {
        for (const int tap : taps) {
            const int send = net.Make(L"AUDIO_SEND");
            net.Patch(tap, L"OUTPUT", send, L"SEND");
        }
        const int thru = net.Make(L"AUDIO_SEND");
        net.Patch(delay, L"THRU", thru, L"SEND");
        ASSERT_EQ(net.Prepare(), 0)
            << std::string(net.LastErrorText().begin(), net.LastErrorText().end());
    }

    // Renders the planes given (plane 0 the delay's input) and returns one
    // vector per tap, then THRU.
    std::vector<std::vector<float>> Render(const std::vector<std::vector<float>>& planes)
    {
        const std::size_t frames = planes[0].size();
        std::vector<float> in;
        for (const auto& plane : planes)
            in.insert(in.end(), plane.begin(), plane.end());
        const int outPlanes = static_cast<int>(taps.size()) + 1;
        const std::vector<float> out = net.Run(static_cast<int>(frames), outPlanes, in);
        std::vector<std::vector<float>> result;
        for (int k = 0; k < outPlanes; ++k)
            result.emplace_back(out.begin() + static_cast<std::ptrdiff_t>(k * frames),
                                out.begin() + static_cast<std::ptrdiff_t>((k + 1) * frames));
        return result;
    }

    std::vector<std::vector<float>> Render(const std::vector<float>& input)
    {
        return Render(std::vector<std::vector<float>>{input});
    }

    Network net;
    int delay = -1;
    std::vector<int> receives;
    std::vector<int> taps;

private:
    int Add(int tap)
    {
        net.Append(delay, tap);
        taps.push_back(tap);
        return tap;
    }
};

std::vector<float> Impulse(std::size_t frames)
{
    std::vector<float> x(frames, 0.0f);
    x[0] = 1.0f;
    return x;
}

// Deterministic noise in [-1, 1) with no two samples alike.
std::vector<float> Noise(std::size_t frames)
{
    std::vector<float> x(frames);
    std::uint32_t state = 12345u;
    for (float& v : x) {
        state = state * 1664525u + 1013904223u;
        v = static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    }
    return x;
}

std::vector<float> Sine(std::size_t frames, double cyclesPerSample)
{
    std::vector<float> x(frames);
    for (std::size_t n = 0; n < frames; ++n)
        x[n] = static_cast<float>(std::sin(2.0 * kPi * cyclesPerSample * static_cast<double>(n)));
    return x;
}

// Where the one non-zero sample of an impulse response stands, -1 if none.
int PeakIndex(const std::vector<float>& y)
{
    for (std::size_t n = 0; n < y.size(); ++n)
        if (y[n] != 0.0f)
            return static_cast<int>(n);
    return -1;
}

std::wstring Text(int id, const wchar_t* context)
{
    const wchar_t* base = id == 102   ? L"内部エラーです"
                          : id == 110 ? L"属性値は有効範囲に収まっていません"
                          : id == 111 ? L"入力属性がパッチングされていません"
                          : id == 113 ? L"このオブジェクトに対しては追加できません"
                                      : L"子オブジェクトが登録されていません";
    return std::wstring(base) + L"(" + context + L")";
}

TEST(Delay, LineLengthsAndConstantDelaysAtTheirFigures)
{
    // A constant tap delays by TIME x 48 - 1 samples, truncated; an unset
    // TIME reads the longest delay the line holds, N - 1 samples, which
    // shows the line length N.
    struct Case {
        float maxTimeMs;
        float timeMs;
        int delaySamples;
    } const cases[] = {
        {0.1f, kNaN, 4},                                   // N = 5
        {0.1f, 0.1f, 3},           {1000.0f, kNaN, 48000}, // N = 48001
        {1000.0f, 1000.0f, 47999}, {1000.0f, 1.0f, 47},    {0.5f, kNaN, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "MAX_TIME " << c.maxTimeMs << " TIME " << c.timeMs);
        DelayRig rig(c.maxTimeMs);
        rig.ConstTap(c.timeMs);
        rig.Prepare();
        const auto out = rig.Render(Impulse(static_cast<std::size_t>(c.delaySamples) + 50));
        EXPECT_EQ(PeakIndex(out[0]), c.delaySamples);
        EXPECT_EQ(out[0][static_cast<std::size_t>(c.delaySamples)], 1.0f);
        // Without feedback THRU is the input itself.
        EXPECT_EQ(PeakIndex(out[1]), 0);
    }
}

TEST(Delay, EveryTapKindDeliversWholeSampleDelaysExactly)
{
    // A patchable tap at TIME x 48 = d whole samples delivers the value
    // written d - 1 samples before, a constant tap at D = d - 1 the same;
    // the windowed sinc reads only its centre at a whole position, because
    // its table is exactly zero at every other whole distance. Taps of all
    // kinds are appended in mixed order, so each must read its own ports
    // and write its own cell.
    struct Tap {
        TapKind kind;
        float timeMs;
        int delaySamples;
    } const taps[] = {
        {TapKind::kSinc, 0.25f, 11},    {TapKind::kLinear, 0.5f, 23},
        {TapKind::kConstant, 1.0f, 47}, {TapKind::kSinc, 2.0f, 95},
        {TapKind::kLinear, 0.125f, 5},  {TapKind::kConstant, 0.25f, 11},
        {TapKind::kLinear, 3.0f, 143},  {TapKind::kSinc, 0.5f, 23},
    };
    DelayRig rig(3.0f);
    for (const Tap& t : taps)
        rig.Tap(t.kind, t.timeMs);
    rig.Prepare();
    const std::vector<float> input = Noise(1000);
    const auto out = rig.Render(input);
    for (std::size_t k = 0; k < std::size(taps); ++k) {
        SCOPED_TRACE(testing::Message() << "tap " << k);
        const int d = taps[k].delaySamples;
        for (std::size_t n = 0; n < input.size(); ++n) {
            const float expected = n >= static_cast<std::size_t>(d)
                                       ? input[n - static_cast<std::size_t>(d)]
                                       : 0.0f;
            ASSERT_EQ(out[k][n], expected) << "sample " << n;
        }
    }
    EXPECT_EQ(out.back(), input);
}

TEST(Delay, LinearTapReadsARampExactlyWhileItsTimeSweeps)
{
    // Linear interpolation of a ramp is the ramp itself, so a tap whose d =
    // TIME x 48 sweeps between 4.8 and 48 samples delivers n - (d - 1). The
    // tolerance covers the rounding of the read position to single
    // precision (ulp of values below 64 is under 1e-5, four of them).
    DelayRig rig(1.0f, 48000, 1);
    rig.TapTimedByInput(TapKind::kLinear, 1);
    rig.Prepare();
    constexpr std::size_t kFrames = 3000;
    std::vector<float> ramp(kFrames);
    std::vector<float> time(kFrames);
    std::vector<double> d(kFrames);
    for (std::size_t n = 0; n < kFrames; ++n) {
        // Offset so that the values stay small: the ramp restarts every
        // 1000 samples, and only samples at least 100 after a restart are
        // checked.
        ramp[n] = static_cast<float>(n % 1000);
        time[n] = static_cast<float>(0.1
                                     + 0.9 * (0.5 + 0.5 * std::sin(static_cast<double>(n) * 0.01)));
        d[n] = static_cast<double>(time[n] * 48.0f);
    }
    const auto out = rig.Render({ramp, time});
    for (std::size_t n = 0; n < kFrames; ++n) {
        if (n % 1000 < 100)
            continue;
        const double expected = static_cast<double>(n % 1000) - (d[n] - 1.0);
        ASSERT_NEAR(out[0][n], expected, 4e-5) << "sample " << n;
    }
}

TEST(Delay, LinearTapAtHalfASampleMatchesTheAnalyticSine)
{
    // Halfway between two samples of sin(wn) linear interpolation gives
    // cos(w / 2) sin(w (n - 9.5)) for d = 10.5 samples (TIME 0.21875 ms, a
    // delay of 9.5). Tolerance: rounding of the float input samples.
    DelayRig rig(1.0f);
    rig.Tap(TapKind::kLinear, 0.21875f);
    rig.Prepare();
    const double f = 1000.0 / 48000.0;
    const auto out = rig.Render(Sine(500, f));
    const double w = 2.0 * kPi * f;
    for (std::size_t n = 20; n < 500; ++n)
        ASSERT_NEAR(out[0][n], std::cos(w / 2.0) * std::sin(w * (static_cast<double>(n) - 9.5)),
                    2e-7)
            << "sample " << n;
}

TEST(Delay, SincTapMatchesTheDelayedSineAtFractionalDelays)
{
    // The 24-point Hann-windowed sinc passes a sine at a small fraction of
    // the rate almost unchanged: the kernel's response at 1 kHz of 48 kHz
    // differs from 1 by less than 3e-4 at every fraction (its passband
    // ripple), so the tolerance is 5e-4, where linear interpolation would
    // be off by up to 2e-3. The delays keep the window's 12 points either
    // side clear of the write position, where the line's newest and oldest
    // values meet.
    const double f = 1000.0 / 48000.0;
    const float times[] = {0.3f, 0.46875f, 0.6f, 0.9f, 1.23f};
    for (const float timeMs : times) {
        SCOPED_TRACE(testing::Message() << "TIME " << timeMs);
        DelayRig rig(2.0f);
        rig.Tap(TapKind::kSinc, timeMs);
        rig.Prepare();
        const auto out = rig.Render(Sine(800, f));
        const double delay = static_cast<double>(timeMs * 48.0f) - 1.0;
        for (std::size_t n = 100; n < 800; ++n)
            ASSERT_NEAR(out[0][n], std::sin(2.0 * kPi * f * (static_cast<double>(n) - delay)), 5e-4)
                << "sample " << n;
    }
}

TEST(Delay, SincWindowThatReachesBelowTheLineStartWraps)
{
    // With a constant input the line holds one value everywhere, so a read
    // that takes its positions modulo the line length returns that value
    // times the kernel's sum (within 3e-4 of 1 at any fraction, so 5e-4
    // leaves room for rounding). Reads of
    // guard values that were never written would pull it towards 0. Cases:
    // a line shorter than the window, and the longest delay of a longer
    // line, whose window starts before position 0 while the write position
    // is below 12.
    struct Case {
        float maxTimeMs;
        float timeMs;
    } const cases[] = {
        {0.1f, 0.1f}, {0.1f, 0.05f}, {0.3f, 0.29f}, {1.0f, 1.0f}, {1.0f, 0.99f}, {2.0f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "MAX_TIME " << c.maxTimeMs << " TIME " << c.timeMs);
        DelayRig rig(c.maxTimeMs);
        rig.Tap(TapKind::kSinc, c.timeMs);
        rig.Tap(TapKind::kLinear, c.timeMs);
        rig.Prepare();
        const auto out = rig.Render(std::vector<float>(600, 1.0f));
        // The line is full of ones after 100 samples: it holds at most 97.
        for (std::size_t n = 200; n < 600; ++n) {
            ASSERT_NEAR(out[0][n], 1.0f, 5e-4) << "sample " << n;
            ASSERT_EQ(out[1][n], 1.0f) << "sample " << n;
        }
    }
}

TEST(Delay, FeedbackCombOfEveryTapKind)
{
    // THRU = input + each tap's output x its feedback, and a tap reading
    // what was written D samples before turns an impulse with 50 % feedback
    // into echoes at every multiple of D, each half the one before. Exact:
    // every value is a power of two.
    for (const TapKind kind : {TapKind::kConstant, TapKind::kLinear, TapKind::kSinc}) {
        SCOPED_TRACE(static_cast<int>(kind));
        DelayRig rig(2.0f);
        rig.Tap(kind, 0.5f, 50.0f); // D = 23
        rig.Prepare();
        const auto out = rig.Render(Impulse(200));
        const std::vector<float>& thru = out[1];
        for (std::size_t n = 0; n < thru.size(); ++n) {
            const float expected = n % 23 == 0 ? std::ldexp(1.0f, -static_cast<int>(n / 23)) : 0.0f;
            ASSERT_EQ(thru[n], expected) << "sample " << n;
        }
    }
}

TEST(Delay, SignalValuesOutsideTheirRangeAreClamped)
{
    // Each odd TIME or FEED_BACK signal must act exactly like the value it
    // is clamped to: TIME to [0.1, MAX_TIME] (not a number: 0.1), FEED_BACK
    // to [-99.9, 99.9] (not a number: -99.9).
    struct Case {
        const char* what;
        float timeMs;
        float feedback;
        float sameTimeMs;
        float sameFeedback;
    } const cases[] = {
        {"time above max", 5.0f, 30.0f, 2.0f, 30.0f},
        {"time infinite", kInf, 30.0f, 2.0f, 30.0f},
        {"time below min", 0.01f, 30.0f, 0.1f, 30.0f},
        {"time negative infinite", -kInf, 30.0f, 0.1f, 30.0f},
        {"time not a number", kNaN, 30.0f, 0.1f, 30.0f},
        {"feedback 150", 0.7f, 150.0f, 0.7f, 99.9f},
        {"feedback -150", 0.7f, -150.0f, 0.7f, -99.9f},
        {"feedback infinite", 0.7f, kInf, 0.7f, 99.9f},
        {"feedback not a number", 0.7f, kNaN, 0.7f, -99.9f},
    };
    const std::vector<float> input = Noise(400);
    for (const Case& c : cases) {
        for (const TapKind kind : {TapKind::kLinear, TapKind::kSinc}) {
            SCOPED_TRACE(testing::Message()
                         << c.what << (kind == TapKind::kSinc ? ", sinc" : ", linear"));
            std::vector<std::vector<float>> results;
            for (const bool odd : {true, false}) {
                DelayRig rig(2.0f);
                rig.Tap(kind, odd ? c.timeMs : c.sameTimeMs, odd ? c.feedback : c.sameFeedback);
                rig.Prepare();
                const auto out = rig.Render(input);
                results.push_back(out[0]);
                results.back().insert(results.back().end(), out[1].begin(), out[1].end());
            }
            EXPECT_EQ(results[0], results[1]);
        }
    }
}

TEST(Delay, BadInputSamplesPassThroughAndLeaveTheLine)
{
    // A NaN or infinite input sample is written and read like any other,
    // and once the taps have passed it nothing of it stays behind.
    for (const float bad : {kNaN, kInf, -kInf}) {
        SCOPED_TRACE(bad);
        DelayRig rig(1.0f);
        rig.ConstTap(0.5f);               // D = 23
        rig.Tap(TapKind::kLinear, 0.25f); // d - 1 = 11
        rig.Tap(TapKind::kSinc, 0.3125f); // d - 1 = 14
        rig.Prepare();
        std::vector<float> input(300, 0.5f);
        input[10] = bad;
        const auto out = rig.Render(input);
        EXPECT_TRUE(std::isnan(out[0][33]) || std::isinf(out[0][33]));
        EXPECT_TRUE(std::isnan(out[1][21]) || std::isinf(out[1][21]));
        EXPECT_FALSE(std::isfinite(out[2][24]));
        // The sinc window reaches 12 samples either side of its centre.
        for (std::size_t n = 60; n < 300; ++n) {
            ASSERT_EQ(out[0][n], 0.5f);
            ASSERT_EQ(out[1][n], 0.5f);
            ASSERT_NEAR(out[2][n], 0.5f, 1e-3);
        }
    }
}

TEST(Delay, PreparationRefusals)
{
    {
        SCOPED_TRACE("no taps");
        Network net;
        const int d = net.Make(L"DELAY_BODY");
        net.Base(d, L"INPUT", 0.0f);
        EXPECT_EQ(net.Prepare(), -1);
        EXPECT_EQ(net.LastErrorText(), Text(120, L"DELAY_BODY"));
    }
    {
        SCOPED_TRACE("constant tap beyond MAX_TIME, then mended");
        DelayRig rig(1.0f);
        const int tap = rig.ConstTap(1.5f);
        EXPECT_EQ(rig.net.Prepare(), -1);
        EXPECT_EQ(rig.net.LastErrorText(), Text(110, L"DELAY_BODY"));
        rig.net.Set(tap, L"TIME", 1.0f);
        rig.Prepare();
        EXPECT_EQ(PeakIndex(rig.Render(Impulse(100))[0]), 47);
    }
    {
        SCOPED_TRACE("tap time not patched");
        DelayRig rig(1.0f);
        const int tap = rig.net.Make(L"DELAY_TAP");
        rig.net.Base(tap, L"FEED_BACK", 0.0f);
        rig.net.Append(rig.delay, tap);
        EXPECT_EQ(rig.net.Prepare(), -1);
        EXPECT_EQ(rig.net.LastErrorText(), Text(111, L"DELAY_BODY"));
    }
    {
        SCOPED_TRACE("input not patched");
        Network net;
        const int d = net.Make(L"DELAY_BODY");
        const int tap = net.Make(L"DELAY_TAP_C");
        net.Append(d, tap);
        EXPECT_EQ(net.Prepare(), -1);
        EXPECT_EQ(net.LastErrorText(), Text(111, L"DELAY_BODY"));
    }
    {
        SCOPED_TRACE("child of another class");
        Network net;
        const int d = net.Make(L"DELAY_BODY");
        const int other = net.Make(L"COMP_ELEMENT");
        EXPECT_EQ(net.Api().AppendObject2Object(d, other), -1);
        EXPECT_EQ(net.LastErrorText(), Text(113, L""));
    }
}

TEST(Delay, RatesThatGiveNoLineAreRefused)
{
    // A negative rate would make a line of negative length, and a rate this
    // high one longer than any position an int can index.
    for (const int rate : {-48000, 2000000000}) {
        SCOPED_TRACE(rate);
        DelayRig rig(10000.0f, rate);
        rig.ConstTap(kNaN);
        EXPECT_EQ(rig.net.Prepare(), -1);
        EXPECT_EQ(rig.net.LastErrorText(), Text(102, L"DELAY_BODY"));
    }
    // A rate of 0 gives the shortest line, one value.
    DelayRig rig(10000.0f, 0);
    rig.Tap(TapKind::kSinc, 1.0f);
    rig.Tap(TapKind::kLinear, 1.0f);
    rig.ConstTap(kNaN);
    rig.Prepare();
    const auto out = rig.Render(Noise(64));
    for (const auto& plane : out)
        for (const float v : plane)
            ASSERT_TRUE(std::isfinite(v));
}

TEST(Delay, ObjectsAfterTheTapsKeepTheirCells)
{
    // Taps' outputs are written one by one, or four or eight linear ones at
    // a time: the receive created right after a delay keeps what it
    // received, as seen by a send that reads it before the receive's own
    // step runs. Taps take their kinds from `cycle` in turn (C constant, L
    // linear, S sinc); with linear taps alone their cells come last.
    struct Case {
        int taps;
        const char* cycle;
    } const cases[] = {{5, "CLS"}, {9, "CLS"}, {8, "L"}, {12, "L"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.taps << " taps of " << c.cycle);
        Network net;
        const int rx = net.Make(L"AUDIO_RECEIVE");
        const int d = net.Make(L"DELAY_BODY");
        net.Set(d, L"MAX_TIME", 1.0f);
        net.Patch(rx, L"RECEIVE", d, L"INPUT");
        const std::string cycle = c.cycle;
        for (int k = 0; k < c.taps; ++k) {
            const char kind = cycle[static_cast<std::size_t>(k) % cycle.size()];
            const int tap = net.Make(kind == 'C' ? L"DELAY_TAP_C" : L"DELAY_TAP");
            if (kind != 'C') {
                net.SetInt(tap, L"ACCURACY", kind == 'S' ? 1 : 0);
                net.Base(tap, L"TIME", 0.5f);
                net.Base(tap, L"FEED_BACK", 0.0f);
            }
            net.Append(d, tap);
        }
        const NeighbourGuard guard(net);
        ASSERT_EQ(net.Prepare(), 0);
        std::vector<float> in(2 * 64, 1.0f);
        std::fill(in.begin() + 64, in.end(), 7.0f);
        const std::vector<float> out = net.Run(64, 1, in);
        guard.ExpectUntouched(out, std::vector<float>(in.begin() + 64, in.end()));
    }
}

TEST(Delay, RendersWithoutAllocatingAndPreparesAgain)
{
    // Five linear taps: four of them read as a group, where steps are
    // grouped (the default).
    DelayRig rig(50.0f);
    rig.ConstTap(10.0f, 20.0f);
    for (int k = 0; k < 5; ++k)
        rig.Tap(TapKind::kLinear, 7.3f + 9.0f * static_cast<float>(k),
                -30.0f + 10.0f * static_cast<float>(k));
    rig.Tap(TapKind::kSinc, 49.9f, 10.0f);
    rig.Prepare();
    const int planes = static_cast<int>(rig.taps.size()) + 1;
    const std::vector<float> input = Noise(4096);
    const CountedRender run = RenderCountingAllocations(rig.net, input, planes, 4096, 1);
    EXPECT_EQ(run.allocations, 0u);
    // After StopDSP the same network prepares again and starts silent.
    const std::vector<float>& first = run.output;
    ASSERT_EQ(rig.net.Api().StopDSP(), 0);
    ASSERT_EQ(rig.net.Prepare(), 0);
    std::vector<float> again(static_cast<std::size_t>(planes) * 4096);
    rig.net.Api().DoSample(input.data(), again.data(), 4096);
    EXPECT_EQ(first, again);
}

} // namespace
