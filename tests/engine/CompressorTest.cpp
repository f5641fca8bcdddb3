// The compressor driven through the exports: its figures, the static curve
// and the smoothing against their closed forms, the three bodies against
// each other, look-ahead, linking, bad input samples and the refusals of
// preparation.

#include "support/CountedRender.h"
#include "support/NeighbourGuard.h"
#include "support/Network.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct Settings {
    float thresholdDb = 0.0f;
    float ratio = 1.0f;
    int type = 0;
    int link = 0;
    float attackMs = 0.0f;
    float releaseMs = 0.0f;
    float lookaheadMs = 0.0f;
};

using Planes = std::vector<std::vector<float>>;

// A COMPRESSOR whose channel i reads input plane i; the outputs go to
// planes 0 to n - 1 and the gains to planes n to 2n - 1.
class CompressorRig {
public:
    CompressorRig(int channels, const Settings& s, int rate = 48000) : net(SharedEngine(), rate)
    {
        std::vector<int> receives;
        for (int i = 0; i < channels; ++i)
            receives.push_back(net.Make(L"AUDIO_RECEIVE"));
        comp = net.Make(L"COMPRESSOR");
        net.Set(comp, L"THRESHOLD", s.thresholdDb);
        net.Set(comp, L"RATIO", s.ratio);
        net.SetInt(comp, L"TYPE", s.type);
        net.SetInt(comp, L"LINK", s.link);
        net.Set(comp, L"ATTACK", s.attackMs);
        net.Set(comp, L"RELEASE", s.releaseMs);
        net.Set(comp, L"LOOKAHEAD", s.lookaheadMs);
        for (int i = 0; i < channels; ++i) {
            elements.push_back(net.Make(L"COMP_ELEMENT"));
            net.Append(comp, elements.back());
            net.Patch(receives[static_cast<std::size_t>(i)], L"RECEIVE", elements.back(), L"INPUT");
        }
    }

    void Prepare()
    {
        for (const wchar_t* prop : {L"OUTPUT", L"GAIN"})
            for (const int element : elements)
                net.Patch(element, prop, net.Make(L"AUDIO_SEND"), L"SEND");
        ASSERT_EQ(net.Prepare(), 0);
    }

    // Outputs of every channel, then gains of every channel.
    Planes Render(const Planes& inputs)
    {
        const std::size_t frames = inputs[0].size();
        std::vector<float> in;
        for (const auto& plane : inputs)
            in.insert(in.end(), plane.begin(), plane.end());
        const int planes = 2 * static_cast<int>(elements.size());
        const std::vector<float> out = net.Run(static_cast<int>(frames), planes, in);
        Planes result;
        for (int k = 0; k < planes; ++k)
            result.emplace_back(out.begin() + static_cast<std::ptrdiff_t>(k * frames),
                                out.begin() + static_cast<std::ptrdiff_t>((k + 1) * frames));
        return result;
    }

    Network net;
    int comp = -1;
    std::vector<int> elements;
};

// Renders one block through a fresh compressor.
Planes Compress(const Settings& s, const Planes& inputs, int rate = 48000)
{
    CompressorRig rig(static_cast<int>(inputs.size()), s, rate);
    rig.Prepare();
    return rig.Render(inputs);
}

// Deterministic noise in [-amplitude, amplitude), its own for every seed.
std::vector<float> Noise(std::size_t frames, std::uint32_t seed, float amplitude = 1.0f)
{
    std::vector<float> x(frames);
    std::uint32_t state = seed * 2654435761u + 1u;
    for (float& v : x) {
        state = state * 1664525u + 1013904223u;
        v = amplitude * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
    }
    return x;
}

// Noise whose loudness swells and falls, so that both smoothing
// coefficients and every detector state are exercised.
std::vector<float> Swelling(std::size_t frames, std::uint32_t seed)
{
    std::vector<float> x = Noise(frames, seed);
    for (std::size_t n = 0; n < frames; ++n)
        x[n] *= static_cast<float>(
            0.05 + 0.95 * std::fabs(std::sin(static_cast<double>(n) * 0.004 + seed)));
    return x;
}

double ThresholdLin(float thresholdDb)
{
    return static_cast<float>(std::pow(10.0, static_cast<double>(thresholdDb) / 20.0));
}

