#pragma once
// The FFT kernels' butterflies, and their passes eight butterflies side by
// side over an eight-lane form: two SSE2 registers in FftKernels.cpp, one
// AVX2 register in FftKernels.avx2.cpp (built for AVX2 and entered only
// where the processor has it). A lane computes exactly the operations of
// the one-butterfly-at-a-time kernel, in the same order, so every form
// gives the same bits. Everything here is a template instantiated on its
// file's own types, so neither file's copy can stand in for the other's.
//
// The form's type Form::Lanes (V below) holds 8 floats, with + - * and
// unary - lane by lane; the form provides, lane by lane unless said:
//   Form::Load(p), Form::Store(p, v)     8 floats at p, no alignment needed
//   Form::Splat(p)                       *p in every lane
//   Form::Transpose4(a, b, c, d)         each half (lanes 0-3 and 4-7) of
//                                        the four read as the rows of a
//                                        4 x 4 matrix, transposed
//   Form::Lows(a, b), Form::Highs(a, b)  a's low half then b's, a's high
//                                        half then b's
//   Form::LowHigh(a, b)                  a's low half, b's high half
//   Form::Blend<kMask>(a, b)             b in the lanes whose bit kMask sets
//   Form::StoreInterleaved(p, re, im)    16 floats: re0 im0 re1 im1 ... im7
//   Form::Transpose8(rows)               rows[0..7] as an 8 x 8 matrix,
//                                        transposed
//
// Layouts, in floats, for N >= 32 points after the bit-reversal
// permutation (point p is the one the permutation moved to index p):
// - Lane order, what the first pass reads: chunks of 64 floats (32
//   points, groups 8c to 8c + 7 of the first pass, four points each);
//   within chunk c, point j of group 8c + g has its real part at 16j + g
//   and its imaginary part at 16j + 8 + g, so that every 16 floats hold
//   eight real parts, then their imaginary parts.
// - Blocks, between the later passes: points 8b to 8b + 7 with their real
//   parts at 16b to 16b + 7 and their imaginary parts after them.
// - The turns table, after the twiddle table's N/2 floats: group G of any
//   pass turns by w1, w2 and w3 (PairTurns in FftKernels.cpp), which depend
//   on G alone; for G < N/4 their six parts (w1 real and imaginary, then
//   w2's and w3's) are at 48 (G / 8) + 8 x part + G % 8, eight groups'
//   values per vector. Then 48 floats per chunk c: the turns of the second
//   pass's groups 2c (lanes 0-3) and 2c + 1 (lanes 4-7) as six vectors.

#include <cstddef>

