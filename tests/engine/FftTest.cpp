// The engine's single-precision FFT against FFTW in double precision, the
// twiddle table, and the figures of unit impulses.

#include "engine/core/SinglePrecisionSine.h"
#include "engine/dsp_objects/FftKernels.h"
#include "engine/dsp_objects/FftLanePasses.h"
#include "engine/simd/ProcessorFeatures.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

using DSP_OBJECTS::FftForward;
using DSP_OBJECTS::FftInverse;
using DSP_OBJECTS::FftInverseFromLaneOrder;
using DSP_OBJECTS::FftInverseOfProduct;
using DSP_OBJECTS::FftInverseOfProductOverlapAdd;
using DSP_OBJECTS::FftMakeTwiddles;
using DSP_OBJECTS::FftToLaneOrder;
using DSP_OBJECTS::FftTwiddleFloats;
using DSP_OBJECTS::FftWorkAreaInts;

constexpr double kPi = 3.141592653589793;
// Rounding unit of single precision.
constexpr double kEpsilon = 1.0 / (1 << 24);

// Tables and work area for N points, as the engine's callers allocate them.
struct Transform {
    explicit Transform(int points)
        : points(points), twiddles(static_cast<std::size_t>(FftTwiddleFloats(points))),
          workArea(static_cast<std::size_t>(FftWorkAreaInts(points)), 0)
    {
        FftMakeTwiddles(2 * points, workArea.data(), twiddles.data());
    }
    void Forward(std::vector<float>& a)
    {
        FftForward(2 * points, a.data(), workArea.data(), twiddles.data());
    }
    void Inverse(std::vector<float>& a)
    {
        FftInverse(2 * points, a.data(), workArea.data(), twiddles.data());
    }

    int points;
    std::vector<float> twiddles;
    std::vector<int> workArea;
};

std::vector<float> RandomPoints(int points, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> a(2 * static_cast<std::size_t>(points));
    for (float& x : a)
        x = value(rng);
    return a;
}