std::wstring Text(int id)
{
    const wchar_t* base = id == 111 ? L"入力属性がパッチングされていません"
                          : id == 113 ? L"このオブジェクトに対しては追加できません"
                                      : L"子オブジェクトが登録されていません";
    return std::wstring(base) + (id == 113 ? L"()" : L"(COMPRESSOR)");
}

TEST(Compressor, ReachesTheTargetGainInTheFirstSample)
{
    // Threshold -20 dB (0.1) and ratio 4 on a constant 1.0 with attack and
    // release 0: (0.1 + 0.9 / 4) / 1.0 = 0.325 from the first sample on.
    Settings s;
    s.thresholdDb = -20.0f;
    s.ratio = 4.0f;
    const Planes out = Compress(s, {std::vector<float>(8, 1.0f)});
    for (std::size_t n = 0; n < 8; ++n) {
        EXPECT_FLOAT_EQ(out[0][n], 0.325f);
        EXPECT_FLOAT_EQ(out[1][n], 0.325f);
    }
}

TEST(Compressor, DefaultsPassTheSignalUnchanged)
{
    const std::vector<float> x = Noise(500, 1);
    const Planes out = Compress(Settings{}, {x});
    EXPECT_EQ(out[0], x);
    EXPECT_EQ(out[1], std::vector<float>(500, 1.0f));
}

TEST(Compressor, StaticCurveFollowsItsClosedForm)
{
    // A constant level L above the threshold T leaves as T + (L - T) / R,
    // any level at or below it unchanged; the sign stays. Tolerance: a few
    // single-precision roundings of values near 1 (relative 1e-6).
    struct Case {
        float thresholdDb;
        float ratio;
        float input;
    } const cases[] = {
        {-20.0f, 4.0f, 1.0f}, {-20.0f, 4.0f, -0.5f},   {-6.0f, 2.0f, 0.9f},
        {-6.0f, 2.0f, 0.4f},  {-40.0f, 1000.0f, 0.7f}, {-90.0f, 10.0f, 0.001f},
        {-12.0f, 0.5f, 0.6f}, {-12.0f, 0.001f, 0.3f},  {0.0f, 3.0f, 2.0f},
        {-3.0f, 8.0f, -4.0f}, {-30.0f, 1.5f, 0.01f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.thresholdDb << " dB, ratio " << c.ratio << ", input " << c.input);
        Settings s;
        s.thresholdDb = c.thresholdDb;
        s.ratio = c.ratio;
        const Planes out = Compress(s, {std::vector<float>(4, c.input)});
        const double t = ThresholdLin(c.thresholdDb);
        const double level = std::fabs(static_cast<double>(c.input));
        const double expected = level > t ? std::copysign(t + (level - t) / c.ratio,
                                                          static_cast<double>(c.input))
                                          : c.input;
        EXPECT_NEAR(out[0][3], expected, 1e-6 * std::fabs(expected));
        if (c.ratio < 1.0f && level > t) {
            EXPECT_GT(out[1][3], 1.0f);
        }
    }
}

TEST(Compressor, LevelExactlyAtTheThresholdIsNotCompressed)
{
    Settings s;
    s.thresholdDb = -20.0f;
    s.ratio = 10.0f;
    const float atThreshold = static_cast<float>(ThresholdLin(-20.0f));
    const Planes out = Compress(s,
                                {{atThreshold, -atThreshold, std::nextafter(atThreshold, 1.0f)}});
    EXPECT_EQ(out[0][0], atThreshold);
    EXPECT_EQ(out[0][1], -atThreshold);
    EXPECT_EQ(out[1][0], 1.0f);
    EXPECT_LT(out[1][2], 1.0f);
}

