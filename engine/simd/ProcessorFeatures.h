#pragma once
// The instruction sets of the engine's vector kernels that this processor
// runs. Each kernel is chosen by them once, when the engine loads or a
// program is compiled, never tested per call. The functions serve the
// engine's own initialisers, which may run before the constants are set.

namespace simd {

// AVX2 with FMA (every processor with AVX2 so far has FMA too).
bool HasAvx2() noexcept;
// AVX-512 F and VL at full clock, besides AVX2.
bool HasAvx512() noexcept;

extern const bool kHasAvx2;
extern const bool kHasAvx512;

} // namespace simd
