#pragma once
// The IIR filter's body and its three per-sample biquads, run in place by
// the interpreter, and the group steps that run four filters of one type at
// once with the same arithmetic lane by lane. The coefficients are
// recomputed every sample from the FREQ and Q ports, so both can be
// modulated at audio rate.

#include "engine/core/PortEvaluation.h"
#include "engine/core/SinglePrecisionSineCosine.h"
#include "engine/core/StepGroup.h"
#include "engine/simd/RepeatedRows.h"

#include <bit>
#include <cstdint>

namespace DSP_OBJECTS {

// The filters' constants in four lanes, read from memory (IIRFilter.cpp),
// where the arithmetic takes them as operands: the group steps' vectors,
// and the low-pass limits of the single step, whose values the compiler
// then does not see, so that it keeps the comparisons as the processor's
// maximum and minimum with a memory operand rather than a branch. Hidden,
// so that the engine reads it directly, not through the library's table of
// addresses.
enum FilterConstant : int {
    kTwentyLanes,
    kTwentyThousandLanes,
    kHundredthLanes,
    kHundredLanes,
    kOneLanes,
    kTwoLanes,
    kMinusTwoLanes,
    kHalfLanes,
    kMinusHalfLanes,
    kFilterConstantCount
};
[[gnu::visibility("hidden")]] alignas(
    16) extern const simd::RepeatedRows<float, 4, kFilterConstantCount> kFilterLanes;

struct IIRFilter {
    float y1;
    float y2;
    float x1;
    float x2;
    float angularFactor;
    // The last angle and its sine and cosine: a filter whose FREQ rests, as
    // most do between moves of the mouse, skips them. Angles are compared
    // bit for bit, so +0 and -0, or two NaNs, never share an entry.
    float lastAngle;
    float lastSine;
    float lastCosine;

    // Only the low-pass keeps its parameters in a stable range; the
    // high-pass and band-pass take FREQ and Q as they come.
    // A value that is not a number becomes lo; where v equals a limit,
    // v and the limit have the same bits (neither limit is zero), so the
    // comparisons may be the processor's maximum and minimum.
    [[gnu::always_inline]] static float Limit(float v, FilterConstant lo,
                                              FilterConstant hi) noexcept
    {
        const float low = kFilterLanes[lo][0];
        const float high = kFilterLanes[hi][0];
        const float raised = v > low ? v : low;
        return raised < high ? raised : high;
    }

    struct Shape {
        float sn;
        float cs;
        float alpha;
        float r;
    };

    // The correctly rounded sine and cosine, whose four-lane forms give the
    // group steps the same bits.
    [[gnu::always_inline]] Shape Prepare(float freqHz, float q) noexcept
    {
        const float angle = freqHz * angularFactor;
        Shape s;
        if (std::bit_cast<std::uint32_t>(angle) != std::bit_cast<std::uint32_t>(lastAngle)) {
            float_sine::SineCosine(angle, s.sn, s.cs);
            lastAngle = angle;
            lastSine = s.sn;
            lastCosine = s.cs;
        } else {
            s.sn = lastSine;
            s.cs = lastCosine;
        }
        s.alpha = (s.sn / q) * 2.0f;
        s.r = 1.0f / (1.0f + s.alpha);
        return s;
    }

    // The output is stored between the two histories: as it might alias
    // them, the compiler keeps the four history stores apart instead of
    // gathering them into one vector store, which costs more shuffles than
    // it saves.
    [[gnu::always_inline]] void Store(float x, float y, float* output) noexcept
    {
        y2 = y1;
        y1 = y;
        *output = y;
        x2 = x1;
        x1 = x;
    }

    // The three bodies read their ports in the order co_IIRFilter collects
    // them: INPUT, FREQ, Q.
    [[gnu::always_inline]] void LowPass(const PortTerm* inputs, float* output) noexcept
    {
        const PortTerm* t = inputs;
        const float x = EvaluatePort(t);
        const float freqHz = Limit(EvaluatePort(t), kTwentyLanes, kTwentyThousandLanes);
        const float q = Limit(EvaluatePort(t), kHundredthLanes, kHundredLanes);
        const Shape s = Prepare(freqHz, q);
        const float a1 = s.cs * -2.0f;
        const float a2 = 1.0f - s.alpha;
        const float b1 = 1.0f - s.cs;
        const float b0 = 0.5f * b1;
        const float y = x * (b0 * s.r) + x2 * (b0 * s.r) - y2 * (a2 * s.r) + x1 * (b1 * s.r)
                        - y1 * (a1 * s.r);
        Store(x, y, output);
    }