// The sums in double precision by FFTW; sign -1 for the forward transform.
std::vector<std::complex<double>> Reference(const std::vector<float>& a, int sign)
{
    const int points = static_cast<int>(a.size() / 2);
    std::vector<std::complex<double>> in(static_cast<std::size_t>(points));
    std::vector<std::complex<double>> out(in.size());
    for (std::size_t j = 0; j < in.size(); ++j)
        in[j] = {a[2 * j], a[2 * j + 1]};
    fftw_plan plan = fftw_plan_dft_1d(points, reinterpret_cast<fftw_complex*>(in.data()),
                                      reinterpret_cast<fftw_complex*>(out.data()),
                                      sign < 0 ? FFTW_FORWARD : FFTW_BACKWARD, FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    return out;
}

double Norm(const std::vector<float>& a)
{
    double s = 0.0;
    for (const float x : a)
        s += static_cast<double>(x) * x;
    return std::sqrt(s);
}

double MaxDifference(const std::vector<float>& a, const std::vector<std::complex<double>>& ref)
{
    double worst = 0.0;
    for (std::size_t k = 0; k < ref.size(); ++k)
        worst = std::max(worst, std::abs(std::complex<double>(a[2 * k], a[2 * k + 1]) - ref[k]));
    return worst;
}

// The error of a single-precision FFT grows with the number of passes: each
// of the log2 N stages adds about one rounding unit relative to the data's
// 2-norm, so no output point strays further than some units of
// 2^-24 x log2 N x |x|. Random data reach about one such unit at every size
// from 2 to 8192 points; the bound allows two.
double ErrorBound(int points, double inputNorm)
{
    return 2.0 * kEpsilon * std::log2(static_cast<double>(points)) * inputNorm;
}

int Log2(int powerOfTwo)
{
    int bits = 0;
    while ((1 << bits) < powerOfTwo)
        ++bits;
    return bits;
}

// The low `bits` bits of `value` in reverse order.
int ReverseBits(int value, int bits)
{
    int reversed = 0;
    for (int b = 0; b < bits; ++b)
        reversed |= ((value >> b) & 1) << (bits - 1 - b);
    return reversed;
}

TEST(FftKernels, TwiddleTableHoldsAQuarterCircleInBitReversedOrder)
{
    for (const int points : {128, 1024, 8192}) {
        SCOPED_TRACE(points);
        const Transform t(points);
        EXPECT_EQ(t.workArea[0], points / 2);
        EXPECT_EQ(t.workArea[1], 1);
        const int entries = points / 4;
        const int bits = Log2(entries);
        for (int g = 0; g < entries; ++g) {
            const int reversed = ReverseBits(g, bits);
            const double angle = 2.0 * kPi * reversed / points;
            // The angle is a float product, then cos and sin are rounded to
            // float: a few units of 2^-24 at most.
            EXPECT_NEAR(t.twiddles[2 * static_cast<std::size_t>(g)], std::cos(angle), 4 * kEpsilon);
            EXPECT_NEAR(t.twiddles[2 * static_cast<std::size_t>(g) + 1], std::sin(angle),
                        4 * kEpsilon);
        }
    }
}

TEST(FftKernels, UnitImpulsesGiveTheirExactSpectra)
{
    const int points = 256;
    Transform t(points);
    std::vector<float> a(2 * points, 0.0f);
    a[0] = 1.0f;
    t.Forward(a);
    for (int k = 0; k < points; ++k) {
        EXPECT_EQ(a[2 * k], 1.0f) << k;
        EXPECT_EQ(a[2 * k + 1], 0.0f) << k;
    }

    std::fill(a.begin(), a.end(), 0.0f);
    a[2] = 1.0f;
    t.Forward(a);
    EXPECT_NEAR(a[2], std::cos(2 * kPi / points), 1e-7);
    EXPECT_NEAR(a[3], -std::sin(2 * kPi / points), 1e-7);
    // Each point passes log2 N = 8 rotations by table values.
    for (int k = 0; k < points; ++k) {
        EXPECT_NEAR(a[2 * k], std::cos(2 * kPi * k / points), 8 * 2 * kEpsilon) << k;
        EXPECT_NEAR(a[2 * k + 1], -std::sin(2 * kPi * k / points), 8 * 2 * kEpsilon) << k;
    }
    t.Inverse(a);
    for (int k = 0; k < points; ++k) {
        EXPECT_NEAR(a[2 * k], k == 1 ? points : 0.0, 1e-4) << k;
        EXPECT_NEAR(a[2 * k + 1], 0.0, 1e-4) << k;
    }
}

TEST(FftKernels, BothDirectionsMatchFftwAtEverySize)
{
    for (int points = 2; points <= 8192; points *= 2) {
        SCOPED_TRACE(points);
        Transform t(points);
        const std::vector<float> data = RandomPoints(points, static_cast<unsigned>(points));
        const double bound = ErrorBound(points, Norm(data));

        std::vector<float> forward = data;
        t.Forward(forward);
        EXPECT_LE(MaxDifference(forward, Reference(data, -1)), bound);

        std::vector<float> inverse = data;
        t.Inverse(inverse);
        EXPECT_LE(MaxDifference(inverse, Reference(data, +1)), bound);

        // Forward then inverse: the data times N; the first transform's
        // error passes through the second, which scales norms by sqrt(N).
        t.Inverse(forward);
        double worst = 0.0;
        for (std::size_t j = 0; j < data.size(); ++j)
            worst = std::max(worst, std::abs(forward[j] - static_cast<double>(points) * data[j]));
        EXPECT_LE(worst, 2.0 * std::sqrt(static_cast<double>(points)) * bound);
    }
}

TEST(FftKernels, WorkAreaContentBetweenCallsDoesNotMatter)
{
    const int points = 2048;
    Transform t(points);
    const std::vector<float> data = RandomPoints(points, 7);
    std::vector<float> first = data;
    t.Forward(first);
    // A second work area filled with junk beyond its first two ints, beside
    // the same twiddle table, as the convolver's threads use theirs.
    std::vector<int> other(t.workArea.size(), -12345);
    other[0] = t.workArea[0];
    other[1] = t.workArea[1];
    std::vector<float> second = data;
    FftForward(2 * points, second.data(), other.data(), t.twiddles.data());
    std::vector<float> third = data;
    t.Forward(third);
    for (std::size_t j = 0; j < data.size(); ++j) {
        EXPECT_EQ(first[j], second[j]) << j;
        EXPECT_EQ(first[j], third[j]) << j;
    }
}

// Lane order is what the convolver and the FFT filter multiply in: point j
// of the natural order goes to the float its reversed index b names, within
// chunks of 32 points read as eight groups of four and transposed.
TEST(FftKernels, LaneOrderPlacesEveryPointWhereTheFirstPassReadsIt)
{
    for (const int points : {32, 64, 128, 256}) {
        SCOPED_TRACE(points);
        Transform t(points);
        std::vector<float> a(2 * static_cast<std::size_t>(points));
        for (int j = 0; j < points; ++j) {
            a[2 * static_cast<std::size_t>(j)] = static_cast<float>(j);
            a[2 * static_cast<std::size_t>(j) + 1] = -static_cast<float>(j) - 0.5f;
        }
        FftToLaneOrder(2 * points, a.data(), t.workArea.data());
        const int bits = Log2(points);
        for (int j = 0; j < points; ++j) {
            const int b = ReverseBits(j, bits);
            const int group = (b % 32) / 4;
            const std::size_t re = static_cast<std::size_t>(64 * (b / 32) + 16 * (b % 4) + group);
            EXPECT_EQ(a[re], static_cast<float>(j)) << j;
            EXPECT_EQ(a[re + 8], -static_cast<float>(j) - 0.5f) << j;
        }
    }
}

// The inverse of a spectrum in lane order gives the bits of the inverse of
// the spectrum in natural order, at every size from 32 points.
TEST(FftKernels, InverseFromLaneOrderGivesEveryBitOfTheInverse)
{
    for (int points = 32; points <= 8192; points *= 2) {
        SCOPED_TRACE(points);
        Transform t(points);
        const std::vector<float> data = RandomPoints(points, static_cast<unsigned>(points) + 1);
        std::vector<float> natural = data;
        t.Inverse(natural);
        std::vector<float> lanes = data;
        FftToLaneOrder(2 * points, lanes.data(), t.workArea.data());
        FftInverseFromLaneOrder(2 * points, lanes.data(), t.twiddles.data());
        ASSERT_EQ(std::memcmp(natural.data(), lanes.data(), data.size() * sizeof(float)), 0);
    }
}

// The inverse of a product of two spectra in lane order gives the bits of
// the product formed point by point in natural order and transformed back.
TEST(FftKernels, InverseOfProductGivesEveryBitOfTheProductTransformed)
{
    for (int points = 32; points <= 8192; points *= 2) {
        SCOPED_TRACE(points);
        Transform t(points);
        std::vector<float> x = RandomPoints(points, static_cast<unsigned>(points) + 2);
        std::vector<float> h = RandomPoints(points, static_cast<unsigned>(points) + 3);
        std::vector<float> expected(x.size());
        for (std::size_t j = 0; j < x.size(); j += 2) {
            expected[j] = x[j] * h[j] + -(x[j + 1] * h[j + 1]);
            expected[j + 1] = x[j + 1] * h[j] + x[j] * h[j + 1];
        }
        t.Inverse(expected);
        FftToLaneOrder(2 * points, x.data(), t.workArea.data());
        FftToLaneOrder(2 * points, h.data(), t.workArea.data());
        std::vector<float> y(x.size());
        FftInverseOfProduct(2 * points, y.data(), x.data(), h.data(), t.twiddles.data());
        ASSERT_EQ(std::memcmp(expected.data(), y.data(), y.size() * sizeof(float)), 0);
    }
}

// The convolver's overlap-add: the transform of the product in blocks of
// eight points, the first half plus the old overlap into blocks spread
// `stride` floats apart, the second half as the new overlap, every bit as
// the transform in natural order and the sums gave them; the floats
// between the spread blocks stay as they were.
TEST(FftKernels, OverlapAddGivesEveryBitOfTheTransformAndTheSums)
{
    constexpr std::ptrdiff_t kStride = 48;
    for (int points = 32; points <= 8192; points *= 2) {
        SCOPED_TRACE(points);
        Transform t(points);
        const int n = 2 * points;
        std::vector<float> x = RandomPoints(points, static_cast<unsigned>(points) + 6);
        std::vector<float> h = RandomPoints(points, static_cast<unsigned>(points) + 7);
        FftToLaneOrder(n, x.data(), t.workArea.data());
        FftToLaneOrder(n, h.data(), t.workArea.data());
        std::vector<float> y(x.size());
        FftInverseOfProduct(n, y.data(), x.data(), h.data(), t.twiddles.data());

        const std::vector<float> oldOverlap = RandomPoints(points / 2, 8);
        std::vector<float> overlap = oldOverlap;
        const std::size_t blocks = static_cast<std::size_t>(points) / 16;
        std::vector<float> sums(blocks * kStride, 7.0f);
        std::vector<float> work(x.size());
        FftInverseOfProductOverlapAdd(n, x.data(), h.data(), t.twiddles.data(), work.data(),
                                      overlap.data(), sums.data(), kStride);

        std::vector<float> expectedSums(sums.size(), 7.0f);
        std::vector<float> expectedOverlap(overlap.size());
        for (std::size_t b = 0; b < blocks; ++b) {
            for (std::size_t i = 0; i < 8; ++i) {
                const std::size_t low = 2 * (8 * b + i);
                const std::size_t high = low + static_cast<std::size_t>(points);
                expectedSums[b * kStride + i] = y[low] + oldOverlap[16 * b + i];
                expectedSums[b * kStride + 8 + i] = y[low + 1] + oldOverlap[16 * b + 8 + i];
                expectedOverlap[16 * b + i] = y[high];
                expectedOverlap[16 * b + 8 + i] = y[high + 1];
            }
        }
        EXPECT_EQ(std::memcmp(sums.data(), expectedSums.data(), sums.size() * sizeof(float)), 0);
        EXPECT_EQ(
            std::memcmp(overlap.data(), expectedOverlap.data(), overlap.size() * sizeof(float)), 0);
    }
}

// The eight-lane passes in their SSE2 form give the bits of their AVX2
// form, which the tests above hold to the one-butterfly kernels, from every
// entry and at every size that runs them. Each entry is fed arbitrary data:
// the bits depend only on the floats the passes read.
TEST(FftKernels, Sse2FormGivesTheBitsOfTheAvx2Form)
{
    if (!simd::kHasAvx2)
        GTEST_SKIP() << "no AVX2 here: the tests above run the SSE2 form";
    for (int points = 32; points <= 8192; points *= 2) {
        SCOPED_TRACE(points);
        const Transform t(points);
        const int n = 2 * points;
        const std::vector<float> x = RandomPoints(points, static_cast<unsigned>(points) + 4);
        const std::vector<float> h = RandomPoints(points, static_cast<unsigned>(points) + 5);
        const auto results = [&](const DSP_OBJECTS::FftLaneKernels& form) {
            std::vector<std::vector<float>> out(7, x);
            form.inverseOfProduct(n, out[0].data(), x.data(), h.data(), t.twiddles.data());
            form.inverseFromLaneOrder(n, out[1].data(), t.twiddles.data());
            form.passes(n, out[2].data(), t.twiddles.data());
            form.conjugatePasses(n, out[3].data(), t.twiddles.data());
            form.toLaneOrder(n, out[4].data());
            // Sums in the first half of out[5], the overlap from h's first
            // half in out[6].
            std::copy(h.begin(), h.begin() + points, out[6].begin());
            std::vector<float> work(x.size());
            form.inverseOfProductOverlapAdd(n, x.data(), h.data(), t.twiddles.data(), work.data(),
                                            out[6].data(), out[5].data(), 16);
            return out;
        };
        const std::vector<std::vector<float>> narrow = results(DSP_OBJECTS::kFftSse2Kernels);
        const std::vector<std::vector<float>> wide = results(DSP_OBJECTS::kFftAvx2Kernels);
        for (std::size_t k = 0; k < narrow.size(); ++k)
            EXPECT_EQ(std::memcmp(narrow[k].data(), wide[k].data(), x.size() * sizeof(float)), 0)
                << "entry " << k;
    }
}

// Hash of the output bits of one transform of pseudo-random points in
// [-1, 1) (a linear congruential sequence seeded with 12345 + N), as the
// kernels computed them one butterfly at a time before the passes ran four
// butterflies side by side: the four-lane passes keep every bit.
std::uint64_t TransformHash(int points, bool inverse)
{
    Transform t(points);
    std::vector<float> a(2 * static_cast<std::size_t>(points));
    std::uint32_t s = 12345u + static_cast<std::uint32_t>(points);
    for (float& v : a) {
        s = s * 1664525u + 1013904223u;
        v = static_cast<float>(static_cast<int>(s >> 8)) / 8388608.0f - 1.0f;
    }
    if (inverse)
        t.Inverse(a);
    else
        t.Forward(a);
    std::uint64_t h = 1469598103934665603ull;
    for (const float f : a) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        for (int k = 0; k < 4; ++k) {
            h ^= (bits >> (8 * k)) & 0xffu;
            h *= 1099511628211ull;
        }
    }
    return h;
}

