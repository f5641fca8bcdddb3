#include "PeriodAdapter.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <numeric>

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
    // Before a cycle the FIFOs hold the lag, at most frames - 1 frames,
    // between them; a cycle adds at most kMaxPeriod to the input's, and the
    // output's holds less than a period plus a block.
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
    inputStart = inputCount = outputStart = outputCount = nextHalf = lastPeriod = 0;
    lag.store(0, std::memory_order_relaxed);
}

void PeriodAdapter::Release() noexcept
{
    inputHalves.clear();
    outputHalves.clear();
    inputRing.clear();
    outputRing.clear();
    capacity = blockFrames = 0;
    inputStart = inputCount = outputStart = outputCount = nextHalf = lastPeriod = 0;
    lag.store(0, std::memory_order_relaxed);
}

void PeriodAdapter::TakeLagFor(int frames) noexcept
{
    // A cycle renders blocks while the input holds more than the lag, so
    // it comes out short when the input then holds between the lag and a
    // block. The input's count at the start of each cycle runs through the
    // residues, modulo the block, of its present count plus multiples of
    // the period: every value that has the present count's remainder
    // modulo their greatest common divisor. The largest of them is the
    // lag that this period needs.
    const int step = std::gcd(frames, blockFrames);
    const int needed = blockFrames - step + inputCount % step;
    const int now = lag.load(std::memory_order_relaxed);
    if (needed <= now)
        return;
    const int silence = needed - now;
    const std::size_t ring = static_cast<std::size_t>(capacity);
    const int at = (outputStart + outputCount) % capacity;
    for (std::size_t c = 0; c < outputHalves.size(); ++c) {
        float* channel = outputRing.data() + c * ring;
        const int first = std::min(silence, capacity - at);
        std::fill(channel + at, channel + at + first, 0.0f);
        std::fill(channel, channel + (silence - first), 0.0f);
    }
    outputCount += silence;
    lag.store(needed, std::memory_order_relaxed);
}

bool PeriodAdapter::Cycle(const float* const* input, float* const* output, int frames,
                          BlockSwitch blockSwitch, void* context) noexcept
{
    if (frames < 1 || frames > kMaxPeriod || blockFrames < 1)
        return false;
    if (frames != lastPeriod) {
        TakeLagFor(frames);
        lastPeriod = frames;
    }
    const std::size_t ring = static_cast<std::size_t>(capacity);

    const int writeAt = (inputStart + inputCount) % capacity;
    for (std::size_t c = 0; c < inputHalves.size(); ++c)
        ToRing(inputRing.data() + c * ring, capacity, writeAt, input[c], frames);
    inputCount += frames;

    // Whenever the output needs a block, the input holds one: the two
    // counts add up to the lag plus `frames` here, and the lag suits the
    // period.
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
