#pragma once
// The compressor's body: detector, gain computer and two-stage gain
// smoothing for every channel, with optional mean detection, linked gain
// and look-ahead. Per-channel arrays and ring rows are padded to a multiple
// of four channels so that the many-channel body works four at a time. The
// three DoDSP bodies run on the audio thread, once per sample, and give the
// same results; they differ in where they keep their channel state.

#include "engine/core/AlignedFloats.h"
#include "engine/core/PortEvaluation.h"

namespace DSP_OBJECTS {

struct Compressor {
    int channelCount = 0;
    bool meanDetector = false;
    bool linked = false;
    bool lookAhead = false;
    float threshold = 1.0f; // linear
    float meanScale = 1.0f; // 1 / window length of the mean detector
    float invRatio = 1.0f;
    float attackCoef = 1.0f;  // while the gain falls
    float releaseCoef = 1.0f; // while the gain rises

    // Two channels or more: four arrays of rowStride floats, 16-byte
    // aligned: the current inputs, their squares, the running means of the
    // squares and the first smoothing stage.
    AlignedFloatPtr channelBlock;
    float* squares = nullptr;
    float* means = nullptr;
    float* stages = nullptr;
    // One channel: the same state in place.
    float input = 0.0f;
    float square = 0.0f;
    float mean = 0.0f;
    float stage = 1.0f;

    float* outputs = nullptr; // channel i's OUTPUT cell at +i
    float* gains = nullptr;   // channel i's GAIN cell at +i, or the shared one

    // Mean detector: rows of one square per channel, rowStride apart.
    AlignedFloatPtr meanRing;
    int meanPos = 0;
    int meanRingLength = 0;
    int meanRowStride = 0;
    int meanRowCount = 0;
    // Look-ahead: rows of one input per channel, rowStride apart.
    AlignedFloatPtr aheadRing;
    int aheadPos = 0;
    int aheadRingLength = 0;
    int aheadRowStride = 0;
    int aheadRowCount = 0;

    // The three bodies read their ports in the order co_Compressor collects
    // them: every element's INPUT, in append order.
    void DoDSP(const PortTerm* inputs) noexcept;  // one channel
    void DoDSP1(const PortTerm* inputs) noexcept; // two channels
    void DoDSP2(const PortTerm* inputs) noexcept; // three or more

    // Two channels or more: stores the squares' row in the mean detector's
    // ring and returns the row written M samples before.
    const float* MeanRowAndAdvance() noexcept;
    // The sum over the window of channel i's squares, scaled. Used when the
    // running sum stops being a finite number: subtracting a NaN or an
    // infinite square again would leave it NaN for good, while the sum over
    // the window is finite again as soon as the bad square has left it.
    float RecomputeMean(int channel) const noexcept;
    // Two channels or more: stores the inputs' row in the look-ahead ring
    // and returns the row written L samples before.
    const float* AheadRowAndAdvance(const float* row) noexcept;
};

} // namespace DSP_OBJECTS
