#pragma once
// The body of a "RESAMPLER": time-stamped histories of the entrances' outer
// values and of the exits' inner values, the gliding inner rate, and the
// inner program it runs once per inner sample by re-entering the
// interpreter. DoDSP runs on the audio thread; its sums over entrances and
// exits may fork an OpenMP team from there.

#include "engine/core/AlignedFloats.h"
#include "engine/core/DSPEngine.h"
#include "engine/core/LookupTable.h"

#include <cstdint>
#include <memory>

namespace DSP_OBJECTS {

// The history slots an input kernel covers: the run [firstBegin, firstEnd)
// and then [secondBegin, secondEnd). Every run starts on a multiple of 4.
struct ResamplerWindow {
    int firstBegin;
    int firstEnd;
    int secondBegin;
    int secondEnd;

    int Length() const noexcept { return (firstEnd - firstBegin) + (secondEnd - secondBegin); }

    static ResamplerWindow Whole(int length) noexcept { return {0, length, 0, 0}; }

    // The newest values of a ring of `length` slots (written next at
    // `writePos`) that a kernel delayed by `delay` outer samples reaches,
    // widened back to a multiple of 4 so that its loads stay aligned.
    static ResamplerWindow Newest(int writePos, int length, float delay) noexcept
    {
        const float reach = 2.0f * delay + 3.0f;
        // Comparing before the conversion keeps a huge or non-finite delay
        // from overflowing it: such a window is the whole ring anyway.
        if (!(reach < static_cast<float>(length)))
            return Whole(length);
        int back = static_cast<int>(reach);
        if (static_cast<float>(back) < reach)
            ++back;
        int oldest = writePos - back;
        if (oldest < 0)
            oldest += length;
        const int begin = oldest & ~3;
        if (back + (oldest - begin) >= length)
            return Whole(length);
        if (begin < writePos)
            return {begin, writePos, 0, 0};
        return {0, writePos, begin, length};
    }
};

struct Resampler {
    int entranceCount = 0;
    int exitCount = 0;
    int inLength = 0;
    int inPos = 0;
    int outLength = 0;
    int outPos = 0;
    float fixedLatency = 0.0f;
    float minLatencyScale = 0.0f;
    float halfWidth = 0.0f;
    float rateStage1 = 0.0f;
    float innerRate = 0.0f;
    float clock = 0.0f;
    float phase = 0.0f;
    float outerRate = 0.0f;
    float outerPeriod = 0.0f;
    float minRate = 0.0f;
    float maxRate = 0.0f;
    // The entrances' outer values, then the inner program's inputs, then its
    // outputs.
    std::unique_ptr<float[]> entranceValues;
    float* exitOutputs = nullptr;
    float* innerInputs = nullptr;
    float* innerOutputs = nullptr;
    // One aligned block, seen through the six arrays that follow: input
    // stamps, output stamps, input weights, input rings, output weights,
    // output rings.
    AlignedFloatPtr histories;
    float* inStamps = nullptr;
    float* inWeights = nullptr;
    float* inRings = nullptr;
    float* outStamps = nullptr;
    float* outWeights = nullptr;
    float* outRings = nullptr;
    LookupTable sinc;
    std::uint32_t pendingEdges = 0;
    const DSPEngine::structDSP_STEP* innerProgram = nullptr;

    // Sets up a new record for `entrances` entrances and `exits` exits: the
    // histories sized from the engine rate, the inner rate limits, LATENCY
    // and the windowed-sinc table (the run object's, copied), the inner rate
    // starting at the minimum. 0, or -1 after error 102 when a size is beyond
    // reach or an allocation fails; what was allocated stays with the record.
    int Init(float outerRateHz, float minRateHz, float maxRateHz, float latencyMs,
             const LookupTable& sincTable, int entrances, int exits);

    // One outer sample; returns the delay of one conversion in ms. Ports,
    // read in the order co_Resampler collects them: SAMPLING_RATE, ALIAS,
    // then every entrance's RECEIVE in append order.
    float DoDSP(const PortTerm* inputs, DSPEngine* engine, std::uint32_t clickEdges) noexcept;

private:
    float Kernel(float position) const noexcept;
    void FillWeights(const float* stamps, float* weights, int begin, int end, float target,
                     float step, float gain) const noexcept;
    static bool WorthForking(int count, int length) noexcept;
    void SumInput(int k, const ResamplerWindow& window) noexcept;
    void SumOutput(int e) noexcept;
    // Parallel over entrances or exits when the work pays for a fork; each
    // iteration writes only its own result, so the thread count never
    // changes a value.
    void SumInputs(const ResamplerWindow& window) noexcept;
    void SumOutputs() noexcept;
};

} // namespace DSP_OBJECTS