TEST(Compressor, MeanDetectorMeasuresTheRmsOfItsWindow)
{
    // At 48000 Hz the window is 96 samples, one period of a 500 Hz sine, so
    // the running mean of the squares is A^2 / 2 whatever the phase and the
    // gain follows the static curve at the level A / sqrt(2). Tolerance:
    // the running sum's rounding (relative 2e-5 over 4000 samples).
    Settings s;
    s.thresholdDb = -20.0f;
    s.ratio = 4.0f;
    s.type = 1;
    const double amplitude = 0.8;
    std::vector<float> x(4000);
    for (std::size_t n = 0; n < x.size(); ++n)
        x[n] = static_cast<float>(amplitude * std::sin(2.0 * kPi * static_cast<double>(n) / 96.0));
    const Planes out = Compress(s, {x});
    const double t = ThresholdLin(-20.0f);
    const double rms = amplitude / std::sqrt(2.0);
    const double gain = (t + (rms - t) / 4.0) / rms;
    for (std::size_t n = 95; n < x.size(); ++n)
        ASSERT_NEAR(out[1][n], gain, 2e-5 * gain) << "sample " << n;
    // Before the window is full the mean is smaller.
    EXPECT_GT(out[1][40], out[1][95]);
}

TEST(Compressor, MeanWindowOfOneSampleBelow1000Hz)
{
    // At 800 Hz the window is one sample, and the mean detector acts as the
    // peak detector. The inputs are multiples of 1/16, so every square and
    // every difference of squares is exact and the two agree bit for bit.
    std::vector<float> x(300);
    for (std::size_t n = 0; n < x.size(); ++n)
        x[n] = static_cast<float>(static_cast<int>((n * 7) % 33) - 16) / 16.0f;
    Settings s;
    s.thresholdDb = -10.0f;
    s.ratio = 3.0f;
    s.attackMs = 5.0f;
    s.releaseMs = 20.0f;
    const Planes peak = Compress(s, {x}, 800);
    s.type = 1;
    const Planes mean = Compress(s, {x}, 800);
    EXPECT_EQ(peak, mean);
}

TEST(Compressor, LookAheadDelaysTheOutputAndNotTheGain)
{
    struct Case {
        float lookaheadMs;
        std::size_t delaySamples;
    } const cases[] = {{1.0f, 48}, {0.001f, 1}, {0.0104f, 1}, {0.03125f, 2}, {100.0f, 4800}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lookaheadMs);
        Settings s;
        s.thresholdDb = -20.0f;
        s.ratio = 4.0f;
        s.lookaheadMs = c.lookaheadMs;
        const std::vector<float> x = Swelling(c.delaySamples + 500, 3);
        const Planes out = Compress(s, {x});
        // The gain is that of the undelayed input, applied to the delayed
        // sample in the same sample.
        Settings direct = s;
        direct.lookaheadMs = 0.0f;
        const Planes undelayed = Compress(direct, {x});
        EXPECT_EQ(out[1], undelayed[1]);
        for (std::size_t n = 0; n < x.size(); ++n) {
            const float delayed = n >= c.delaySamples ? x[n - c.delaySamples] : 0.0f;
            ASSERT_EQ(out[0][n], delayed * out[1][n]) << "sample " << n;
        }
    }
}

TEST(Compressor, AttackAndReleaseFollowTwoEqualOnePoleStages)
{
    // Both stages use one coefficient k = 1 - 0.01^(0.5 / (fs t)), chosen
    // by whether the target falls (attack) or rises (release) against the
    // first stage. A step of the target from a to b then gives, after m
    // samples, b + (a - b)(r^m + m k r^m) with r = 1 - k. Tolerance: near
    // its target a stage stops moving once its step (b - s) k falls below
    // half a unit in the last place, 2^-25 near 1, so each stage can stall
    // up to 2^-25 / k short of b; twice that, plus 1e-6 for the rounding
    // on the way.
    Settings s;
    s.thresholdDb = -20.0f;
    s.ratio = 4.0f;
    s.attackMs = 1.0f;
    s.releaseMs = 10.0f;
    std::vector<float> x(6000, 1.0f);
    std::fill(x.begin() + 2000, x.end(), 0.05f);
    const Planes out = Compress(s, {x});
    const double target = 0.1f + 0.9 * 0.25;
    struct Phase {
        std::size_t start;
        std::size_t end;
        double from;
        double to;
        double timeMs;
    } const phases[] = {{0, 2000, 1.0, target, 1.0}, {2000, 6000, 0.0, 1.0, 10.0}};
    for (const Phase& p : phases) {
        const double k =
            1.0 - std::pow(static_cast<double>(0.01f), (0.5 / 48000.0) / (p.timeMs / 1000.0));
        const double r = 1.0 - k;
        // The release starts from where the attack ended.
        const double from = p.start == 0 ? p.from : out[1][p.start - 1];
        for (std::size_t n = p.start; n < p.end; ++n) {
            const double m = static_cast<double>(n - p.start + 1);
            const double expected = p.to
                                    + (from - p.to) * (std::pow(r, m) + m * k * std::pow(r, m));
            ASSERT_NEAR(out[1][n], expected, 2.0 * std::ldexp(1.0, -25) / k + 1e-6)
                << "sample " << n;
        }
    }
    // One stage alone closes 90 % of a step within the time, so two stages
    // together are a little slower: past half-way, short of 90 %.
    const double closed = (1.0 - out[1][47]) / (1.0 - target);
    EXPECT_GT(closed, 0.5);
    EXPECT_LT(closed, 0.9);
}

