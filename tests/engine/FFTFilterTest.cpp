// The FFT filter through the exports: its refusals, its latency and first
// outputs, the bin gains of its kernels against their closed form, the
// pairing of two kernels in one transform and the overlap-add of blocks.

#include "support/BitHash.h"
#include "support/CountedRender.h"
#include "support/Network.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kRate = 48000;

struct Curve {
    std::vector<float> freqsHz;
    std::vector<float> gainsDb;
};

const Curve kFlat{{1000.0f}, {0.0f}};

// AUDIO_RECEIVE -> FFT_FILTER -> one AUDIO_SEND per element.
class FilterNetwork {
public:
    FilterNetwork(int fftSize, const std::vector<Curve>& curves) : net(SharedEngine(), kRate)
    {
        const int rx = net.Make(L"AUDIO_RECEIVE");
        const int filter = net.Make(L"FFT_FILTER");
        net.SetInt(filter, L"FFT_SIZE", fftSize);
        std::vector<int> elements;
        for (const Curve& c : curves) {
            const int e = net.Make(L"FFT_ELEMENT");
            net.SetBulk(e, L"FREQ", c.freqsHz);
            net.SetBulk(e, L"GAIN", c.gainsDb);
            net.Append(filter, e);
            elements.push_back(e);
        }
        net.Patch(rx, L"RECEIVE", filter, L"INPUT");
        for (const int e : elements)
            net.Patch(e, L"OUTPUT", net.Make(L"AUDIO_SEND"), L"SEND");
        outputs = static_cast<int>(curves.size());
        EXPECT_EQ(net.Prepare(), 0) << net.LastErrorText();
    }

    // Output plane `o` of the whole input, rendered in one call.
    std::vector<std::vector<float>> Render(const std::vector<float>& input)
    {
        const int frames = static_cast<int>(input.size());
        const std::vector<float> out = net.Run(frames, outputs, input);
        std::vector<std::vector<float>> planes;
        for (int o = 0; o < outputs; ++o)
            planes.emplace_back(out.begin() + o * frames, out.begin() + (o + 1) * frames);
        return planes;
    }

    Network net;
    int outputs = 0;
};

std::vector<float> Impulse(int frames, int at = 0)
{
    std::vector<float> x(static_cast<std::size_t>(frames), 0.0f);
    x[static_cast<std::size_t>(at)] = 1.0f;
    return x;
}

std::vector<float> Noise(int frames, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> x(static_cast<std::size_t>(frames));
    for (float& v : x)
        v = value(rng);
    return x;
}

// Level of bin k of a kernel of length M designed from `curve`: the
// interpolation on a logarithmic frequency axis, in double precision.
double CurveGain(const Curve& curve, int k, int M)
{
    const double f = static_cast<double>(k) * kRate / M;
    const std::size_t n = curve.freqsHz.size();
    std::size_t j = 0;
    while (j < n && f > curve.freqsHz[j])
        ++j;
    double db;
    if (j == 0)
        db = curve.gainsDb[0];
    else if (j == n)
        db = curve.gainsDb[n - 1];
    else
        db = curve.gainsDb[j - 1]
             + std::log(f / curve.freqsHz[j - 1])
                   / std::log(static_cast<double>(curve.freqsHz[j]) / curve.freqsHz[j - 1])
                   * (curve.gainsDb[j] - curve.gainsDb[j - 1]);
    return std::pow(10.0, db / 20.0);
}

TEST(FFTFilter, FlatCurveDelaysByThreeHalfBlocksAndIsSilentForTheFirstBlock)
{
    struct Case {
        int fftSize;
        int latency;
        double residue; // largest kernel value off the centre
    };
    // The off-centre kernel values are the rounding of the kernel design,
    // whose cosine arguments k x phi are rounded to float: the larger the
    // kernel, the larger the angles and their rounding.
    constexpr Case kCases[] = {{0, 96, 2e-6},   {1, 192, 4e-6},  {2, 384, 1e-5}, {3, 768, 2e-5},
                               {4, 1536, 4e-5}, {5, 3072, 1e-4}, {6, 6144, 2e-4}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.fftSize);
        const int block = 64 << c.fftSize;
        EXPECT_EQ(c.latency, 3 * block / 2);
        {
            // Input at every sample of the first block: still nothing
            // comes out.
            FilterNetwork f(c.fftSize, {kFlat});
            const std::vector<float> out = f.Render(Noise(block, 3))[0];
            for (int t = 0; t < block; ++t)
                ASSERT_EQ(out[static_cast<std::size_t>(t)], 0.0f) << t;
        }
        FilterNetwork g(c.fftSize, {kFlat});
        const std::vector<float> y = g.Render(Impulse(3 * block))[0];
        EXPECT_NEAR(y[static_cast<std::size_t>(c.latency)], 1.0, 1e-6);
        double worst = 0.0;
        for (int t = 0; t < 3 * block; ++t)
            if (t != c.latency)
                worst = std::max(worst,
                                 std::abs(static_cast<double>(y[static_cast<std::size_t>(t)])));
        EXPECT_LE(worst, c.residue);
    }
}

