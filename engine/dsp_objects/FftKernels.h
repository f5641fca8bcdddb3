#pragma once
// In-place single-precision complex FFT (radix 4 with a bit-reversed
// quarter-circle twiddle table) shared by the FFT filter and the convolver.
// Data: N complex points as n = 2N floats, real and imaginary parts
// interleaved. The functions keep no state: the caller owns the data, the
// twiddle table (N/2 floats) and the work area (FftWorkAreaInts(N) ints),
// which holds the bit-reversal index table and is rebuilt by every
// transform, so concurrent transforms need one work area each but may share
// a twiddle table. Nothing here allocates.

#include <cstddef>

namespace DSP_OBJECTS {

// Builds the twiddle table for transforms of n floats and sets ip[0] and
// ip[1].
void FftMakeTwiddles(int n, int* ip, float* w) noexcept;
// X_k = sum over j of x_j e^(-2 pi i jk / N), unscaled.
void FftForward(int n, float* a, int* ip, const float* w) noexcept;
// X_k = sum over j of x_j e^(+2 pi i jk / N), unscaled: after FftForward it
// gives back the data times N.
void FftInverse(int n, float* a, int* ip, const float* w) noexcept;

// Ints in one work area for N points: trunc(sqrt(N)) + 3.
int FftWorkAreaInts(int points) noexcept;
// `count` ints on a 16-byte boundary, or null.
int* AllocFftWorkAreas(std::size_t count) noexcept;
void FreeFftWorkAreas(int* areas) noexcept;

} // namespace DSP_OBJECTS