    [[gnu::always_inline]] void HighPass(const PortTerm* inputs, float* output) noexcept
    {
        const PortTerm* t = inputs;
        const float x = EvaluatePort(t);
        const float freqHz = EvaluatePort(t);
        const float q = EvaluatePort(t);
        const Shape s = Prepare(freqHz, q);
        const float a1 = s.cs * -2.0f;
        const float a2 = 1.0f - s.alpha;
        const float b1 = static_cast<float>(-1.0 - static_cast<double>(s.cs));
        const float b0 = -0.5f * b1;
        const float y = x * (b0 * s.r) + x2 * (b0 * s.r) - y2 * (a2 * s.r) + x1 * (b1 * s.r)
                        - y1 * (a1 * s.r);
        Store(x, y, output);
    }

    [[gnu::always_inline]] void BandPass(const PortTerm* inputs, float* output) noexcept
    {
        const PortTerm* t = inputs;
        const float x = EvaluatePort(t);
        const float freqHz = EvaluatePort(t);
        const float q = EvaluatePort(t);
        const Shape s = Prepare(freqHz, q);
        const float a1 = s.cs * -2.0f;
        const float a2 = 1.0f - s.alpha;
        const float b2 = 0.0f - s.alpha;
        const float y = x * (s.alpha * s.r) + x2 * (b2 * s.r) - y2 * (a2 * s.r) - y1 * (a1 * s.r);
        Store(x, y, output);
    }

    // Four steps of one type, none of which reads the output of one before
    // it in the group: their ports are read first, then the four filters
    // run side by side. A chain of four, whose INPUT may read the filters
    // before them: FREQ and Q are read and the coefficients computed side
    // by side, then each filter reads INPUT and runs in order; a run of
    // chains takes the coefficients of each group while the group before
    // it runs. The group's ports 0 to 2 are INPUT, FREQ and Q, in the order
    // co_IIRFilter collects them; its state rows hold the histories and
    // angular factors and the last angles with their sines and cosines,
    // taken from the bodies by AdoptState when the group is formed. A run
    // of groups (StepGroup::run) is entered once and runs them one after
    // another. Each step has an SSE2 form and an AVX2 form (kSse2Kernels,
    // kAvx2Kernels); both give the same bits, and the tests run both.
    enum StateRow : int {
        kY1Row,
        kY2Row,
        kX1Row,
        kX2Row,
        kAngularFactorRow,
        kLastAngleRow,
        kLastSineRow,
        kLastCosineRow
    };
    static void AdoptState(StepGroup& group) noexcept;

    // The runs of group steps and of chain steps of each type, by
    // FilterType, in one instruction set's form; kKernels holds the form
    // chosen for this processor when the engine loads.
    enum FilterType : int { kLowPassType, kHighPassType, kBandPassType, kFilterTypeCount };
    using GroupRun = void (*)(StepGroup* groups, int count) noexcept;
    struct GroupKernels {
        GroupRun groups[kFilterTypeCount];
        GroupRun chains[kFilterTypeCount];
    };
    static const GroupKernels kSse2Kernels;
    static const GroupKernels kAvx2Kernels;
    static const GroupKernels kKernels;
    static void LowPassGroups(StepGroup* groups, int count) noexcept;
    static void HighPassGroups(StepGroup* groups, int count) noexcept;
    static void BandPassGroups(StepGroup* groups, int count) noexcept;
    static void LowPassChains(StepGroup* groups, int count) noexcept;
    static void HighPassChains(StepGroup* groups, int count) noexcept;
    static void BandPassChains(StepGroup* groups, int count) noexcept;
};

} // namespace DSP_OBJECTS
