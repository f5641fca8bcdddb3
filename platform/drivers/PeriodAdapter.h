#pragma once
// The bridge between a server whose period may take any size, and change
// between any two of its cycles, and a host that renders blocks of one
// fixed size into a driver's two half-buffers per channel. A FIFO on each
// side: each cycle puts the server's input frames into the input FIFO,
// has the host render as many blocks as the output FIFO needs to give the
// cycle its frames, and takes the cycle's output from there.
//
// The output lags the input by a number of frames that both FIFOs hold
// between them. While the period is a multiple of the block the lag is 0:
// each cycle renders its own frames. A period that is not calls for a lag
// of up to blockFrames - 1 (a cycle of one frame may have to render a
// whole block from the one frame it brought). That lag is taken once, when
// a cycle first comes with a new period: silence enters the output there,
// exactly as much as the new period needs for as long as it holds, and
// the lag never shrinks again, since that would drop frames. No frame is
// ever lost, repeated or moved otherwise.
//
// Prepare, Restart and Release run while no cycle runs; Cycle runs on the
// server's process thread and only copies and calls: it allocates nothing
// and takes no lock.

#include <atomic>
#include <vector>

namespace platform::drivers {

class PeriodAdapter {
public:
    // The largest period a server gives (JACK's own limit).
    static constexpr int kMaxPeriod = 8192;

    // The host's block: renders from the inputs' half `bufferIndex` into
    // the outputs' half of the same index.
    using BlockSwitch = void (*)(void* context, int bufferIndex);

    // A channel's two half-buffers of blockFrames frames each.
    struct Halves {
        float* half[2];
    };

    // Sizes the FIFOs for these channels and blocks, and restarts; false
    // without memory (nothing is kept then).
    bool Prepare(const std::vector<Halves>& inputs, const std::vector<Halves>& outputs,
                 int blockFrames);
    // Empties the FIFOs and starts again with the first half and no lag.
    void Restart() noexcept;
    void Release() noexcept;
    // The frames by which the output lags what the host rendered; may be
    // read on any thread while cycles run.
    int AddedLatency() const { return lag.load(std::memory_order_relaxed); }

    // One server cycle of `frames` frames: input[c] for each input channel
    // in Prepare's order, output[c] for each output channel. False, with
    // nothing read or written, when `frames` is outside 1..kMaxPeriod.
    bool Cycle(const float* const* input, float* const* output, int frames, BlockSwitch blockSwitch,
               void* context) noexcept;

private:
    // Raises the lag to what a run of `frames`-frame periods needs from
    // the FIFOs' present state, with silence at the output's end.
    void TakeLagFor(int frames) noexcept;

    std::vector<Halves> inputHalves;
    std::vector<Halves> outputHalves;
    // One ring of `capacity` frames per channel, channel after channel.
    std::vector<float> inputRing;
    std::vector<float> outputRing;
    int capacity = 0;
    int blockFrames = 0;
    int inputStart = 0;
    int inputCount = 0;
    int outputStart = 0;
    int outputCount = 0;
    int nextHalf = 0;
    // The period of the last cycle, 0 before the first.
    int lastPeriod = 0;
    std::atomic<int> lag{0};
};

} // namespace platform::drivers
