#pragma once
// In-place single-precision complex FFT (radix 4 with a bit-reversed
// quarter-circle twiddle table) shared by the FFT filter and the convolver.
// Data: N complex points as n = 2N floats, real and imaginary parts
// interleaved. The functions keep no state: the caller owns the data, the
// twiddle table (FftTwiddleFloats(N) floats: the quarter circle's N/2, then
// from 32 points on every group's turns as the eight-lane passes read them)
// and the work area (FftWorkAreaInts(N) ints), which holds the bit-reversal
// index table and is rebuilt by every transform, so concurrent transforms
// need one work area each but may share a twiddle table. Nothing here
// allocates.

#include <cstddef>

namespace DSP_OBJECTS {

// Floats in the twiddle table of N points.
int FftTwiddleFloats(int points) noexcept;
// Builds the twiddle table for transforms of n floats and sets ip[0] and
// ip[1].
void FftMakeTwiddles(int n, int* ip, float* w) noexcept;
// X_k = sum over j of x_j e^(-2 pi i jk / N), unscaled.
void FftForward(int n, float* a, int* ip, const float* w) noexcept;
// X_k = sum over j of x_j e^(+2 pi i jk / N), unscaled: after FftForward it
// gives back the data times N.
void FftInverse(int n, float* a, int* ip, const float* w) noexcept;

// The convolver and the FFT filter multiply spectra point by point and
// transform every product back: kept in the order the inverse transform's
// first pass reads, the products need no permutation. That lane order (for
// n >= 64) is the bit-reversed order with every 64 floats (32 points) read
// as eight groups of four points and transposed: the real parts of the
// eight groups' first points, their imaginary parts, then the second, third
// and fourth points likewise. Every 16 floats thus hold the real parts of
// eight points, then their imaginary parts.
constexpr int kFftLaneBlockFloats = 16;

// Rearranges the n floats (n >= 64) of a spectrum in natural order into
// lane order.
void FftToLaneOrder(int n, float* a, int* ip) noexcept;
// FftInverse of data in lane order: the same sums with the same bits, in
// natural order.
void FftInverseFromLaneOrder(int n, float* a, const float* w) noexcept;
// y := FftInverse of the point-by-point product of x and h, both in lane
// order, each product formed as real xr hr + (-(xi hi)), imaginary
// xi hr + xr hi: the bits of the product stored in lane order and
// transformed by FftInverseFromLaneOrder, without the store.
void FftInverseOfProduct(int n, float* y, const float* x, const float* h, const float* w) noexcept;
// The convolver's overlap-add: the same transform computed in `work` (n
// floats), its N points then taken in blocks of eight, kFftLaneBlockFloats
// floats each (eight real parts, then their imaginary parts): block b of
// the first half plus block b of `overlap` (real parts to real parts,
// imaginary to imaginary, the transform's value first) is stored at
// sums + b x sumsStride, and the second half replaces `overlap`.
void FftInverseOfProductOverlapAdd(int n, const float* x, const float* h, const float* w,
                                   float* work, float* overlap, float* sums,
                                   std::ptrdiff_t sumsStride) noexcept;

// Ints in one work area for N points: trunc(sqrt(N)) + 3.
int FftWorkAreaInts(int points) noexcept;

} // namespace DSP_OBJECTS
