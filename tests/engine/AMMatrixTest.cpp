// The AM matrix: every modulator acts on every carrier by its mode, and the
// three bodies chosen at preparation give the same outputs. Inputs come
// from audio input planes, one receive per signal.

#include "support/Network.h"
#include "support/RampProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

// Builds small networks of AM_MATRIX objects, renders a few samples and compares the outputs with
// plain float arithmetic done in the test. MakeReceives comes first because its receives supply
// the signals that MakeMatrix patches into carriers and modulators, then Prepare must succeed
// before Run. Signals are planar: receive i reads input plane i, and the sends fill the output
// planes in the order they were made, so the order of the Make calls fixes every index used later.
// Term and SameFloat serve as the reference where special values are involved. The last test
// covers networks that Prepare or an append must turn down.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The term a modulator of `mode` adds for carrier value u and its value v.
float Term(int mode, float u, float v)
{
    // MODE 0 multiplies, 1 takes the larger, 2 the smaller, 3 the larger magnitude and 4 the
    // smaller magnitude. For u = -0.8 and v = 0.5 that gives -0.4, 0.5, -0.8, -0.8 and 0.5.
    switch (mode) {
    case 0:
        return u * v;
    case 1:
        // A comparison with NaN is false, so without this check a NaN in v would be returned by
        // the line below. Here the other operand wins, and the result is NaN only when both are.
        if (std::isnan(u) || std::isnan(v))
            return std::isnan(u) ? v : u;
        return u > v ? u : v;
    case 2:
        if (std::isnan(u) || std::isnan(v))
            return std::isnan(u) ? v : u;
        return u < v ? u : v;
    case 3:
        // There is no NaN check on purpose of the table: a false comparison yields v, so a NaN
        // carrier gives the modulator's value and a NaN modulator gives NaN.
        return std::fabs(u) > std::fabs(v) ? u : v;
    default:
        return std::fabs(u) < std::fabs(v) ? u : v;
    }
}