namespace DSP_OBJECTS {

// The entries of one form of the passes, for n >= 64: FftInverseOfProduct,
// FftInverseOfProductOverlapAdd, FftInverseFromLaneOrder, the passes of
// FftInverse and (conjugating) of FftForward after the permutation, and
// the transposition of FftToLaneOrder after it.
struct FftLaneKernels {
    void (*inverseOfProduct)(int n, float* y, const float* x, const float* h,
                             const float* w) noexcept;
    void (*inverseOfProductOverlapAdd)(int n, const float* x, const float* h, const float* w,
                                       float* work, float* overlap, float* sums,
                                       std::ptrdiff_t sumsStride) noexcept;
    void (*inverseFromLaneOrder)(int n, float* a, const float* w) noexcept;
    void (*passes)(int n, float* a, const float* w) noexcept;
    void (*conjugatePasses)(int n, float* a, const float* w) noexcept;
    void (*toLaneOrder)(int n, float* a) noexcept;
};

template <typename T>
struct Point {
    T re;
    T im;
};

// The four points of a radix-4 butterfly at j, j + l, j + 2l, j + 3l.
template <typename T>
struct Quad {
    Point<T> p0, p1, p2, p3;
};

// A radix-4 butterfly whose outputs turn by w1, w2 = w1^2 and w3 = w1^3,
// given lane by lane.
template <typename T>
struct Turns {
    T w1r, w1i, w2r, w2i, w3r, w3i;
};

// The sums and differences every butterfly but the last forward one
// starts from: x0 = p0 + p1, x1 = p0 - p1, x2 = p2 + p3, x3 = p2 - p3.
template <typename T>
struct Sums {
    [[gnu::always_inline]] explicit Sums(const Quad<T>& q) noexcept
        : x0r(q.p0.re + q.p1.re), x0i(q.p0.im + q.p1.im), x1r(q.p0.re - q.p1.re),
          x1i(q.p0.im - q.p1.im), x2r(q.p2.re + q.p3.re), x2i(q.p2.im + q.p3.im),
          x3r(q.p2.re - q.p3.re), x3i(q.p2.im - q.p3.im)
    {
    }
    T x0r, x0i, x1r, x1i, x2r, x2i, x3r, x3i;
};

template <typename T>
[[gnu::always_inline]] inline void Butterfly(Quad<T>& q, const Turns<T>& w) noexcept
{
    const Sums<T> x(q);
    q.p0 = {x.x0r + x.x2r, x.x0i + x.x2i};
    const T x0r = x.x0r - x.x2r;
    const T x0i = x.x0i - x.x2i;
    q.p2 = {w.w2r * x0r - w.w2i * x0i, w.w2r * x0i + w.w2i * x0r};
    T yr = x.x1r - x.x3i;
    T yi = x.x1i + x.x3r;
    q.p1 = {w.w1r * yr - w.w1i * yi, w.w1r * yi + w.w1i * yr};
    yr = x.x1r + x.x3i;
    yi = x.x1i - x.x3r;
    q.p3 = {w.w3r * yr - w.w3i * yi, w.w3r * yi + w.w3i * yr};
}

// The butterfly of a pass's first group, whose twiddles are all 1.
template <typename T>
[[gnu::always_inline]] inline void ButterflyPlain(Quad<T>& q) noexcept
{
    const Sums<T> x(q);
    q.p0 = {x.x0r + x.x2r, x.x0i + x.x2i};
    q.p2 = {x.x0r - x.x2r, x.x0i - x.x2i};
    q.p1 = {x.x1r - x.x3i, x.x1i + x.x3r};
    q.p3 = {x.x1r + x.x3i, x.x1i - x.x3r};
}

// The butterfly of a pass's second group: w1 = e^(i pi/4), w2 = i, w3 =
// e^(3i pi/4), with c = cos(pi/4) from the table.
template <typename T>
[[gnu::always_inline]] inline void ButterflyEighth(Quad<T>& q, T c) noexcept
{
    const Sums<T> x(q);
    q.p0 = {x.x0r + x.x2r, x.x0i + x.x2i};
    q.p2 = {x.x2i - x.x0i, x.x0r - x.x2r};
    T yr = x.x1r - x.x3i;
    T yi = x.x1i + x.x3r;
    q.p1 = {c * (yr - yi), c * (yr + yi)};
    yr = x.x3i + x.x1r;
    yi = x.x3r - x.x1i;
    q.p3 = {c * (yi - yr), c * (yi + yr)};
}

// The last radix-4 butterfly of the forward transform, outputs conjugated.
template <typename T>
[[gnu::always_inline]] inline void ButterflyConjugate(Quad<T>& q) noexcept
{
    const T x0r = q.p0.re + q.p1.re;
    const T x0i = -q.p0.im - q.p1.im;
    const T x1r = q.p0.re - q.p1.re;
    const T x1i = -q.p0.im + q.p1.im;
    const T x2r = q.p2.re + q.p3.re;
    const T x2i = q.p2.im + q.p3.im;
    const T x3r = q.p2.re - q.p3.re;
    const T x3i = q.p2.im - q.p3.im;
    q.p0 = {x0r + x2r, x0i - x2i};
    q.p2 = {x0r - x2r, x0i + x2i};
    q.p1 = {x1r - x3i, x1i - x3r};
    q.p3 = {x1r + x3i, x1i + x3r};
}

// The last radix-2 butterfly, outputs conjugated or not.
template <bool Conjugate, typename T>
[[gnu::always_inline]] inline void ButterflyTwo(Point<T>& p0, Point<T>& p1) noexcept
{
    const T x0r = p0.re - p1.re;
    const T x0i = Conjugate ? -p0.im + p1.im : p0.im - p1.im;
    p0 = Conjugate ? Point<T>{p0.re + p1.re, -p0.im - p1.im}
                   : Point<T>{p0.re + p1.re, p0.im + p1.im};
    p1 = {x0r, x0i};
}

template <typename Form>
struct FftLanePasses {
    using V = typename Form::Lanes;