TEST(FFTFilter, ALevelScalesTheDelayedInput)
{
    FilterNetwork f(0, {Curve{{1000.0f}, {-6.0f}}});
    const std::vector<float> y = f.Render(Impulse(256))[0];
    EXPECT_NEAR(y[96], std::pow(10.0, -6.0 / 20.0), 1e-6);
}

TEST(FFTFilter, BinGainsFollowTheCurveThroughTheHannWindow)
{
    // At 48 kHz with a kernel of 128 samples the bins lie 375 Hz apart:
    // 3000 Hz is bin 8, so that bin takes the point's level exactly; bins
    // below 750 Hz take the first level and bins above 15000 Hz the last.
    const Curve curve{{750.0f, 3000.0f, 9000.0f, 15000.0f}, {-6.0f, 0.0f, -30.0f, -12.0f}};
    const int fftSize = 1;
    const int M = 128;
    FilterNetwork f(fftSize, {curve});
    const std::vector<float> y = f.Render(Impulse(2 * M))[0];
    // An impulse at the first sample of a block comes out as the kernel
    // itself during the next block.
    std::vector<double> kernel(y.begin() + M, y.begin() + 2 * M);
    // The periodic Hann window is 0 at index 0, up to the transforms'
    // rounding.
    EXPECT_NEAR(kernel[0], 0.0, 1e-12);

    // The kernel's DFT, centred at M/2, is (-1)^k times the bin levels
    // smoothed by the Hann window: g_k / 2 + (g_(k-1) + g_(k+1)) / 4.
    double worstReal = 0.0;
    double worstImag = 0.0;
    for (int k = 0; k <= M / 2; ++k) {
        std::complex<double> s = 0.0;
        for (int n = 0; n < M; ++n)
            s += kernel[static_cast<std::size_t>(n)] * std::polar(1.0, -2.0 * kPi * k * n / M);
        const auto gain = [&](int b) {
            return CurveGain(curve, b < 0 ? -b : (b > M / 2 ? M - b : b), M);
        };
        const double expected = 0.5 * gain(k) + 0.25 * (gain(k - 1) + gain(k + 1));
        const double sign = k % 2 == 0 ? 1.0 : -1.0;
        worstReal = std::max(worstReal, std::abs(sign * s.real() - expected));
        worstImag = std::max(worstImag, std::abs(s.imag()));
    }
    // The design rounds each cosine argument k x phi to float; here they
    // reach 800 rad, where a float's unit is 6e-5 rad, which leaves errors
    // of some 3e-6 in the bin gains. The bound allows three times that.
    EXPECT_LE(worstReal, 1e-5);
    EXPECT_LE(worstImag, 1e-5);
    EXPECT_NEAR(CurveGain(curve, 8, M), 1.0, 1e-12);
}

TEST(FFTFilter, PairedKernelsDoNotLeakIntoEachOther)
{
    // Elements 0 and 1 share the real and imaginary parts of one transform;
    // element 2 has a transform to itself. Each must match a filter that
    // holds its curve alone.
    const std::vector<Curve> curves = {
        {{200.0f, 2000.0f}, {0.0f, -60.0f}},
        {{500.0f, 8000.0f}, {-60.0f, 0.0f}},
        {{1000.0f}, {-12.0f}},
    };
    const int fftSize = 2;
    const std::vector<float> input = Noise(4000, 11);
    FilterNetwork together(fftSize, curves);
    const std::vector<std::vector<float>> joint = together.Render(input);
    for (std::size_t i = 0; i < curves.size(); ++i) {
        SCOPED_TRACE(i);
        FilterNetwork alone(fftSize, {curves[i]});
        const std::vector<float> single = alone.Render(input)[0];
        double worst = 0.0;
        for (std::size_t t = 0; t < input.size(); ++t)
            worst = std::max(worst, std::abs(static_cast<double>(joint[i][t]) - single[t]));
        // Only the rounding of the shared transforms differs (some 2.5e-7).
        EXPECT_LE(worst, 1e-6);
    }
}