// Plain equality would fail for two NaNs, which are an expected result here. Zeros of opposite
// sign compare equal, so the sign of a zero is not checked.
bool SameFloat(float a, float b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// A matrix whose carriers read the given receives and whose modulators, one
// per mode, read the given receives; each carrier output goes to a new send.
void MakeMatrix(Network& net, const std::vector<int>& carrierSources,
                const std::vector<int>& modulatorSources, const std::vector<int>& modes)
{
    // Each call makes a matrix of its own, so several calls can share the same receives and render
    // the same signals through different matrices.
    const int matrix = net.Make(L"AM_MATRIX");
    for (const int source : carrierSources) {
        const int carrier = net.Make(L"AM_CARRIER");
        net.Append(matrix, carrier);
        net.Patch(source, L"RECEIVE", carrier, L"INPUT");
        // The send is made inside the carrier loop so that output planes follow carrier order. A
        // second call continues with the next plane, which the variant tests rely on when they
        // index by group.
        const int tx = net.Make(L"AUDIO_SEND");
        net.Patch(carrier, L"OUTPUT", tx, L"SEND");
    }
    // Modulators are appended in list order, which is the order their terms are summed in. The
    // modes list must be at least as long as modulatorSources, because modes[j] is read unchecked.
    for (std::size_t j = 0; j < modulatorSources.size(); ++j) {
        const int modulator = net.Make(L"AM_MODULATOR");
        net.SetInt(modulator, L"MODE", modes[j]);
        net.Append(matrix, modulator);
        net.Patch(modulatorSources[j], L"RECEIVE", modulator, L"INPUT");
    }
}

std::vector<int> MakeReceives(Network& net, int count)
{
    std::vector<int> receives;
    for (int i = 0; i < count; ++i)
        receives.push_back(net.Make(L"AUDIO_RECEIVE"));
    return receives;
}

TEST(AMMatrix, ModesCombineCarrierAndModulator)
{
    struct Case {
        float u, v;
        float expected[5];
    };
    const Case cases[] = {
        {-0.8f, 0.5f, {-0.4f, 0.5f, -0.8f, -0.8f, 0.5f}},
        // Ties of magnitude go to the modulator.
        {0.5f, -0.5f, {-0.25f, 0.5f, -0.5f, -0.5f, -0.5f}},
        {2.0f, 2.0f, {4.0f, 2.0f, 2.0f, 2.0f, 2.0f}},
        // Beside a value that is not a number, larger and smaller take the
        // other; the magnitude modes take the modulator unless the carrier
        // wins the comparison.
        {kNaN, 0.5f, {kNaN, 0.5f, 0.5f, 0.5f, 0.5f}},
        {0.5f, kNaN, {kNaN, 0.5f, 0.5f, kNaN, kNaN}},
        {-kInf, 3.0f, {-kInf, 3.0f, -kInf, -kInf, 3.0f}},
    };
    for (int mode = 0; mode < 5; ++mode) {
        SCOPED_TRACE(testing::Message() << "MODE " << mode);
        // MODE is set before preparation, so each mode gets a new network and all cases run
        // through it as successive samples.
        Network net;
        const std::vector<int> rx = MakeReceives(net, 2);
        MakeMatrix(net, {rx[0]}, {rx[1]}, {mode});
        ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
        const int frames = static_cast<int>(std::size(cases));
        // Two planes of six samples each: carrier values at 0 to 5, modulator values at 6 to 11.
        // Case n becomes sample n of both, so its result is out[n].
        std::vector<float> planes(2 * static_cast<std::size_t>(frames));
        for (int n = 0; n < frames; ++n) {
            planes[static_cast<std::size_t>(n)] = cases[n].u;
            planes[static_cast<std::size_t>(frames + n)] = cases[n].v;
        }
        const std::vector<float> out = net.Run(frames, 1, planes);
        for (int n = 0; n < frames; ++n)
            EXPECT_TRUE(SameFloat(out[static_cast<std::size_t>(n)], cases[n].expected[mode]))
                << "u " << cases[n].u << ", v " << cases[n].v << ": "
                << out[static_cast<std::size_t>(n)];
    }
}

// Float addition is not associative, so exact equality pins the order of the sum as well as its
// terms. One matrix has only products and the other mixes MODE 0 and MODE 1.
TEST(AMMatrix, EachOutputSumsTheTermsOfAllModulatorsInOrder)
{
    Network net;
    const std::vector<int> rx = MakeReceives(net, 5);
    MakeMatrix(net, {rx[0], rx[1]}, {rx[2], rx[3], rx[4]}, {0, 0, 0});
    const int mixed = net.Make(L"AM_MATRIX");
    const int carrier = net.Make(L"AM_CARRIER");
    net.Append(mixed, carrier);
    net.Patch(rx[0], L"RECEIVE", carrier, L"INPUT");
    for (const int mode : {0, 1}) {
        const int modulator = net.Make(L"AM_MODULATOR");
        net.SetInt(modulator, L"MODE", mode);
        net.Append(mixed, modulator);
        // The mode doubles as an offset: MODE 0 reads rx[2] and MODE 1 reads rx[3].
        net.Patch(rx[2 + mode], L"RECEIVE", modulator, L"INPUT");
    }
    // This send is made after the two inside MakeMatrix, so the mixed matrix comes out on plane 2.
    const int tx = net.Make(L"AUDIO_SEND");
    net.Patch(carrier, L"OUTPUT", tx, L"SEND");
    ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
    const std::vector<float> in = {0.3f, -1.7f, 0.11f, 0.7f, -0.45f};
    // With one frame every plane is a single sample, so in[i] is the value of receive i and out[i]
    // that of send i.
    const std::vector<float> out = net.Run(1, 3, in);
    for (int i = 0; i < 2; ++i) {
        const float u = in[static_cast<std::size_t>(i)];
        // The parentheses spell out the order: start at 0, then add one rounded product at a time.
        // Carrier 0 gives 0.033 + 0.21 - 0.135, about 0.108.
        EXPECT_EQ(out[static_cast<std::size_t>(i)], ((0.0f + u * in[2]) + u * in[3]) + u * in[4]);
    }
    // Here the product 0.3 * 0.11 = 0.033 comes first and the larger of 0.3 and 0.7 is added to
    // it, about 0.733.
    EXPECT_EQ(out[2], (0.0f + in[0] * in[2]) + std::max(in[0], in[3]));
}

struct VariantCase {
    int carriers;
    int modulators;
};

// Each carrier count renders the same matrix three ways: as one matrix
// (one at a time up to 8 carriers, eight at a time from 9), as single-carrier
// matrices, and as one matrix with an extra MODE 4 modulator fed 0, which
// adds 0 to every output but selects the body for mixed modes.
TEST(AMMatrix, ProductVariantsAgree)
{
    // The counts sit on both sides of the change from 8 to 9 carriers and leave remainders after
    // whole groups of eight: 9 = 8 + 1, 12 = 8 + 4, 17 = 16 + 1, 33 = 32 + 1.
    const VariantCase cases[] = {{1, 1}, {5, 3}, {8, 2}, {9, 1}, {12, 3}, {17, 4}, {33, 2}};
    // The fixed seed repeats the same values on every run with the same standard library, so a
    // failing carrier and sample can be found again.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    constexpr int kFrames = 16;
    for (const VariantCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.carriers << " carriers, " << c.modulators << " modulators");
        Network net;
        // The extra signal is the zero plane for the added modulator. It is the last receive,
        // which is why rx.back() picks it below.
        const int signals = c.carriers + c.modulators + 1;
        const std::vector<int> rx = MakeReceives(net, signals);
        const std::vector<int> carrierRx(rx.begin(), rx.begin() + c.carriers);
        const std::vector<int> modRx(rx.begin() + c.carriers,
                                     rx.begin() + c.carriers + c.modulators);
        const std::vector<int> zeros(static_cast<std::size_t>(c.modulators), 0);
        MakeMatrix(net, carrierRx, modRx, zeros);
        // One matrix per carrier, in carrier order, so these outputs form the second group of
        // planes, in the same order as the first.
        for (const int source : carrierRx)
            MakeMatrix(net, {source}, modRx, zeros);
        std::vector<int> modRxPlusZero = modRx;
        modRxPlusZero.push_back(rx.back());
        std::vector<int> modesPlusFour = zeros;
        modesPlusFour.push_back(4);
        MakeMatrix(net, carrierRx, modRxPlusZero, modesPlusFour);
        ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
        std::vector<float> planes(static_cast<std::size_t>(signals * kFrames), 0.0f);
        // The fill stops one plane short, leaving the last one at 0. MODE 4 then finds no
        // magnitude below 0 and returns that 0, so its term changes no sum.
        for (std::size_t i = 0; i < planes.size() - kFrames; ++i)
            planes[i] = value(random);
        // Three groups of k planes come back: the product matrix, the single-carrier matrices,
        // then the mixed one. With 5 carriers these are planes 0 to 4, 5 to 9 and 10 to 14.
        const std::vector<float> out = net.Run(kFrames, 3 * c.carriers, planes);
        const std::size_t k = static_cast<std::size_t>(c.carriers);
        for (std::size_t i = 0; i < k; ++i) {
            for (std::size_t n = 0; n < kFrames; ++n) {
                const float one = out[i * kFrames + n];
                float expected = 0.0f;
                // The reference adds in modulator order from 0, as the matrix must, since the
                // comparison is exact. Modulator j lies k planes after the start of the input.
                for (std::size_t j = 0; j < static_cast<std::size_t>(c.modulators); ++j)
                    expected = expected + planes[i * kFrames + n] * planes[(k + j) * kFrames + n];
                ASSERT_EQ(one, expected) << "carrier " << i << ", sample " << n;
                ASSERT_EQ(out[(k + i) * kFrames + n], one) << "carrier " << i << ", sample " << n;
                ASSERT_EQ(out[(2 * k + i) * kFrames + n], one)
                    << "carrier " << i << ", sample " << n;
            }
        }
    }
}