    static constexpr int kChunkFloats = 64;
    static constexpr int kTurnsFloats = 48;

    // y := the inverse transform of the product of x and h, both in lane
    // order: real xr hr + (-(xi hi)), imaginary xi hr + xr hi.
    static void InverseOfProduct(int n, float* y, const float* x, const float* h,
                                 const float* w) noexcept
    {
        Run<false>(n, y, w, ProductOf(x, h), Interleaved{y});
    }

    // The same transform computed in `work`, its points then taken in
    // blocks: block b of the first half plus block b of `overlap` into
    // sums + b x sumsStride, the second half into `overlap`.
    static void InverseOfProductOverlapAdd(int n, const float* x, const float* h, const float* w,
                                           float* work, float* overlap, float* sums,
                                           std::ptrdiff_t sumsStride) noexcept
    {
        Run<false>(n, work, w, ProductOf(x, h), OverlapAdd{n / 2, overlap, sums, sumsStride});
    }

    static void InverseFromLaneOrder(int n, float* a, const float* w) noexcept
    {
        Run<false>(
            n, a, w, [a](int c) { return LoadLaneChunk(a + kChunkFloats * c); }, Interleaved{a});
    }

    // The passes on data the (conjugating or plain) permutation has left
    // in place, interleaved.
    template <bool Conjugate>
    static void FromBitReversed(int n, float* a, const float* w) noexcept
    {
        Run<Conjugate>(
            n, a, w, [a](int c) { return LoadInterleavedChunk(a + kChunkFloats * c); },
            Interleaved{a});
    }

    // Permuted, interleaved data into lane order.
    static void ToLaneOrder(int n, float* a) noexcept
    {
        for (int c = 0; kChunkFloats * c < n; ++c) {
            float* g = a + kChunkFloats * c;
            const Quad<V> q = LoadInterleavedChunk(g);
            StorePoint(g, q.p0);
            StorePoint(g + 16, q.p1);
            StorePoint(g + 32, q.p2);
            StorePoint(g + 48, q.p3);
        }
    }

    static constexpr FftLaneKernels Kernels() noexcept
    {
        return {&InverseOfProduct,       &InverseOfProductOverlapAdd, &InverseFromLaneOrder,
                &FromBitReversed<false>, &FromBitReversed<true>,      &ToLaneOrder};
    }

private:
    [[gnu::always_inline]] static Point<V> LoadPoint(const float* p) noexcept
    {
        return {Form::Load(p), Form::Load(p + 8)};
    }

    [[gnu::always_inline]] static void StorePoint(float* p, const Point<V>& v) noexcept
    {
        Form::Store(p, v.re);
        Form::Store(p + 8, v.im);
    }

    [[gnu::always_inline]] static Quad<V> LoadLaneChunk(const float* g) noexcept
    {
        return {LoadPoint(g), LoadPoint(g + 16), LoadPoint(g + 32), LoadPoint(g + 48)};
    }

    // A chunk of interleaved points: group g's four points are the 8
    // floats from 8g.
    [[gnu::always_inline]] static Quad<V> LoadInterleavedChunk(const float* g) noexcept
    {
        V rows[8];
        for (int k = 0; k < 8; ++k)
            rows[k] = Form::Load(g + 8 * k);
        Form::Transpose8(rows);
        return {{rows[0], rows[1]}, {rows[2], rows[3]}, {rows[4], rows[5]}, {rows[6], rows[7]}};
    }

    [[gnu::always_inline]] static Point<V> Product(const Point<V>& a, const Point<V>& b) noexcept
    {
        return {a.re * b.re + -(a.im * b.im), a.im * b.re + a.re * b.im};
    }

    // Chunk c of the product of x and h, both in lane order.
    static auto ProductOf(const float* x, const float* h) noexcept
    {
        return [x, h](int c) {
            const Quad<V> xs = LoadLaneChunk(x + kChunkFloats * c);
            const Quad<V> hs = LoadLaneChunk(h + kChunkFloats * c);
            return Quad<V>{Product(xs.p0, hs.p0), Product(xs.p1, hs.p1), Product(xs.p2, hs.p2),
                           Product(xs.p3, hs.p3)};
        };
    }

