#pragma once
// Evaluation of an input port, shared by every per-sample body: the sum of
// the port's terms plus its base, in single precision and in the order the
// terms stand. Four-wide terms start on a 16-byte boundary in both the
// value area and the weights, so they are read with aligned loads.

#include "DSPEngine.h"

#include <xmmintrin.h>

namespace port_detail {

// source × weight lane by lane; with kZeroWeightsSkipped, 0 where the
// weight is 0.
template <bool kZeroWeightsSkipped>
[[gnu::always_inline]] inline __m128 WeightedLanes(const float* source,
                                                   const float* weights) noexcept
{
    const __m128 w = _mm_load_ps(weights);
    const __m128 product = _mm_mul_ps(_mm_load_ps(source), w);
    if constexpr (kZeroWeightsSkipped)
        return _mm_and_ps(product, _mm_cmpneq_ps(w, _mm_setzero_ps()));
    return product;
}

// The sum of source[j] × weights[j]. A port's four-wide term skips its cells
// of weight 0 (kZeroWeightsSkipped): they are the cells of a group that the
// port is not patched from, other signals' cells, and add nothing, not even
// the NaN that 0 times an infinite value or a NaN there would make.
template <bool kZeroWeightsSkipped>
[[gnu::always_inline]] inline float DotProduct(const float* source, const float* weights,
                                               int count) noexcept
{
    float s = 0.0f;
    int j = 0;
    if (count >= 8) {
        __m128 p = _mm_setzero_ps();
        __m128 q = _mm_setzero_ps();
        for (; j + 8 <= count; j += 8) {
            p = _mm_add_ps(p, WeightedLanes<kZeroWeightsSkipped>(source + j, weights + j));
            q = _mm_add_ps(q, WeightedLanes<kZeroWeightsSkipped>(source + j + 4, weights + j + 4));
        }
        alignas(16) float r[4];
        _mm_store_ps(r, _mm_add_ps(p, q));
        s = (r[0] + r[1]) + (r[2] + r[3]);
    }
    for (; j < count; ++j) {
        const float product = source[j] * weights[j];
        s = s + (kZeroWeightsSkipped && weights[j] == 0.0f ? 0.0f : product);
    }
    return s;
}

} // namespace port_detail

// The value of one term; most are one slot.
[[gnu::always_inline]] inline float TermValue(const PortTerm* t) noexcept
{
    if (t->count <= 1) [[likely]]
        return t->source[0] * t->gain;
    return port_detail::DotProduct<true>(t->source, t->weights, t->count);
}

// Evaluates the port starting at `term` and leaves `term` at the first term
// of the next port. Its value is 0 + the terms in order + the base. Here an
// unpatched port is its base alone, and the sum starts from a first
// one-slot term itself, not 0 + it: an addition less on the way of every
// signal through a port. The two sums differ only where partial sums are
// zeros of opposite sign, and adding the base turns those into the same
// +0, unless the base is -0; the build stores a base of -0 as +0, which
// gives 0 + base's bits in every case. Unpatched and patched ports are
// about equally common, so neither way is laid out as the rare one.
[[gnu::always_inline]] inline float EvaluatePort(const PortTerm*& term) noexcept
{
    const PortTerm* t = term;
    if (__builtin_expect_with_probability(t->source == nullptr, 1, 0.5)) {
        term = t + 1;
        return t->gain;
    }
    float acc = 0.0f;
    if (t->count <= 1) [[likely]] {
        acc = t->source[0] * t->gain;
        ++t;
    }
    for (; t->source != nullptr; ++t)
        acc = acc + TermValue(t);
    term = t + 1;
    return acc + t->gain;
}