// Channel counts that select each body, with whole and partial groups of
// four channels.
class CompressorBodies : public testing::TestWithParam<int> { };

TEST_P(CompressorBodies, EveryChannelMatchesAOneChannelCompressor)
{
    // Unlinked channels are independent: channel i of any body gives the
    // same bits as the one-channel body on the same input.
    const int channels = GetParam();
    Settings configs[4];
    configs[0].thresholdDb = -15.0f;
    configs[0].ratio = 5.0f;
    configs[1] = configs[0];
    configs[1].type = 1;
    configs[1].attackMs = 2.0f;
    configs[1].releaseMs = 30.0f;
    configs[2] = configs[1];
    configs[2].type = 0;
    configs[2].lookaheadMs = 0.5f;
    configs[3] = configs[1];
    configs[3].lookaheadMs = 2.0f;
    configs[3].ratio = 0.5f;
    for (const Settings& s : configs) {
        SCOPED_TRACE(testing::Message() << "type " << s.type << " lookahead " << s.lookaheadMs);
        Planes inputs;
        for (int i = 0; i < channels; ++i)
            inputs.push_back(Swelling(3000, static_cast<std::uint32_t>(i + 10)));
        const Planes many = Compress(s, inputs);
        for (int i = 0; i < channels; ++i) {
            SCOPED_TRACE(testing::Message() << "channel " << i);
            const Planes one = Compress(s, {inputs[static_cast<std::size_t>(i)]});
            EXPECT_EQ(many[static_cast<std::size_t>(i)], one[0]);
            EXPECT_EQ(many[static_cast<std::size_t>(channels + i)], one[1]);
        }
    }
}

TEST_P(CompressorBodies, LinkedGainIsSetByTheLoudestChannel)
{
    // With the peak detector the linked gain is the gain of one channel fed
    // with the loudest sample of every instant; every GAIN reads it, and
    // every OUTPUT is its input times it.
    const int channels = GetParam();
    Settings s;
    s.thresholdDb = -10.0f;
    s.ratio = 6.0f;
    s.link = 1;
    s.attackMs = 1.0f;
    s.releaseMs = 15.0f;
    Planes inputs;
    for (int i = 0; i < channels; ++i)
        inputs.push_back(Swelling(2000, static_cast<std::uint32_t>(i + 20)));
    std::vector<float> loudest(2000, 0.0f);
    for (std::size_t n = 0; n < loudest.size(); ++n)
        for (const auto& x : inputs)
            if (std::fabs(x[n]) > std::fabs(loudest[n]))
                loudest[n] = x[n];
    const Planes linked = Compress(s, inputs);
    const Planes one = Compress(s, {loudest});
    for (int i = 0; i < channels; ++i) {
        SCOPED_TRACE(testing::Message() << "channel " << i);
        const auto& gain = linked[static_cast<std::size_t>(channels + i)];
        EXPECT_EQ(gain, one[1]);
        for (std::size_t n = 0; n < gain.size(); ++n)
            ASSERT_EQ(linked[static_cast<std::size_t>(i)][n],
                      inputs[static_cast<std::size_t>(i)][n] * gain[n]);
    }
}