TEST(FFTFilter, BlocksOverlapAddToTheLinearConvolution)
{
    const Curve curve{{100.0f, 1000.0f, 4000.0f}, {-20.0f, 0.0f, -40.0f}};
    const int fftSize = 0;
    const int M = 64;
    FilterNetwork probe(fftSize, {curve});
    const std::vector<float> y0 = probe.Render(Impulse(2 * M))[0];
    const std::vector<double> kernel(y0.begin() + M, y0.begin() + 2 * M);

    // Impulses at every position of a block, and noise, through the same
    // filter: the output is the input convolved with the kernel, one block
    // late. The noise runs over 40 blocks, so both result sections serve
    // many times as current and as tail.
    std::vector<float> input = Noise(40 * M, 5);
    FilterNetwork f(fftSize, {curve});
    const std::vector<float> y = f.Render(input)[0];
    double worst = 0.0;
    for (std::size_t t = M; t < input.size(); ++t) {
        double expected = 0.0;
        for (std::size_t n = 0; n < kernel.size() && n + M <= t; ++n)
            expected += kernel[n] * input[t - M - n];
        worst = std::max(worst, std::abs(expected - y[t]));
    }
    // Float transforms of blocks of 64 values below 1 (some 5e-8).
    EXPECT_LE(worst, 5e-7);
}

// Hashes of every output bit of three filters (one pair and a lone half)
// as the filter computed them before its spectra were kept in the order the
// inverse transforms read them.
TEST(FFTFilter, EveryOutputBitAsTheTransformsInNaturalOrderGaveIt)
{
    struct Case {
        int fftSize;
        std::uint64_t hash;
    };
    const Case kCases[] = {
        {0, 0x00db854e1ef3aff1ull}, {3, 0xcb57b0838c5e8456ull}, {6, 0x51c936d7e9c516c3ull}};
    const Curve band{{100.0f, 1000.0f, 4000.0f}, {-20.0f, 0.0f, -40.0f}};
    const Curve high{{2000.0f, 8000.0f}, {-60.0f, -3.0f}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.fftSize);
        FilterNetwork f(c.fftSize, {band, high, kFlat});
        BitHash hash;
        for (const std::vector<float>& plane : f.Render(Noise(20000, 25)))
            hash.Add(plane);
        EXPECT_EQ(hash.Value(), c.hash) << std::hex << hash.Value();
    }
}

TEST(FFTFilter, RendersWithoutAllocating)
{
    FilterNetwork f(3, {kFlat, Curve{{300.0f}, {-3.0f}}, Curve{{3000.0f}, {-9.0f}}});
    const std::vector<float> in(4096, 0.5f);
    EXPECT_EQ(RenderCountingAllocations(f.net, in, 3, 4096, 4).allocations, 0u);
}

// Refusals at preparation, each with the class key as context.
class FFTFilterRefusal : public testing::Test {
protected:
    // A filter with FFT_SIZE 0 and its input patched; elements are added
    // by the test.
    int Filter(bool withSize = true)
    {
        const int filter = net.Make(L"FFT_FILTER");
        if (withSize)
            net.SetInt(filter, L"FFT_SIZE", 0);
        net.Base(filter, L"INPUT", 0.0f);
        return filter;
    }
    int Element(int filter, const Curve& curve)
    {
        const int e = net.Make(L"FFT_ELEMENT");
        if (!curve.freqsHz.empty())
            net.SetBulk(e, L"FREQ", curve.freqsHz);
        if (!curve.gainsDb.empty())
            net.SetBulk(e, L"GAIN", curve.gainsDb);
        net.Append(filter, e);
        return e;
    }
    void ExpectPrepareFails(const std::wstring& text)
    {
        EXPECT_EQ(net.Prepare(), -1);
        EXPECT_EQ(net.LastErrorText(), text + L"(FFT_FILTER)");
    }

    Network net;
};

const std::wstring kNotSet = L"初期値が設定されていません";
const std::wstring kNoChildren = L"子オブジェクトが登録されていません";
const std::wstring kBadSize = L"無効なサイズです";
const std::wstring kMismatch = L"バルク値のサイズが一致しません";
const std::wstring kNotSorted = L"属性値はソートされている必要があります";
const std::wstring kOutOfRange = L"属性値は有効範囲に収まっていません";

