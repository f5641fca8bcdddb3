#pragma once
// The delay's body: a circular line with guard values after its end, the
// constant taps' delays and feedbacks, and the sinc kernel every windowed
// tap reads. DoDSP runs on the audio thread, once per sample.

#include "engine/core/LookupTable.h"
#include "engine/core/PortEvaluation.h"

namespace DSP_OBJECTS {

struct Delay {
    // Values written after the end of the line repeat its first values, so
    // that interpolating reads run past the end without a wrap test.
    static constexpr int kGuardCount = 24;
    static constexpr int kSincPoints = 24;

    float* line = nullptr;           // lineLength + kGuardCount values
    float* tapOutputs = nullptr;     // cell of the first tap in body order
    int* constDelays = nullptr;      // whole samples, one per constant tap
    float* constFeedbacks = nullptr; // fractions, one per constant tap
    LookupTable sinc;                // descriptor only; the run object owns the data
    float maxTime = 0.0f;            // ms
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

    Delay() = default;
    Delay(const Delay&) = delete;
    Delay& operator=(const Delay&) = delete;
    // Frees the line and the constant taps' arrays; the lookup data stays
    // the run object's.
    ~Delay();

    // Writes the input plus every tap's feedback into the line and returns
    // that value (THRU); the taps' outputs go to their cells. Ports, read in
    // the order co_Delay collects them: INPUT, then TIME and FEED_BACK of
    // every linear tap, then of every sinc tap, each in append order; the
    // constant taps have none.
    float DoDSP(const PortTerm* inputs) noexcept;
};

} // namespace DSP_OBJECTS