TEST_P(CompressorBodies, LinkedBodiesAgreeWithTheMeanDetectorAndLookAhead)
{
    // Silent channels never set a linked gain, so the first two channels of
    // any linked body give the bits of the two-channel body.
    const int channels = GetParam();
    Settings s;
    s.thresholdDb = -18.0f;
    s.ratio = 3.0f;
    s.type = 1;
    s.link = 1;
    s.attackMs = 0.5f;
    s.releaseMs = 5.0f;
    s.lookaheadMs = 1.5f;
    const Planes pair = {Swelling(3000, 31), Swelling(3000, 32)};
    Planes inputs = pair;
    inputs.resize(static_cast<std::size_t>(channels), std::vector<float>(3000, 0.0f));
    const Planes two = Compress(s, pair);
    const Planes many = Compress(s, inputs);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(many[i], two[i]);
        EXPECT_EQ(many[static_cast<std::size_t>(channels) + i], two[2 + i]);
    }
}

INSTANTIATE_TEST_SUITE_P(ChannelCounts, CompressorBodies, testing::Values(2, 3, 4, 5, 8, 9));

TEST(Compressor, OneElementIsTheSameLinkedOrNot)
{
    Settings s;
    s.thresholdDb = -12.0f;
    s.ratio = 4.0f;
    s.attackMs = 3.0f;
    s.releaseMs = 40.0f;
    const std::vector<float> x = Swelling(2000, 5);
    const Planes separate = Compress(s, {x});
    s.link = 1;
    EXPECT_EQ(Compress(s, {x}), separate);
}

TEST(Compressor, ObjectsAfterAParentOf5Or9ChildrenKeepTheirCells)
{
    // The four-channel stores stop at the last channel: the receive made
    // right after the compressor takes the slot after its last GAIN (or,
    // linked, the shared GAIN follows the last OUTPUT directly), and a send
    // that reads the receive's cell before the receive's step runs still
    // finds what the receive stored in the sample before.
    for (const int channels : {5, 9}) {
        for (const int link : {0, 1}) {
            SCOPED_TRACE(testing::Message() << channels << " channels, link " << link);
            Network net;
            std::vector<int> receives;
            for (int i = 0; i < channels; ++i)
                receives.push_back(net.Make(L"AUDIO_RECEIVE"));
            const int comp = net.Make(L"COMPRESSOR");
            net.Set(comp, L"THRESHOLD", -20.0f);
            net.Set(comp, L"RATIO", 4.0f);
            net.SetInt(comp, L"LINK", link);
            net.Set(comp, L"LOOKAHEAD", 0.1f);
            std::vector<int> elements;
            for (int i = 0; i < channels; ++i) {
                elements.push_back(net.Make(L"COMP_ELEMENT"));
                net.Append(comp, elements.back());
                net.Patch(receives[static_cast<std::size_t>(i)], L"RECEIVE", elements.back(),
                          L"INPUT");
            }
            const NeighbourGuard guard(net);
            const int lastGain = net.Make(L"AUDIO_SEND");
            net.Patch(elements.back(), L"GAIN", lastGain, L"SEND");
            ASSERT_EQ(net.Prepare(), 0);
            constexpr int kFrames = 64;
            std::vector<float> in(static_cast<std::size_t>((channels + 1) * kFrames), 1.0f);
            std::fill(in.end() - kFrames, in.end(), 7.0f);
            const std::vector<float> out = net.Run(kFrames, 2, in);
            guard.ExpectUntouched(std::vector<float>(out.begin(), out.begin() + kFrames),
                                  std::vector<float>(in.end() - kFrames, in.end()));
            for (std::size_t n = 1; n < kFrames; ++n)
                ASSERT_FLOAT_EQ(out[kFrames + n], 0.325f) << "sample " << n;
        }
    }
}