    // Where the last pass leaves the block of points at float index j:
    // Low for the first half of the points, High for the second.
    struct Interleaved {
        float* a;
        [[gnu::always_inline]] void Low(int j, const Point<V>& p) const noexcept
        {
            Form::StoreInterleaved(a + j, p.re, p.im);
        }
        [[gnu::always_inline]] void High(int j, const Point<V>& p) const noexcept
        {
            Form::StoreInterleaved(a + j, p.re, p.im);
        }
    };

    struct OverlapAdd {
        int half;
        float* overlap;
        float* sums;
        std::ptrdiff_t sumsStride;
        [[gnu::always_inline]] void Low(int j, const Point<V>& p) const noexcept
        {
            const Point<V> o = LoadPoint(overlap + j);
            StorePoint(sums + j / 16 * sumsStride, {p.re + o.re, p.im + o.im});
        }
        [[gnu::always_inline]] void High(int j, const Point<V>& p) const noexcept
        {
            StorePoint(overlap + (j - half), p);
        }
    };

    [[gnu::always_inline]] static Turns<V> LoadTurns(const float* t) noexcept
    {
        return {Form::Load(t),      Form::Load(t + 8),  Form::Load(t + 16),
                Form::Load(t + 24), Form::Load(t + 32), Form::Load(t + 40)};
    }

    [[gnu::always_inline]] static Turns<V> SplatTurns(const float* t) noexcept
    {
        return {Form::Splat(t),      Form::Splat(t + 8),  Form::Splat(t + 16),
                Form::Splat(t + 24), Form::Splat(t + 32), Form::Splat(t + 40)};
    }

    template <int kMask>
    [[gnu::always_inline]] static Point<V> Blend(const Point<V>& a, const Point<V>& b) noexcept
    {
        return {Form::template Blend<kMask>(a.re, b.re), Form::template Blend<kMask>(a.im, b.im)};
    }

    [[gnu::always_inline]] static Point<V> LowHigh(const Point<V>& a, const Point<V>& b) noexcept
    {
        return {Form::LowHigh(a.re, b.re), Form::LowHigh(a.im, b.im)};
    }

    // The first two passes on chunk c, in registers: the first with the
    // chunk's eight groups in the lanes, each turning by its own twiddles
    // (groups 0 and 1 by the butterflies of their exact twiddles, computed
    // beside and blended in); then each half transposed so that the lanes
    // hold the second pass's butterflies of groups 2c and 2c + 1; stored as
    // blocks.
    template <bool kFirstChunk>
    [[gnu::always_inline]] static void ChunkPasses(const Quad<V>& in, float* g, int n,
                                                   const float* w, int c) noexcept
    {
        Quad<V> q = in;
        Butterfly(q, LoadTurns(w + n / 4 + kTurnsFloats * c));
        if constexpr (kFirstChunk) {
            Quad<V> plain = in;
            ButterflyPlain(plain);
            Quad<V> eighth = in;
            ButterflyEighth(eighth, Form::Splat(w + 2));
            q.p0 = Blend<2>(Blend<1>(q.p0, plain.p0), eighth.p0);
            q.p1 = Blend<2>(Blend<1>(q.p1, plain.p1), eighth.p1);
            q.p2 = Blend<2>(Blend<1>(q.p2, plain.p2), eighth.p2);
            q.p3 = Blend<2>(Blend<1>(q.p3, plain.p3), eighth.p3);
        }
        Form::Transpose4(q.p0.re, q.p1.re, q.p2.re, q.p3.re);
        Form::Transpose4(q.p0.im, q.p1.im, q.p2.im, q.p3.im);
        if constexpr (kFirstChunk) {
            Quad<V> plain = q;
            ButterflyPlain(plain);
            Quad<V> eighth = q;
            ButterflyEighth(eighth, Form::Splat(w + 2));
            q.p0 = LowHigh(plain.p0, eighth.p0);
            q.p1 = LowHigh(plain.p1, eighth.p1);
            q.p2 = LowHigh(plain.p2, eighth.p2);
            q.p3 = LowHigh(plain.p3, eighth.p3);
        } else {
            Butterfly(q, LoadTurns(w + n + kTurnsFloats * c));
        }
        // The halves hold points 16h + 4k + (0..3) of the chunk, k the
        // register: blocks of eight consecutive points pair them up.
        StorePoint(g, {Form::Lows(q.p0.re, q.p1.re), Form::Lows(q.p0.im, q.p1.im)});
        StorePoint(g + 16, {Form::Lows(q.p2.re, q.p3.re), Form::Lows(q.p2.im, q.p3.im)});
        StorePoint(g + 32, {Form::Highs(q.p0.re, q.p1.re), Form::Highs(q.p0.im, q.p1.im)});
        StorePoint(g + 48, {Form::Highs(q.p2.re, q.p3.re), Form::Highs(q.p2.im, q.p3.im)});
    }