TEST(FftKernels, EveryBitAsTheScalarKernelsGaveIt)
{
    struct Row {
        int points;
        bool inverse;
        std::uint64_t hash;
    };
    const Row rows[] = {
        {2, false, 0xa6c123667692d94eull},    {2, true, 0xa6c123667692d94eull},
        {4, false, 0x4f1aca26886d91e1ull},    {4, true, 0x1b0ff39805ad379dull},
        {8, false, 0x60fbeea840ff452dull},    {8, true, 0x05dbfc0d9c52e275ull},
        {16, false, 0x0e6e2961da79f95full},   {16, true, 0x6f6ff65fdae35503ull},
        {32, false, 0x966b25bfcd885a0eull},   {32, true, 0x81be9afff0ccaecfull},
        {64, false, 0x5df6806d6290cbadull},   {64, true, 0xf17c076da5d0f0d6ull},
        {128, false, 0xed249810933fc559ull},  {128, true, 0xdb1cc716d3556989ull},
        {256, false, 0xae9b943bd2f61cfbull},  {256, true, 0x91397993e3239370ull},
        {512, false, 0xcfa66b3781233f72ull},  {512, true, 0x07b4283041a0a274ull},
        {1024, false, 0x4d81e574c1608a60ull}, {1024, true, 0x1c4559c6d9008924ull},
        {2048, false, 0xfec6f2e22209b196ull}, {2048, true, 0x8ca66cf243c4ec69ull},
        {4096, false, 0xf90e97fc7dba3c37ull}, {4096, true, 0xc9ac06e5d71bab53ull},
        {8192, false, 0x78a03158c1db6e70ull}, {8192, true, 0x8feb411945ca4aa6ull},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.points << (row.inverse ? " inverse" : " forward"));
        EXPECT_EQ(TransformHash(row.points, row.inverse), row.hash);
    }
}

} // namespace