// Every mode, eight carriers at a time, against single-carrier matrices and
// the mode table, with values that test the comparisons.
TEST(AMMatrix, MixedModeVariantsAgree)
{
    const float specials[] = {kNaN, kInf, -kInf, 0.0f, -0.0f, 0.5f, -0.5f, 1.0f};
    std::mt19937 random(5);
    std::uniform_real_distribution<float> value(-1.5f, 1.5f);
    std::uniform_int_distribution<int> pick(0, 9);
    constexpr int kFrames = 64;
    // All five modes occur, out of numeric order and with 3 and 4 repeated, so a body that grouped
    // modulators by mode would add the terms in another order.
    const std::vector<int> modes = {3, 0, 1, 4, 2, 3, 4};
    // One whole group of eight, then 8 + 3 and 16 + 3 to cover a partial last group.
    for (const int carriers : {8, 11, 19}) {
        SCOPED_TRACE(testing::Message() << carriers << " carriers");
        Network net;
        const int m = static_cast<int>(modes.size());
        const std::vector<int> rx = MakeReceives(net, carriers + m);
        const std::vector<int> carrierRx(rx.begin(), rx.begin() + carriers);
        const std::vector<int> modRx(rx.begin() + carriers, rx.end());
        MakeMatrix(net, carrierRx, modRx, modes);
        for (const int source : carrierRx)
            MakeMatrix(net, {source}, modRx, modes);
        ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
        std::vector<float> planes(static_cast<std::size_t>((carriers + m) * kFrames));
        for (float& v : planes) {
            // Draws 0 to 7 pick a special value and 8 or 9 a random one, so about four values in
            // five are special.
            const int p = pick(random);
            v = p < 8 ? specials[p] : value(random);
        }
        const std::vector<float> out = net.Run(kFrames, 2 * carriers, planes);
        const std::size_t k = static_cast<std::size_t>(carriers);
        for (std::size_t i = 0; i < k; ++i) {
            for (std::size_t n = 0; n < kFrames; ++n) {
                float expected = 0.0f;
                for (std::size_t j = 0; j < modes.size(); ++j)
                    expected = expected
                               + Term(modes[j], planes[i * kFrames + n],
                                      planes[(k + j) * kFrames + n]);
                // Infinity times 0, or infinities of opposite sign in one sum, give NaN, which
                // then stays in the sum. Both renderings are therefore compared through SameFloat
                // and never with plain equality.
                ASSERT_TRUE(SameFloat(out[i * kFrames + n], expected))
                    << "carrier " << i << ", sample " << n;
                ASSERT_TRUE(SameFloat(out[(k + i) * kFrames + n], expected))
                    << "carrier " << i << ", sample " << n;
            }
        }
    }
}

