#pragma once
// The delay's body: a circular line with guard values after its end, the
// constant taps' delays and feedbacks, and the sinc kernel every windowed
// tap reads. DoDSP runs on the audio thread, once per sample.

#include "engine/core/AlignedFloats.h"
#include "engine/core/LookupTable.h"
#include "engine/core/PortEvaluation.h"
#include "engine/core/StepGroup.h"

#include <memory>

namespace DSP_OBJECTS {

// The TIME and FEED_BACK ports of four consecutive linear taps, in the
// forms a group step reads (StepGroup.h).
struct LinearTapGroup {
    GroupPort time;
    GroupPort feedback;
};

struct Delay {
    // Values written after the end of the line repeat its first values, so
    // that interpolating reads run past the end without a wrap test.
    static constexpr int kGuardCount = 24;
    static constexpr int kSincPoints = 24;

    AlignedFloatPtr line;           // lineLength + kGuardCount values
    float* tapOutputs = nullptr;    // cell of the first tap in body order
    AlignedIntPtr constDelays;      // whole samples, one per constant tap
    AlignedFloatPtr constFeedbacks; // fractions, one per constant tap
    LookupTable sinc;               // descriptor only; the run object owns the data
    float maxTime = 0.0f;           // ms
    float samplesPerMs = 0.0f;
    int writePos = 0;
    int lineLength = 0;
    int constTapEnd = 0;
    int linearTapEnd = 0;
    int tapEnd = 0;
    // End of the positions that hold the line's own values, guard values
    // included: a guard value is written only while the write position is
    // below both the guard count and the line length.
    int readEnd = 0;
    // The linear taps four at a time, from the first in body order, made
    // by FormTapGroups when steps are grouped: the rest of the linear taps
    // read their ports from portsAfterGroups on, the sinc taps from
    // portsAfterLinearTaps on.
    std::unique_ptr<LinearTapGroup[]> linearGroups;
    int linearGroupCount = 0;
    const PortTerm* portsAfterGroups = nullptr;
    const PortTerm* portsAfterLinearTaps = nullptr;
    // Whether the groups run two at a time in AVX2 (LinearTapPairsWide):
    // where the processor has it (simd::kHasAvx2). Both ways give
    // the same bits.
    bool wideGroups = false;

    // Writes the input plus every tap's feedback into the line and returns
    // that value (THRU); the taps' outputs go to their cells. Ports, read in
    // the order co_Delay collects them: INPUT, then TIME and FEED_BACK of
    // every linear tap, then of every sinc tap, each in append order; the
    // constant taps have none. Linear taps in groups are read as
    // GroupedLinearTaps reads them.
    float DoDSP(const PortTerm* inputs) noexcept;

    // s plus the feedback of every linear tap, those of linearGroups four
    // at a time: their ports first, then their positions and
    // interpolations side by side, then each one's feedback added to s in
    // body order, with a single tap's arithmetic in every lane, so the
    // bits are those of the taps one at a time. Out of line, so that the
    // delays without groups run as they would without this path.
    [[gnu::noinline]] float GroupedLinearTaps(float s) noexcept;

    // s plus the feedback of the linear taps of linearGroups, two groups
    // at a time, the last of an odd count left out: GroupedLinearTaps's
    // arithmetic in eight lanes, with AVX2. Entered only where the
    // processor has it.
    float LinearTapPairsWide(float s) noexcept;

    // The values at positions index[j] and index[j] + 1 of the line for
    // four read positions, any of which may lie outside the line and its
    // guard values: those are taken modulo the line length. The rare path
    // of the grouped reads, out of line.
    void ReadNeighbours(const int* index, float* early, float* late) const noexcept;

    // Describes the ports of every four linear taps from the step's first
    // term `inputs`, for DoDSP to read them in groups: 1 when there are
    // four or more, 0 when there are fewer, -1 when the descriptions cannot
    // be allocated.
    int FormTapGroups(const PortTerm* inputs) noexcept;
};

} // namespace DSP_OBJECTS
