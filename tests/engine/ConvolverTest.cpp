// The convolver through the exports: its pure delay, the convolution
// against a direct one in double precision for one to several hundred
// partitions, the slot of an odd element count, results independent of the
// OpenMP team, and its refusals, down to responses too large to allocate.

#include "support/AllocationCounter.h"
#include "support/BitHash.h"
#include "support/CountedRender.h"
#include "support/NeighbourGuard.h"
#include "support/Network.h"
#include "support/TeamSize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<float> Noise(std::size_t frames, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> x(frames);
    for (float& v : x)
        v = value(rng);
    return x;
}

// A decaying noise response, as a room gives.
std::vector<float> Response(std::size_t length, unsigned seed)
{
    std::vector<float> h = Noise(length, seed);
    for (std::size_t j = 0; j < length; ++j)
        h[j] *= static_cast<float>(
            std::exp(-3.0 * static_cast<double>(j) / static_cast<double>(length)));
    return h;
}

// AUDIO_RECEIVE -> CONVOLVER -> one AUDIO_SEND per element.
class ConvolverNetwork {
public:
    ConvolverNetwork(int fftSize, const std::vector<std::vector<float>>& responses)
    {
        const int rx = net.Make(L"AUDIO_RECEIVE");
        const int conv = net.Make(L"CONVOLVER");
        net.SetInt(conv, L"FFT_SIZE", fftSize);
        std::vector<int> elements;
        for (const std::vector<float>& h : responses) {
            const int e = net.Make(L"CONVOLVER_ELEMENT");
            net.SetBulk(e, L"IR", h);
            net.Append(conv, e);
            elements.push_back(e);
        }
        net.Patch(rx, L"RECEIVE", conv, L"INPUT");
        for (const int e : elements)
            net.Patch(e, L"OUTPUT", net.Make(L"AUDIO_SEND"), L"SEND");
        outputs = static_cast<int>(responses.size());
        EXPECT_EQ(net.Prepare(), 0) << net.LastErrorText();
    }

    // Renders in host-sized blocks of 256 frames; returns the output planes.
    std::vector<std::vector<float>> Render(const std::vector<float>& input)
    {
        constexpr std::size_t kBlock = 256;
        std::vector<std::vector<float>> planes(static_cast<std::size_t>(outputs),
                                               std::vector<float>(input.size()));
        std::vector<float> out(kBlock * static_cast<std::size_t>(outputs));
        for (std::size_t start = 0; start < input.size(); start += kBlock) {
            const std::size_t frames = std::min(kBlock, input.size() - start);
            net.Api().DoSample(input.data() + start, out.data(), static_cast<int>(frames));
            for (std::size_t o = 0; o < planes.size(); ++o)
                std::memcpy(planes[o].data() + start, out.data() + o * frames,
                            frames * sizeof(float));
        }
        return planes;
    }

    Network net;
    int outputs = 0;
};

// y(t) = sum over j of h(j) x(t - delay - j), in double precision.
std::vector<double> DirectConvolution(const std::vector<float>& x, const std::vector<float>& h,
                                      std::size_t delay)
{
    std::vector<double> y(x.size(), 0.0);
    for (std::size_t t = delay; t < x.size(); ++t) {
        const std::size_t reach = std::min(h.size(), t - delay + 1);
        double s = 0.0;
        for (std::size_t j = 0; j < reach; ++j)
            s += static_cast<double>(h[j]) * x[t - delay - j];
        y[t] = s;
    }
    return y;
}

double Norm(const std::vector<float>& h)
{
    double s = 0.0;
    for (const float v : h)
        s += static_cast<double>(v) * v;
    return std::sqrt(s);
}

TEST(Convolver, AOneValueResponseDelaysByOnePartition)
{
    for (int fftSize = 0; fftSize <= 6; ++fftSize) {
        SCOPED_TRACE(fftSize);
        const std::size_t partition = static_cast<std::size_t>(64) << fftSize;
        ConvolverNetwork c(fftSize, {{1.0f}});
        const std::vector<float> x = Noise(3 * partition, 2);
        const std::vector<float> y = c.Render(x)[0];
        for (std::size_t t = 0; t < partition; ++t)
            ASSERT_EQ(y[t], 0.0f) << t;
        double worst = 0.0;
        for (std::size_t t = partition; t < x.size(); ++t)
            worst = std::max(worst, std::abs(static_cast<double>(y[t]) - x[t - partition]));
        // One forward and one inverse transform of values below 1 (at most
        // 5e-7 at size 6).
        EXPECT_LE(worst, 2e-6);
    }
}