// With 5 or 9 carriers the cells after the last carrier belong to the next
// object, here a ramp probe.
TEST(AMMatrix, NeverWritesPastItsLastCarrier)
{
    for (const int carriers : {5, 9}) {
        for (const int mode : {0, 3}) {
            SCOPED_TRACE(testing::Message() << carriers << " carriers, MODE " << mode);
            Network net;
            const int matrix = net.Make(L"AM_MATRIX");
            for (int i = 0; i < carriers; ++i) {
                const int carrier = net.Make(L"AM_CARRIER");
                net.Append(matrix, carrier);
                // Constant base values 1, 2, 3 and so on replace the receives, so Run needs no
                // input and each carrier has an output of its own to recognise.
                net.Base(carrier, L"INPUT", static_cast<float>(i + 1));
                const int tx = net.Make(L"AUDIO_SEND");
                net.Patch(carrier, L"OUTPUT", tx, L"SEND");
            }
            const int modulator = net.Make(L"AM_MODULATOR");
            net.SetInt(modulator, L"MODE", mode);
            net.Append(matrix, modulator);
            net.Base(modulator, L"INPUT", 0.5f);
            const RampProbe probe(net);
            ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
            const std::vector<float> out = net.Run(6, carriers + 1);
            // The probe's plane follows the carriers' planes. With 5 carriers and 6 frames it
            // starts at 5 * 6 = 30 and runs to the end.
            const std::size_t last = static_cast<std::size_t>(carriers) * 6;
            EXPECT_EQ(
                std::vector<float>(out.begin() + static_cast<std::ptrdiff_t>(last), out.end()),
                RampProbe::Expected(6));
            for (int i = 0; i < carriers; ++i) {
                const float u = static_cast<float>(i + 1);
                // The last of the six samples is checked. In MODE 3 every carrier is at least 1
                // and beats the modulator's 0.5, so it passes unchanged; in MODE 0 carrier 2 gives
                // 3 * 0.5 = 1.5.
                EXPECT_EQ(out[static_cast<std::size_t>(i) * 6 + 5], mode == 0 ? u * 0.5f : u);
            }
        }
    }
}

