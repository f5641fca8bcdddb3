#include "FftKernels.h"

#include <cmath>
#include <limits>
#include <new>

// The transform is Ooura's radix-4 complex DFT: a bit-reversal permutation,
// then radix-4 passes of growing span whose groups take their twiddles from
// a bit-reversed table, and a last radix-4 or radix-2 pass. The passes
// compute the e^(+i) sum; the e^(-i) sum conjugates the data on the way in
// (in the permutation) and on the way out (in the last pass).

namespace DSP_OBJECTS {
namespace {

constexpr std::align_val_t kWorkAreaAlignment{16};

struct Complex {
    float re;
    float im;
};

// Exchanges the points at float indices i and j; the conjugating form also
// negates both imaginary parts.
template <bool Conjugate>
inline void Exchange(float* a, int i, int j) noexcept
{
    const float xr = a[i];
    const float xi = a[i + 1];
    a[i] = a[j];
    a[i + 1] = Conjugate ? -a[j + 1] : a[j + 1];
    a[j] = xr;
    a[j + 1] = Conjugate ? -xi : xi;
}

// A point that the permutation leaves in place.
template <bool Conjugate>
inline void Keep(float* a, int i) noexcept
{
    if constexpr (Conjugate)
        a[i + 1] = -a[i + 1];
}

// Moves point j of the n / 2 points of `a` to the index whose bits are
// those of j reversed. The index table ip[k] (k below m) holds the reversed
// high bits of every index; the loops then visit each exchanged pair once.
template <bool Conjugate>
void BitReverse(int n, int* ip, float* a) noexcept
{
    ip[0] = 0;
    int l = n;
    int m = 1;
    while ((m << 3) < l) {
        l >>= 1;
        for (int j = 0; j < m; ++j)
            ip[m + j] = ip[j] + l;
        m <<= 1;
    }
    const int m2 = 2 * m;
    if ((m << 3) == l) {
        // An even number of index bits: low bits, two middle bits, high
        // bits; the middle bits 01 and 10 trade places.
        for (int k = 0; k < m; ++k) {
            for (int j = 0; j < k; ++j) {
                int j1 = 2 * j + ip[k];
                int k1 = 2 * k + ip[j];
                Exchange<Conjugate>(a, j1, k1);
                j1 += m2;
                k1 += 2 * m2;
                Exchange<Conjugate>(a, j1, k1);
                j1 += m2;
                k1 -= m2;
                Exchange<Conjugate>(a, j1, k1);
                j1 += m2;
                k1 += 2 * m2;
                Exchange<Conjugate>(a, j1, k1);
            }
            const int k1 = 2 * k + ip[k];
            Keep<Conjugate>(a, k1);
            Exchange<Conjugate>(a, k1 + m2, k1 + 2 * m2);
            Keep<Conjugate>(a, k1 + 3 * m2);
        }
    } else {
        // An odd number: one middle bit, which reversal keeps.
        for (int k = 0; k < m; ++k) {
            for (int j = 0; j < k; ++j) {
                const int j1 = 2 * j + ip[k];
                const int k1 = 2 * k + ip[j];
                Exchange<Conjugate>(a, j1, k1);
                Exchange<Conjugate>(a, j1 + m2, k1 + m2);
            }
            const int k1 = 2 * k + ip[k];
            Keep<Conjugate>(a, k1);
            Keep<Conjugate>(a, k1 + m2);
        }
    }
}

// Radix-4 butterfly on the points at j, j + l, j + 2l, j + 3l (float
// indices) whose outputs turn by w1, w2 = w1^2 and w3 = w1^3.
inline void Butterfly(float* a, int j, int l, Complex w1, Complex w2, Complex w3) noexcept
{
    const int j1 = j + l;
    const int j2 = j1 + l;
    const int j3 = j2 + l;
    float x0r = a[j] + a[j1];
    float x0i = a[j + 1] + a[j1 + 1];
    const float x1r = a[j] - a[j1];
    const float x1i = a[j + 1] - a[j1 + 1];
    const float x2r = a[j2] + a[j3];
    const float x2i = a[j2 + 1] + a[j3 + 1];
    const float x3r = a[j2] - a[j3];
    const float x3i = a[j2 + 1] - a[j3 + 1];
    a[j] = x0r + x2r;
    a[j + 1] = x0i + x2i;
    x0r -= x2r;
    x0i -= x2i;
    a[j2] = w2.re * x0r - w2.im * x0i;
    a[j2 + 1] = w2.re * x0i + w2.im * x0r;
    float yr = x1r - x3i;
    float yi = x1i + x3r;
    a[j1] = w1.re * yr - w1.im * yi;
    a[j1 + 1] = w1.re * yi + w1.im * yr;
    yr = x1r + x3i;
    yi = x1i - x3r;
    a[j3] = w3.re * yr - w3.im * yi;
    a[j3 + 1] = w3.re * yi + w3.im * yr;
}

// The butterfly of the first group, whose twiddles are all 1.
inline void ButterflyPlain(float* a, int j, int l) noexcept
{
    const int j1 = j + l;
    const int j2 = j1 + l;
    const int j3 = j2 + l;
    const float x0r = a[j] + a[j1];
    const float x0i = a[j + 1] + a[j1 + 1];
    const float x1r = a[j] - a[j1];
    const float x1i = a[j + 1] - a[j1 + 1];
    const float x2r = a[j2] + a[j3];
    const float x2i = a[j2 + 1] + a[j3 + 1];
    const float x3r = a[j2] - a[j3];
    const float x3i = a[j2 + 1] - a[j3 + 1];
    a[j] = x0r + x2r;
    a[j + 1] = x0i + x2i;
    a[j2] = x0r - x2r;
    a[j2 + 1] = x0i - x2i;
    a[j1] = x1r - x3i;
    a[j1 + 1] = x1i + x3r;
    a[j3] = x1r + x3i;
    a[j3 + 1] = x1i - x3r;
}

// The butterfly of the second group: w1 = e^(i pi/4), w2 = i, w3 =
// e^(3i pi/4), with c = cos(pi/4) from the table.
inline void ButterflyEighth(float* a, int j, int l, float c) noexcept
{
    const int j1 = j + l;
    const int j2 = j1 + l;
    const int j3 = j2 + l;
    float x0r = a[j] + a[j1];
    float x0i = a[j + 1] + a[j1 + 1];
    const float x1r = a[j] - a[j1];
    const float x1i = a[j + 1] - a[j1 + 1];
    const float x2r = a[j2] + a[j3];
    const float x2i = a[j2 + 1] + a[j3 + 1];
    const float x3r = a[j2] - a[j3];
    const float x3i = a[j2 + 1] - a[j3 + 1];
    a[j] = x0r + x2r;
    a[j + 1] = x0i + x2i;
    a[j2] = x2i - x0i;
    a[j2 + 1] = x0r - x2r;
    x0r = x1r - x3i;
    x0i = x1i + x3r;
    a[j1] = c * (x0r - x0i);
    a[j1 + 1] = c * (x0r + x0i);
    x0r = x3i + x1r;
    x0i = x3r - x1i;
    a[j3] = c * (x0i - x0r);
    a[j3 + 1] = c * (x0i + x0r);
}

// One radix-4 pass over groups of 4l floats. Group g turns by table entry
// g, so two neighbouring groups 2t and 2t + 1 share w2 (entry t, turned by
// a quarter for the odd group).
void RadixFourPass(int n, int l, float* a, const float* w) noexcept
{
    const int m = l << 2;
    for (int j = 0; j < l; j += 2)
        ButterflyPlain(a, j, l);
    const float c = w[2];
    for (int j = m; j < l + m; j += 2)
        ButterflyEighth(a, j, l, c);
    const int m2 = 2 * m;
    int k1 = 0;
    for (int k = m2; k < n; k += m2) {
        k1 += 2;
        const int k2 = 2 * k1;
        const Complex w2{w[k1], w[k1 + 1]};
        Complex w1{w[k2], w[k2 + 1]};
        Complex w3{w1.re - 2 * w2.im * w1.im, 2 * w2.im * w1.re - w1.im};
        for (int j = k; j < l + k; j += 2)
            Butterfly(a, j, l, w1, w2, w3);
        w1 = Complex{w[k2 + 2], w[k2 + 3]};
        w3 = Complex{w1.re - 2 * w2.re * w1.im, 2 * w2.re * w1.re - w1.im};
        const Complex w2Odd{-w2.im, w2.re};
        for (int j = k + m; j < l + (k + m); j += 2)
            Butterfly(a, j, l, w1, w2Odd, w3);
    }
}

// The passes before the last; returns the span of the last pass.
int LeadingPasses(int n, float* a, const float* w) noexcept
{
    int l = 2;
    if (n > 8) {
        RadixFourPass(n, l, a, w);
        l = 8;
        while ((l << 2) < n) {
            RadixFourPass(n, l, a, w);
            l <<= 2;
        }
    }
    return l;
}

void LastPassPlain(int n, int l, float* a) noexcept
{
    if ((l << 2) == n) {
        for (int j = 0; j < l; j += 2)
            ButterflyPlain(a, j, l);
        return;
    }
    for (int j = 0; j < l; j += 2) {
        const int j1 = j + l;
        const float x0r = a[j] - a[j1];
        const float x0i = a[j + 1] - a[j1 + 1];
        a[j] += a[j1];
        a[j + 1] += a[j1 + 1];
        a[j1] = x0r;
        a[j1 + 1] = x0i;
    }
}

// The last pass with the outputs conjugated.
void LastPassConjugate(int n, int l, float* a) noexcept
{
    if ((l << 2) == n) {
        for (int j = 0; j < l; j += 2) {
            const int j1 = j + l;
            const int j2 = j1 + l;
            const int j3 = j2 + l;
            const float x0r = a[j] + a[j1];
            const float x0i = -a[j + 1] - a[j1 + 1];
            const float x1r = a[j] - a[j1];
            const float x1i = -a[j + 1] + a[j1 + 1];
            const float x2r = a[j2] + a[j3];
            const float x2i = a[j2 + 1] + a[j3 + 1];
            const float x3r = a[j2] - a[j3];
            const float x3i = a[j2 + 1] - a[j3 + 1];
            a[j] = x0r + x2r;
            a[j + 1] = x0i - x2i;
            a[j2] = x0r - x2r;
            a[j2 + 1] = x0i + x2i;
            a[j1] = x1r - x3i;
            a[j1 + 1] = x1i - x3r;
            a[j3] = x1r + x3i;
            a[j3 + 1] = x1i + x3r;
        }
        return;
    }
    for (int j = 0; j < l; j += 2) {
        const int j1 = j + l;
        const float x0r = a[j] - a[j1];
        const float x0i = -a[j + 1] + a[j1 + 1];
        a[j] += a[j1];
        a[j + 1] = -a[j + 1] - a[j1 + 1];
        a[j1] = x0r;
        a[j1 + 1] = x0i;
    }
}

} // namespace

void FftMakeTwiddles(int n, int* ip, float* w) noexcept
{
    const int nw = n >> 2;
    ip[0] = nw;
    ip[1] = 1;
    if (nw <= 2)
        return;
    const int nwh = nw >> 1;
    const float delta = static_cast<float>(std::atan(1.0) / nwh);
    w[0] = 1.0f;
    w[1] = 0.0f;
    w[nwh] = static_cast<float>(std::cos(static_cast<double>(static_cast<float>(nwh) * delta)));
    w[nwh + 1] = w[nwh];
    if (nwh <= 2)
        return;
    // Up to an eighth of the circle directly, the rest of the quarter by
    // the complement, so both halves carry the same rounding.
    for (int j = 2; j < nwh; j += 2) {
        const double theta = static_cast<float>(j) * delta;
        const float x = static_cast<float>(std::cos(theta));
        const float y = static_cast<float>(std::sin(theta));
        w[j] = x;
        w[j + 1] = y;
        w[nw - j] = y;
        w[nw - j + 1] = x;
    }
    BitReverse<false>(nw, ip + 2, w);
}

void FftForward(int n, float* a, int* ip, const float* w) noexcept
{
    if (n > 4) {
        BitReverse<true>(n, ip + 2, a);
        LastPassConjugate(n, LeadingPasses(n, a, w), a);
    } else if (n == 4) {
        // Two points: both signs give the same sums.
        LastPassPlain(n, 2, a);
    }
}

void FftInverse(int n, float* a, int* ip, const float* w) noexcept
{
    if (n > 4) {
        BitReverse<false>(n, ip + 2, a);
        LastPassPlain(n, LeadingPasses(n, a, w), a);
    } else if (n == 4) {
        LastPassPlain(n, 2, a);
    }
}

int FftWorkAreaInts(int points) noexcept
{
    return static_cast<int>(std::sqrt(static_cast<double>(points))) + 3;
}

int* AllocFftWorkAreas(std::size_t count) noexcept
{
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(int))
        return nullptr;
    const std::size_t bytes = (count > 0 ? count : 1) * sizeof(int);
    return static_cast<int*>(::operator new[](bytes, kWorkAreaAlignment, std::nothrow));
}

void FreeFftWorkAreas(int* areas) noexcept
{
    if (areas != nullptr)
        ::operator delete[](areas, kWorkAreaAlignment);
}

} // namespace DSP_OBJECTS