TEST(Convolver, MatchesDirectConvolutionFromOneToHundredsOfPartitions)
{
    struct Case {
        const char* what;
        int fftSize;
        std::vector<std::size_t> lengths; // one response per element
        int partitions;                   // of the longest response
    };
    const Case kCases[] = {
        {"one partition", 0, {63}, 1},
        {"exactly one partition of values", 0, {64}, 2},
        {"six partitions, two sub-steps", 1, {5 * 128 + 7}, 6},
        {"three elements of different lengths", 2, {1500, 700, 1}, 6},
        {"two elements", 0, {900, 1000}, 16},
        {"several hundred partitions, a sub-step every sample", 0, {300 * 64 + 5, 40}, 301},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::size_t partition = static_cast<std::size_t>(64) << c.fftSize;
        std::size_t longest = 0;
        std::vector<std::vector<float>> responses;
        for (std::size_t i = 0; i < c.lengths.size(); ++i) {
            responses.push_back(Response(c.lengths[i], static_cast<unsigned>(10 + i)));
            longest = std::max(longest, c.lengths[i]);
        }
        ASSERT_EQ(static_cast<int>(longest / partition + 1), c.partitions);
        // Long enough for the whole response to pass, plus a block.
        const std::vector<float> x = Noise(longest + 3 * partition, 4);
        ConvolverNetwork conv(c.fftSize, responses);
        const std::vector<std::vector<float>> y = conv.Render(x);
        for (std::size_t i = 0; i < responses.size(); ++i) {
            SCOPED_TRACE(i);
            const std::vector<double> expected = DirectConvolution(x, responses[i], partition);
            double worst = 0.0;
            for (std::size_t t = 0; t < x.size(); ++t)
                worst = std::max(worst, std::abs(expected[t] - y[i][t]));
            // Each partition's result carries the rounding of float
            // transforms of depth log2 N: some units of 2^-24 x log2 N x the
            // 2-norms of an input block (P values in [-1, 1]: sqrt(P / 3))
            // and of the partition. The partitions' errors add like the
            // response's 2-norm. The results come within one such unit;
            // the bound allows four.
            const double bound = 4.0 / (1 << 24) * std::log2(2.0 * static_cast<double>(partition))
                                 * std::sqrt(static_cast<double>(partition) / 3.0)
                                 * Norm(responses[i]);
            EXPECT_LE(worst, bound);
        }
    }
}

// Hashes of every output bit of three elements (one pair and a lone half)
// as the convolver computed them before its spectra were kept in the order
// the inverse transforms read them: rearranging the data must keep every
// rounding of the products, the transforms and the sums.
TEST(Convolver, EveryOutputBitAsTheTransformsInNaturalOrderGaveIt)
{
    struct Case {
        int fftSize;
        std::size_t length;
        std::uint64_t hash;
    };
    const Case kCases[] = {
        {0, 3000, 0xba55fe872540b1a4ull},
        {1, 20000, 0x6239dbc0e6ab12abull},
        {3, 5000, 0xcb13de82375506d5ull},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.fftSize);
        ConvolverNetwork conv(c.fftSize, {Response(c.length, 21), Response(c.length / 3, 22),
                                          Response(c.length / 2, 23)});
        BitHash hash;
        for (const std::vector<float>& plane : conv.Render(Noise(6000, 24)))
            hash.Add(plane);
        EXPECT_EQ(hash.Value(), c.hash) << std::hex << hash.Value();
    }
}

TEST(Convolver, AnOddCountTakesOneMoreSlotForTheEmptyHalf)
{
    // Three elements write four cells; a neighbour guard made after the
    // convolver takes the slot after them, and its value must survive the
    // convolver's step of the same sample.
    Network net;
    const int rx = net.Make(L"AUDIO_RECEIVE");
    const int conv = net.Make(L"CONVOLVER");
    net.SetInt(conv, L"FFT_SIZE", 0);
    for (int i = 0; i < 3; ++i) {
        const int e = net.Make(L"CONVOLVER_ELEMENT");
        net.SetBulk(e, L"IR", {1.0f});
        net.Append(conv, e);
    }
    net.Patch(rx, L"RECEIVE", conv, L"INPUT");
    const NeighbourGuard guard(net);
    ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();
    std::vector<float> in(2 * 300);
    for (std::size_t t = 0; t < 300; ++t) {
        in[t] = 0.25f;
        in[300 + t] = static_cast<float>(t + 1);
    }
    const std::vector<float> out = net.Run(300, 1, in);
    guard.ExpectUntouched(out, std::vector<float>(in.begin() + 300, in.end()));
}

TEST(Convolver, ResultsDoNotDependOnTheOpenMPTeam)
{
    // The team size is read at preparation and bounds every team forked
    // while rendering. 188 partitions of 512 samples, four elements in two
    // pairs: every sub-step shares some 3 partitions x 2 pairs x 1024
    // points, enough to fork; the input runs until the whole response is in
    // the history.
    const std::vector<std::vector<float>> responses = {Response(96000, 1), Response(50000, 2),
                                                       Response(96000, 3), Response(10, 4)};
    const std::vector<float> x = Noise(100000, 9);
    std::vector<std::vector<std::vector<float>>> results;
    for (const int threads : {1, 2, 4}) {
        const TeamSize team(threads);
        ConvolverNetwork conv(3, responses);
        results.push_back(conv.Render(x));
    }
    for (std::size_t r = 1; r < results.size(); ++r)
        for (std::size_t i = 0; i < responses.size(); ++i)
            ASSERT_EQ(
                std::memcmp(results[0][i].data(), results[r][i].data(), x.size() * sizeof(float)),
                0)
                << "team " << r << ", element " << i;
}

