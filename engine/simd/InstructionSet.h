#pragma once
// The instruction set the including file is built for, as the name of the
// inline namespace that holds the lane types. Every lane type, and every
// template instantiated on one, is then a symbol of its own in each
// instruction set: a copy built with AVX2 can never stand in, at link time,
// for one that a file built with SSE2 alone calls.

#if defined(__AVX512F__)
#define DORVE_SIMD_SET avx512
#elif defined(__AVX2__) && defined(__FMA__)
#define DORVE_SIMD_SET avx2fma
#elif defined(__AVX2__)
#define DORVE_SIMD_SET avx2
#else
#define DORVE_SIMD_SET sse2
#endif