    // Runs `butterfly` on the quads of one group at span l floats.
    template <typename Butterfly>
    [[gnu::always_inline]] static void EachQuad(float* a, int l,
                                                const Butterfly& butterfly) noexcept
    {
        for (int j = 0; j < l; j += 16) {
            float* p = a + j;
            Quad<V> q{LoadPoint(p), LoadPoint(p + l), LoadPoint(p + 2 * l), LoadPoint(p + 3 * l)};
            butterfly(q);
            StorePoint(p, q.p0);
            StorePoint(p + l, q.p1);
            StorePoint(p + 2 * l, q.p2);
            StorePoint(p + 3 * l, q.p3);
        }
    }

    // One radix-4 pass on blocks at span l floats: groups of 4l floats,
    // group G turning by the table's turns of G.
    static void RadixFourPass(int n, int l, float* a, const float* w) noexcept
    {
        const int m = 4 * l;
        EachQuad(a, l, [](Quad<V>& q) { ButterflyPlain(q); });
        const V c = Form::Splat(w + 2);
        EachQuad(a + m, l, [c](Quad<V>& q) { ButterflyEighth(q, c); });
        const float* turns = w + n / 4;
        for (int group = 2; m * group < n; ++group) {
            const Turns<V> t = SplatTurns(turns + kTurnsFloats * (group / 8) + group % 8);
            EachQuad(a + m * group, l, [&t](Quad<V>& q) { Butterfly(q, t); });
        }
    }

    // The last pass, at span l floats: radix 4 when 4l = n, else radix 2;
    // its points go to the sink.
    template <bool Conjugate, typename Sink>
    [[gnu::always_inline]] static void LastPass(int n, int l, const float* a,
                                                const Sink& sink) noexcept
    {
        if (4 * l == n) {
            for (int j = 0; j < l; j += 16) {
                const float* p = a + j;
                Quad<V> q{LoadPoint(p), LoadPoint(p + l), LoadPoint(p + 2 * l),
                          LoadPoint(p + 3 * l)};
                if constexpr (Conjugate)
                    ButterflyConjugate(q);
                else
                    ButterflyPlain(q);
                sink.Low(j, q.p0);
                sink.Low(j + l, q.p1);
                sink.High(j + 2 * l, q.p2);
                sink.High(j + 3 * l, q.p3);
            }
            return;
        }
        for (int j = 0; j < l; j += 16) {
            Point<V> p0 = LoadPoint(a + j);
            Point<V> p1 = LoadPoint(a + j + l);
            ButterflyTwo<Conjugate>(p0, p1);
            sink.Low(j, p0);
            sink.High(j + l, p1);
        }
    }

    // The whole transform in a, chunk c of the first pass's input read by
    // load(c), which may read a's own chunk c; the last pass's points go to
    // the sink.
    template <bool Conjugate, typename LoadChunk, typename Sink>
    [[gnu::always_inline]] static void Run(int n, float* a, const float* w, const LoadChunk& load,
                                           const Sink& sink) noexcept
    {
        ChunkPasses<true>(load(0), a, n, w, 0);
        for (int c = 1; kChunkFloats * c < n; ++c)
            ChunkPasses<false>(load(c), a + kChunkFloats * c, n, w, c);
        int l = 32;
        while (4 * l < n) {
            RadixFourPass(n, l, a, w);
            l *= 4;
        }
        LastPass<Conjugate>(n, l, a, sink);
    }
};

// The passes in their SSE2 form (FftKernels.cpp) and their AVX2 form
// (FftKernels.avx2.cpp, for processors that have it: simd::kHasAvx2).
extern const FftLaneKernels kFftSse2Kernels;
extern const FftLaneKernels kFftAvx2Kernels;

} // namespace DSP_OBJECTS
