#include "PeriodAdapter.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace platform::drivers {
namespace {

void ToRing(float* ring, int capacity, int at, const float* from, int frames) noexcept
{
    const int first = std::min(frames, capacity - at);
    std::memcpy(ring + at, from, sizeof(float) * static_cast<std::size_t>(first));
    std::memcpy(ring, from + first, sizeof(float) * static_cast<std::size_t>(frames - first));
}

void FromRing(const float* ring, int capacity, int at, float* to, int frames) noexcept
{
    const int first = std::min(frames, capacity - at);
    std::memcpy(to, ring + at, sizeof(float) * static_cast<std::size_t>(first));
    std::memcpy(to + first, ring, sizeof(float) * static_cast<std::size_t>(frames - first));
}

} // namespace

bool PeriodAdapter::Prepare(const std::vector<Halves>& inputs, const std::vector<Halves>& outputs,
                            int frames)
{
    Release();
    if (frames < 1)
        return false;
    // Before a cycle the FIFOs hold frames - 1 frames between them; a cycle
    // adds at most kMaxPeriod to the input's, and the output's holds less
    // than a period plus a block.
    const int ringFrames = frames + kMaxPeriod;
    try {
        inputHalves = inputs;
        outputHalves = outputs;
        inputRing.assign(inputs.size() * static_cast<std::size_t>(ringFrames), 0.0f);
        outputRing.assign(outputs.size() * static_cast<std::size_t>(ringFrames), 0.0f);
    } catch (const std::bad_alloc&) {
        Release();
        return false;
    }
    capacity = ringFrames;
    blockFrames = frames;
    Restart();
    return true;
}

void PeriodAdapter::Restart() noexcept
{
    std::fill(inputRing.begin(), inputRing.end(), 0.0f);
    std::fill(outputRing.begin(), outputRing.end(), 0.0f);
    inputStart = inputCount = outputStart = 0;
    outputCount = AddedLatency();
    nextHalf = 0;
}

void PeriodAdapter::Release() noexcept
{
    inputHalves.clear();
    outputHalves.clear();
    inputRing.clear();
    outputRing.clear();
    capacity = blockFrames = 0;
    inputStart = inputCount = outputStart = outputCount = nextHalf = 0;
}

bool PeriodAdapter::Cycle(const float* const* input, float* const* output, int frames,
                          BlockSwitch blockSwitch, void* context) noexcept
{
    if (frames < 1 || frames > kMaxPeriod || blockFrames < 1)
        return false;
    const std::size_t ring = static_cast<std::size_t>(capacity);

    const int writeAt = (inputStart + inputCount) % capacity;
    for (std::size_t c = 0; c < inputHalves.size(); ++c)
        ToRing(inputRing.data() + c * ring, capacity, writeAt, input[c], frames);
    inputCount += frames;

    // Whenever the output needs a block, the input holds one: the two
    // counts add up to blockFrames - 1 + frames here.
    while (outputCount < frames) {
        const int half = nextHalf;
        for (std::size_t c = 0; c < inputHalves.size(); ++c)
            FromRing(inputRing.data() + c * ring, capacity, inputStart, inputHalves[c].half[half],
                     blockFrames);
        inputStart = (inputStart + blockFrames) % capacity;
        inputCount -= blockFrames;

        blockSwitch(context, half);

        const int at = (outputStart + outputCount) % capacity;
        for (std::size_t c = 0; c < outputHalves.size(); ++c)
            ToRing(outputRing.data() + c * ring, capacity, at, outputHalves[c].half[half],
                   blockFrames);
        outputCount += blockFrames;
        nextHalf = half ^ 1;
    }

    for (std::size_t c = 0; c < outputHalves.size(); ++c)
        FromRing(outputRing.data() + c * ring, capacity, outputStart, output[c], frames);
    outputStart = (outputStart + frames) % capacity;
    outputCount -= frames;
    return true;
}

} // namespace platform::drivers