TEST_F(FFTFilterRefusal, SizeAndElementsMustBeThere)
{
    const int filter = Filter(false);
    Element(filter, kFlat);
    ExpectPrepareFails(kNotSet);
    net.SetInt(filter, L"FFT_SIZE", 0);
    EXPECT_EQ(net.Prepare(), 0);
}

TEST_F(FFTFilterRefusal, AFilterWithoutElements)
{
    Filter();
    ExpectPrepareFails(kNoChildren);
}

TEST_F(FFTFilterRefusal, OnlyElementsAreTaken)
{
    const int filter = Filter();
    const int other = net.Make(L"CONVOLVER_ELEMENT");
    EXPECT_EQ(net.Api().AppendObject2Object(filter, other), -1);
    EXPECT_EQ(net.LastErrorText(), L"このオブジェクトに対しては追加できません()");
}

TEST_F(FFTFilterRefusal, AnInputWithoutPatchOrBase)
{
    const int filter = net.Make(L"FFT_FILTER");
    net.SetInt(filter, L"FFT_SIZE", 0);
    Element(filter, kFlat);
    ExpectPrepareFails(L"入力属性がパッチングされていません");
}

TEST(FFTFilterCurves, EachCheckInItsOrder)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> hundredFreqs;
    std::vector<float> hundredGains(100, -1.0f);
    for (int j = 0; j < 100; ++j)
        hundredFreqs.push_back(20.0f + 100.0f * static_cast<float>(j));
    std::vector<float> hundredOneFreqs = hundredFreqs;
    hundredOneFreqs.push_back(19999.0f);
    std::vector<float> hundredOneGains(101, -1.0f);
    struct Case {
        const char* what;
        Curve curve;
        const std::wstring* error; // null: accepted
    };
    const Case kCases[] = {
        {"frequency missing", {{}, {0.0f}}, &kNotSet},
        {"level missing", {{1000.0f}, {}}, &kNotSet},
        {"counts differ", {{100.0f, 200.0f}, {0.0f}}, &kMismatch},
        {"counts differ before too many", {hundredOneFreqs, hundredGains}, &kMismatch},
        {"101 points", {hundredOneFreqs, hundredOneGains}, &kBadSize},
        {"100 points", {hundredFreqs, hundredGains}, nullptr},
        {"equal neighbours", {{100.0f, 100.0f}, {0.0f, 0.0f}}, &kNotSorted},
        {"descending", {{200.0f, 100.0f}, {0.0f, 0.0f}}, &kNotSorted},
        {"order before range", {{1000.0f, 10.0f}, {0.0f, 0.0f}}, &kNotSorted},
        {"range limits", {{20.0f, 20000.0f}, {0.0f, -90.0f}}, nullptr},
        {"just below 20 Hz", {{std::nextafter(20.0f, 0.0f)}, {0.0f}}, &kOutOfRange},
        {"just above 20000 Hz", {{std::nextafter(20000.0f, 1e9f)}, {0.0f}}, &kOutOfRange},
        {"just above 0 dB", {{1000.0f}, {std::nextafter(0.0f, 1.0f)}}, &kOutOfRange},
        {"just below -90 dB", {{1000.0f}, {std::nextafter(-90.0f, -1e9f)}}, &kOutOfRange},
        // A point that is not a number would make every output NaN.
        {"frequency not a number", {{nan}, {0.0f}}, &kOutOfRange},
        {"level not a number", {{1000.0f}, {nan}}, &kOutOfRange},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Network net;
        const int filter = net.Make(L"FFT_FILTER");
        net.SetInt(filter, L"FFT_SIZE", 0);
        net.Base(filter, L"INPUT", 0.0f);
        // A good element first: the checks run over every element.
        for (const Curve& curve : {kFlat, c.curve}) {
            const int e = net.Make(L"FFT_ELEMENT");
            if (!curve.freqsHz.empty())
                net.SetBulk(e, L"FREQ", curve.freqsHz);
            if (!curve.gainsDb.empty())
                net.SetBulk(e, L"GAIN", curve.gainsDb);
            net.Append(filter, e);
        }
        if (c.error == nullptr) {
            EXPECT_EQ(net.Prepare(), 0) << net.LastErrorText();
        } else {
            EXPECT_EQ(net.Prepare(), -1);
            EXPECT_EQ(net.LastErrorText(), *c.error + L"(FFT_FILTER)");
        }
    }
}

} // namespace
