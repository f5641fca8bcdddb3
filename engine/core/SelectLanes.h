#pragma once
// A lane-by-lane choice between two vectors of four floats by a
// comparison's mask. Always inlined: files built for wider instruction sets
// include it too, and an out-of-line copy from one of them could stand in
// for the SSE one.

#include <xmmintrin.h>

// a in the lanes where `mask` is set, b in the others.
[[gnu::always_inline]] inline __m128 SelectLanes(__m128 mask, __m128 a, __m128 b) noexcept
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}
