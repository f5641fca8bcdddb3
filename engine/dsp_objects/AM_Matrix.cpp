/*
 * Computes, for each carrier, the sum over the modulators of the carrier combined with that
 * modulator's value. Each body first calls StageInputs, which copies the port values into the work
 * area, and then works from those copies alone. Two bodies handle plain products, one in scalar
 * code and one in registers; the third picks the operation per modulator and accumulates in the
 * output cells. Modulators are added in the same order in each body, which keeps the rounding of
 * the sums the same.
 */
#include "AM_Matrix.h"

#include "engine/core/PortEvaluation.h"
#include "engine/simd/Lanes128.h"

#include <cmath>
#include <xmmintrin.h>

namespace DSP_OBJECTS {

namespace {

// These are the values held in AM_Matrix::modes; DoDSP2 adds nothing for a modulator whose mode is
// outside them.
enum Mode : int {
    kProduct = 0,
    kLarger = 1,
    kSmaller = 2,
    kLargerMagnitude = 3,
    kSmallerMagnitude = 4
};

// The larger of u and v; v on a tie; when one is not a number, the other.
float Larger(float u, float v)
{
    if (std::isnan(u))
        return v;
    if (std::isnan(v))
        return u;
    return u > v ? u : v;
}

// Mirrors Larger: v on a tie, the other operand when one is not a number, and NaN only when both
// are.
float Smaller(float u, float v)
{
    if (std::isnan(u))
        return v;
    if (std::isnan(v))
        return u;
    return u < v ? u : v;
}

// There is no NaN test: a comparison with NaN is false, so v is returned, even if v is the NaN.
// The sign survives: -3 and 2 give -3, while the tie 2 and -2 gives v, -2.
float LargerMagnitude(float u, float v)
{
    return std::fabs(u) > std::fabs(v) ? u : v;
}

float SmallerMagnitude(float u, float v)
{
    return std::fabs(u) < std::fabs(v) ? u : v;
}

__m128 Abs4(__m128 x)
{
    // -0.0f has only the sign bit set, so and-not clears the sign and keeps the rest.
    return _mm_andnot_ps(_mm_set1_ps(-0.0f), x);
}

// Each port is evaluated once per sample, carriers first: the step's ports
// stand in that order.
void StageInputs(AM_Matrix& m, const PortTerm* inputs)
{
    const PortTerm* t = inputs;
    for (int i = 0; i < m.carrierCount; ++i)
        m.workArea[i] = EvaluatePort(t);
    // EvaluatePort has moved t past the carriers' ports, so this loop must come second.
    for (int j = 0; j < m.modulatorCount; ++j)
        m.modulatorValues[j] = EvaluatePort(t);
}

} // namespace

void AM_Matrix::DoDSP1(const PortTerm* inputs) noexcept
{
    StageInputs(*this, inputs);
    for (int i = 0; i < carrierCount; ++i) {
        const float u = workArea[i];
        float sum = 0.0f;
        for (int j = 0; j < modulatorCount; ++j)
            sum = sum + u * modulatorValues[j];
        outputs[i] = sum;
    }
}

void AM_Matrix::DoDSP(const PortTerm* inputs) noexcept
{
    StageInputs(*this, inputs);
    const float* const carrierValues = workArea.get();
    // Eight carriers at a time in registers; the cells after the last
    // carrier belong to other objects, so the tail goes one at a time.
    int i = 0;
    // With 19 carriers this loop takes 0 to 15 and the tail below takes 16 to 18.
    for (; i + 8 <= carrierCount; i += 8) {
        const __m128 u0 = _mm_load_ps(carrierValues + i);
        const __m128 u1 = _mm_load_ps(carrierValues + i + 4);
        __m128 sum0 = _mm_setzero_ps();
        __m128 sum1 = _mm_setzero_ps();
        for (int j = 0; j < modulatorCount; ++j) {
            const __m128 v = _mm_set1_ps(modulatorValues[j]);
            sum0 = _mm_add_ps(sum0, _mm_mul_ps(u0, v));
            sum1 = _mm_add_ps(sum1, _mm_mul_ps(u1, v));
        }
        // Aligned stores need outputs on a 16-byte boundary; steps of eight cells keep it there.
        _mm_store_ps(outputs + i, sum0);
        _mm_store_ps(outputs + i + 4, sum1);
    }
    for (; i < carrierCount; ++i) {
        const float u = carrierValues[i];
        float sum = 0.0f;
        for (int j = 0; j < modulatorCount; ++j)
            sum = sum + u * modulatorValues[j];
        outputs[i] = sum;
    }
}

void AM_Matrix::DoDSP2(const PortTerm* inputs) noexcept
{
    StageInputs(*this, inputs);
    const float* const carrierValues = workArea.get();
    const int k = carrierCount;
    // The cells serve as running sums below, so they must start at 0; with no modulators they stay
    // 0.
    for (int i = 0; i < k; ++i)
        outputs[i] = 0.0f;
    for (int j = 0; j < modulatorCount; ++j) {
        const float v = modulatorValues[j];
        const __m128 v4 = _mm_set1_ps(v);
        // Shared by the register loop and its tail, so the tail resumes at the first carrier not
        // yet done.
        int i = 0;
        switch (modes[j]) {
        case kProduct:
            for (; i + 8 <= k; i += 8) {
                for (int h = 0; h < 8; h += 4) {
                    const __m128 u4 = _mm_load_ps(carrierValues + i + h);
                    _mm_store_ps(outputs + i + h,
                                 _mm_add_ps(_mm_load_ps(outputs + i + h), _mm_mul_ps(u4, v4)));
                }
            }
            for (; i < k; ++i)
                outputs[i] = outputs[i] + carrierValues[i] * v;
            break;
        // Scalar because the SSE maximum returns its second operand on any NaN, whereas Larger
        // returns the operand that is a number.
        case kLarger:
            for (; i < k; ++i)
                outputs[i] = outputs[i] + Larger(carrierValues[i], v);
            break;
        case kSmaller:
            for (; i < k; ++i)
                outputs[i] = outputs[i] + Smaller(carrierValues[i], v);
            break;
        case kLargerMagnitude:
            for (; i + 8 <= k; i += 8) {
                for (int h = 0; h < 8; h += 4) {
                    const __m128 u4 = _mm_load_ps(carrierValues + i + h);
                    // A tie or a NaN leaves the mask clear and the lane takes v, matching
                    // LargerMagnitude in the tail.
                    const __m128 pick = simd::Select(_mm_cmpgt_ps(Abs4(u4), Abs4(v4)), u4, v4);
                    _mm_store_ps(outputs + i + h, _mm_add_ps(_mm_load_ps(outputs + i + h), pick));
                }
            }
            for (; i < k; ++i)
                outputs[i] = outputs[i] + LargerMagnitude(carrierValues[i], v);
            break;
        case kSmallerMagnitude:
            for (; i + 8 <= k; i += 8) {
                for (int h = 0; h < 8; h += 4) {
                    const __m128 u4 = _mm_load_ps(carrierValues + i + h);
                    const __m128 pick = simd::Select(_mm_cmplt_ps(Abs4(u4), Abs4(v4)), u4, v4);
                    _mm_store_ps(outputs + i + h, _mm_add_ps(_mm_load_ps(outputs + i + h), pick));
                }
            }
            for (; i < k; ++i)
                outputs[i] = outputs[i] + SmallerMagnitude(carrierValues[i], v);
            break;
        default:
            break;
        }
    }
}

} // namespace DSP_OBJECTS