TEST(Compressor, BadInputSamplesLeaveNoTrace)
{
    // A NaN or infinite sample leaves as it came, and afterwards the gain
    // returns to what it would have been: at once with the peak detector
    // (attack and release 0 replace the whole state), once the sample has
    // left the window with the mean detector. Its running sum is rebuilt
    // from the window then, so it agrees with the undisturbed sum to its
    // rounding (relative 1e-5). The target gain of an infinite level is the
    // limit of the curve, 1 / RATIO.
    for (const int channels : {1, 2, 5}) {
        for (const int type : {0, 1}) {
            for (const float bad : {kNaN, kInf, -kInf, 3e38f}) {
                SCOPED_TRACE(testing::Message()
                             << channels << " channels, type " << type << ", bad " << bad);
                Settings s;
                s.thresholdDb = -20.0f;
                s.ratio = 4.0f;
                s.type = type;
                const std::vector<float> clean = Swelling(600, 7);
                Planes inputs(static_cast<std::size_t>(channels), clean);
                const Planes reference = Compress(s, inputs);
                inputs[0][100] = bad;
                const Planes out = Compress(s, inputs);
                const auto& gain = out[static_cast<std::size_t>(channels)];
                const auto& referenceGain = reference[static_cast<std::size_t>(channels)];
                if (std::isnan(bad)) {
                    EXPECT_TRUE(std::isnan(out[0][100]));
                }
                const std::size_t settled = type == 0 ? 101 : 100 + 96;
                for (std::size_t n = 0; n < clean.size(); ++n) {
                    ASSERT_TRUE(std::isfinite(gain[n])) << "sample " << n;
                    if (n < 100 || n >= settled) {
                        ASSERT_NEAR(gain[n], referenceGain[n], 1e-5 * referenceGain[n])
                            << "sample " << n;
                    }
                }
                // The other channels are untouched.
                for (int i = 1; i < channels; ++i)
                    EXPECT_EQ(out[static_cast<std::size_t>(i)],
                              reference[static_cast<std::size_t>(i)]);
                if (type == 0 && std::isinf(bad)) {
                    EXPECT_EQ(gain[100], 0.25f);
                }
            }
        }
    }
}

TEST(Compressor, PreparationRefusals)
{
    {
        SCOPED_TRACE("no elements");
        Network net;
        net.Make(L"COMPRESSOR");
        EXPECT_EQ(net.Prepare(), -1);
        EXPECT_EQ(net.LastErrorText(), Text(120));
    }
    {
        SCOPED_TRACE("input not patched, then mended");
        Network net;
        const int comp = net.Make(L"COMPRESSOR");
        net.Set(comp, L"LOOKAHEAD", 10.0f);
        net.SetInt(comp, L"TYPE", 1);
        const int a = net.Make(L"COMP_ELEMENT");
        const int b = net.Make(L"COMP_ELEMENT");
        net.Append(comp, a);
        net.Append(comp, b);
        net.Base(a, L"INPUT", 1.0f);
        EXPECT_EQ(net.Prepare(), -1);
        EXPECT_EQ(net.LastErrorText(), Text(111));
        net.Base(b, L"INPUT", 0.5f);
        const int send = net.Make(L"AUDIO_SEND");
        net.Patch(b, L"OUTPUT", send, L"SEND");
        ASSERT_EQ(net.Prepare(), 0);
        // 10 ms of look-ahead: silent for 480 samples, then the input.
        const std::vector<float> out = net.Run(482, 1);
        EXPECT_EQ(out[479], 0.0f);
        EXPECT_EQ(out[480], 0.5f);
    }
    {
        SCOPED_TRACE("child of another class");
        Network net;
        const int comp = net.Make(L"COMPRESSOR");
        const int tap = net.Make(L"DELAY_TAP");
        EXPECT_EQ(net.Api().AppendObject2Object(comp, tap), -1);
        EXPECT_EQ(net.LastErrorText(), Text(113));
    }
}

TEST(Compressor, RendersWithoutAllocatingAndPreparesAgain)
{
    for (const int channels : {1, 2, 6}) {
        SCOPED_TRACE(channels);
        Settings s;
        s.thresholdDb = -20.0f;
        s.ratio = 4.0f;
        s.type = 1;
        s.attackMs = 1.0f;
        s.releaseMs = 10.0f;
        s.lookaheadMs = 5.0f;
        CompressorRig rig(channels, s);
        rig.Prepare();
        std::vector<float> in;
        for (int i = 0; i < channels; ++i) {
            const std::vector<float> x = Swelling(2048, static_cast<std::uint32_t>(i));
            in.insert(in.end(), x.begin(), x.end());
        }
        const CountedRender first = RenderCountingAllocations(rig.net, in, 2 * channels, 2048, 1);
        EXPECT_EQ(first.allocations, 0u);
        ASSERT_EQ(rig.net.Api().StopDSP(), 0);
        ASSERT_EQ(rig.net.Prepare(), 0);
        std::vector<float> again(first.output.size());
        rig.net.Api().DoSample(in.data(), again.data(), 2048);
        EXPECT_EQ(first.output, again);
    }
}

} // namespace