TEST(AMMatrix, ACarrierFedByItsOwnOutputReadsThePreviousSample)
{
    Network net;
    const int matrix = net.Make(L"AM_MATRIX");
    const int carrier = net.Make(L"AM_CARRIER");
    const int modulator = net.Make(L"AM_MODULATOR");
    net.Append(matrix, carrier);
    net.Append(matrix, modulator);
    net.Patch(carrier, L"OUTPUT", carrier, L"INPUT");
    // The base value is added to the patched signal, so each sample is (1 + previous output) *
    // 0.5. Starting from 0 that gives 0.5, 0.75, 0.875 and 0.9375.
    net.Base(carrier, L"INPUT", 1.0f);
    net.Base(modulator, L"INPUT", 0.5f);
    const int tx = net.Make(L"AUDIO_SEND");
    net.Patch(carrier, L"OUTPUT", tx, L"SEND");
    ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
    EXPECT_EQ(net.Run(4, 1), (std::vector<float>{0.5f, 0.75f, 0.875f, 0.9375f}));
}

TEST(AMMatrix, RefusesMissingChildrenAndForeignClasses)
{
    {
        Network net;
        const int matrix = net.Make(L"AM_MATRIX");
        // A modulator alone is not enough, and the next block shows the same for a carrier alone:
        // the matrix needs at least one of each.
        net.Append(matrix, net.Make(L"AM_MODULATOR"));
        EXPECT_EQ(net.Prepare(), -1);
        EXPECT_EQ(net.LastErrorText(), L"子オブジェクトが登録されていません(AM_MATRIX)");
    }
    {
        Network net;
        const int matrix = net.Make(L"AM_MATRIX");
        const int carrier = net.Make(L"AM_CARRIER");
        net.Append(matrix, carrier);
        net.Base(carrier, L"INPUT", 1.0f);
        EXPECT_EQ(net.Prepare(), -1);
        EXPECT_EQ(net.LastErrorText(), L"子オブジェクトが登録されていません(AM_MATRIX)");
        const int modulator = net.Make(L"AM_MODULATOR");
        // Now both kinds of child exist, so the refusal moves on to the modulator's input, which
        // has neither a patch nor a base value.
        net.Append(matrix, modulator);
        EXPECT_EQ(net.Prepare(), -1);
        EXPECT_EQ(net.LastErrorText(), L"入力属性がパッチングされていません(AM_MATRIX)");
        net.Base(modulator, L"INPUT", 2.0f);
        // A refused preparation leaves the network usable: once the input has a base value the
        // same objects prepare, and they do so again after StopDSP.
        EXPECT_EQ(net.Prepare(), 0) << net.LastErrorText();
        net.Api().StopDSP();
        EXPECT_EQ(net.Prepare(), 0) << net.LastErrorText();
    }
    Network net;
    const int matrix = net.Make(L"AM_MATRIX");
    // A child of a foreign class is refused by the append itself, before any preparation, and the
    // message has empty parentheses instead of a class name.
    EXPECT_EQ(net.Api().AppendObject2Object(matrix, net.Make(L"SWITCH_ELEMENT")), -1);
    EXPECT_EQ(net.LastErrorText(), L"このオブジェクトに対しては追加できません()");
}

} // namespace