TEST(Convolver, RendersWithoutAllocating)
{
    ConvolverNetwork conv(0, {Response(20000, 1), Response(300, 2), {1.0f}});
    const std::vector<float> in(256, 0.5f);
    EXPECT_EQ(RenderCountingAllocations(conv.net, in, 3, 256, 100).allocations, 0u);
}

const std::wstring kNotSet = L"初期値が設定されていません(CONVOLVER)";
const std::wstring kInternal = L"内部エラーです(CONVOLVER)";

TEST(ConvolverRefusal, SizeElementsAndResponsesMustBeThere)
{
    Network net;
    const int conv = net.Make(L"CONVOLVER");
    net.Base(conv, L"INPUT", 0.0f);
    EXPECT_EQ(net.Prepare(), -1);
    EXPECT_EQ(net.LastErrorText(), kNotSet);
    net.SetInt(conv, L"FFT_SIZE", 0);
    EXPECT_EQ(net.Prepare(), -1);
    EXPECT_EQ(net.LastErrorText(), L"子オブジェクトが登録されていません(CONVOLVER)");
    const int e = net.Make(L"CONVOLVER_ELEMENT");
    net.Append(conv, e);
    EXPECT_EQ(net.Prepare(), -1);
    EXPECT_EQ(net.LastErrorText(), kNotSet);
    net.SetBulk(e, L"IR", {0.5f});
    EXPECT_EQ(net.Prepare(), 0) << net.LastErrorText();
    net.Api().StopDSP();

    EXPECT_EQ(net.Api().AppendObject2Object(conv, net.Make(L"FFT_ELEMENT")), -1);
    EXPECT_EQ(net.LastErrorText(), L"このオブジェクトに対しては追加できません()");
}

TEST(ConvolverRefusal, AnInputWithoutPatchOrBase)
{
    Network net;
    const int conv = net.Make(L"CONVOLVER");
    net.SetInt(conv, L"FFT_SIZE", 0);
    const int e = net.Make(L"CONVOLVER_ELEMENT");
    net.SetBulk(e, L"IR", {1.0f});
    net.Append(conv, e);
    EXPECT_EQ(net.Prepare(), -1);
    EXPECT_EQ(net.LastErrorText(), L"入力属性がパッチングされていません(CONVOLVER)");
}

TEST(ConvolverRefusal, AResponseTooLargeToAllocateIsRefusedAndTheNetworkPreparesLater)
{
    // 2^20 values at FFT size 0: 16385 partitions. The padded copy (4 MB)
    // fits under the limit, the store does not (about 59 MB): spectra and
    // history of 16385 arrays of 256 floats each, two sum sections and the
    // overlaps of 16385 x 128 floats each, and the work arrays of a team of
    // two.
    Network net;
    const int conv = net.Make(L"CONVOLVER");
    net.SetInt(conv, L"FFT_SIZE", 0);
    net.Base(conv, L"INPUT", 0.0f);
    const int e = net.Make(L"CONVOLVER_ELEMENT");
    net.SetBulk(e, L"IR", Response(std::size_t{1} << 20, 1));
    net.Append(conv, e);
    {
        AllocationLimit limit(std::size_t{32} << 20);
        EXPECT_EQ(net.Prepare(), -1);
        EXPECT_EQ(net.LastErrorText(), kInternal);
        EXPECT_EQ(limit.LargestRefused(), (std::size_t{7} * 16385 * 128 + 2 * 256) * sizeof(float));
    }
    EXPECT_EQ(net.Prepare(), 0) << net.LastErrorText();
}

TEST(ConvolverRefusal, SizesFromLongResponsesAndManyElementsDoNotWrap)
{
    // 256 elements padded to one response of 2^22 + 64 values: a copy of
    // just over 2^32 bytes, which 32-bit arithmetic would wrap to 64 KB.
    // The request the allocator refuses is the whole size.
    Network net;
    const int conv = net.Make(L"CONVOLVER");
    net.SetInt(conv, L"FFT_SIZE", 0);
    net.Base(conv, L"INPUT", 0.0f);
    for (int i = 0; i < 256; ++i) {
        const int e = net.Make(L"CONVOLVER_ELEMENT");
        if (i == 0)
            net.SetBulk(e, L"IR", std::vector<float>(std::size_t{1} << 22, 0.0f));
        else
            net.SetBulk(e, L"IR", {1.0f});
        net.Append(conv, e);
    }
    AllocationLimit limit(std::size_t{1} << 30);
    EXPECT_EQ(net.Prepare(), -1);
    EXPECT_EQ(net.LastErrorText(), kInternal);
    EXPECT_EQ(limit.LargestRefused(), std::size_t{256} * (65536 + 1) * 64 * sizeof(float));
}

} // namespace
