// The engine's per-sample speed on the networks effects are made of, each
// with grouping of steps on and off (DORVE_STEP_GROUPS=0 at preparation),
// and the forking classes with the default team and with one thread, so
// that scripts/bench-under-load.sh can compare both on a busy machine.
// Rendered through the exports in blocks of 256 frames.

#include "BlockBenchmark.h"
#include "support/HeavyNetworks.h"
#include "support/TeamSize.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Sets the grouping switch for the preparations made while it lives.
class GroupingSwitch {
public:
    explicit GroupingSwitch(bool on)
    {
        if (on)
            unsetenv("DORVE_STEP_GROUPS");
        else
            setenv("DORVE_STEP_GROUPS", "0", 1);
    }
    ~GroupingSwitch() { unsetenv("DORVE_STEP_GROUPS"); }
    GroupingSwitch(const GroupingSwitch&) = delete;
    GroupingSwitch& operator=(const GroupingSwitch&) = delete;
};

void PrepareAndRender(benchmark::State& state, Network& net, bool grouping, int inPlanes,
                      int outPlanes, int warmUpBlocks = 1)
{
    {
        const GroupingSwitch groups(grouping);
        if (net.Prepare() != 0) {
            state.SkipWithError("prepare failed");
            return;
        }
    }
    std::vector<float> in(static_cast<std::size_t>(kBlock * std::max(inPlanes, 1)));
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<float>(0.5 * std::sin(0.01 * static_cast<double>(i)));
    RenderBlocks(state, net, in, outPlanes, warmUpBlocks);
}

int MakeOscillator(Network& net, int waveform, float pitchHz)
{
    const int osc = net.Make(L"OSCILLATOR");
    net.SetInt(osc, L"WAVEFORM", waveform);
    net.Base(osc, L"PITCH", pitchHz);
    net.Base(osc, L"PW", 0.0f);
    return osc;
}

// N oscillators of one waveform at spread pitches summed into one send.
void BM_SummedOscillators(benchmark::State& state)
{
    const int waveform = static_cast<int>(state.range(0));
    const int n = static_cast<int>(state.range(1));
    Network net;
    const int tx = net.Make(L"AUDIO_SEND");
    for (int i = 0; i < n; ++i)
        net.Patch(MakeOscillator(net, waveform, 110.0f + 3.7f * static_cast<float>(i)), L"OUTPUT",
                  tx, L"SEND", 1.0f / static_cast<float>(n));
    PrepareAndRender(state, net, state.range(2) != 0, 0, 1);
}
BENCHMARK(BM_SummedOscillators)
    ->ArgNames({"waveform", "n", "grouping"})
    ->ArgsProduct({{2}, {256}, {1, 0}})
    ->ArgsProduct({{0, 1}, {256}, {1, 0}});

// 64 low-pass biquads in series, FREQ moved every sample by a sine: every
// filter reads the one before it within the sample.
void BM_BiquadSeries(benchmark::State& state)
{
    Network net;
    const int rx = net.Make(L"AUDIO_RECEIVE");
    const int lfo = net.MakeSine(0.5f);
    int previous = rx;
    const wchar_t* previousOut = L"RECEIVE";
    for (int i = 0; i < 64; ++i) {
        const int filter = net.Make(L"FILTER");
        net.Patch(previous, previousOut, filter, L"INPUT");
        net.Base(filter, L"FREQ", 2000.0f + 20.0f * static_cast<float>(i));
        net.Patch(lfo, L"OUTPUT", filter, L"FREQ", 800.0f);
        net.Base(filter, L"Q", 2.0f);
        previous = filter;
        previousOut = L"OUTPUT";
    }
    net.Patch(previous, previousOut, net.Make(L"AUDIO_SEND"), L"SEND");
    PrepareAndRender(state, net, state.range(0) != 0, 1, 1);
}
BENCHMARK(BM_BiquadSeries)->ArgName("grouping")->Arg(1)->Arg(0);

// 256 independent biquads of one type on one input, each FREQ moved every
// sample by a sine, summed into one send.
void BM_BiquadParallel(benchmark::State& state)
{
    const int type = static_cast<int>(state.range(0));
    Network net;
    const int rx = net.Make(L"AUDIO_RECEIVE");
    const int lfo = net.MakeSine(0.5f);
    const int tx = net.Make(L"AUDIO_SEND");
    for (int i = 0; i < 256; ++i) {
        const int filter = net.Make(L"FILTER");
        net.SetInt(filter, L"TYPE", type);
        net.Patch(rx, L"RECEIVE", filter, L"INPUT");
        net.Base(filter, L"FREQ", 200.0f + 30.0f * static_cast<float>(i));
        net.Patch(lfo, L"OUTPUT", filter, L"FREQ", 100.0f);
        net.Base(filter, L"Q", 2.0f);
        net.Patch(filter, L"OUTPUT", tx, L"SEND", 1.0f / 256.0f);
    }
    PrepareAndRender(state, net, state.range(1) != 0, 1, 1);
}
BENCHMARK(BM_BiquadParallel)->ArgNames({"type", "grouping"})->ArgsProduct({{0, 1, 2}, {1, 0}});

// One delay line of 1 s with 32 linear taps at 20 + 30k ms, each swept
// +-5 ms by a sine of its own at 0.1 + 0.05k Hz, their mean fed back at 0.5
// within the sample and sent out: the peers' delay workload.
void BM_DelayTaps32(benchmark::State& state)
{
    constexpr int kTaps = 32;
    Network net;
    const int rx = net.Make(L"AUDIO_RECEIVE");
    std::vector<int> lfos;
    for (int k = 0; k < kTaps; ++k)
        lfos.push_back(net.MakeSine(static_cast<float>(0.1 + 0.05 * k)));
    const int delay = net.Make(L"DELAY_BODY");
    net.Set(delay, L"MAX_TIME", 1000.0f);
    net.Patch(rx, L"RECEIVE", delay, L"INPUT", 0.1f);
    std::vector<int> taps;
    for (int k = 0; k < kTaps; ++k) {
        const int tap = net.Make(L"DELAY_TAP");
        net.Base(tap, L"TIME", static_cast<float>(20.0 + 30.0 * k));
        net.Patch(lfos[static_cast<std::size_t>(k)], L"OUTPUT", tap, L"TIME", 5.0f);
        net.Base(tap, L"FEED_BACK", 100.0f * 0.5f / kTaps);
        net.Append(delay, tap);
        taps.push_back(tap);
    }
    const int tx = net.Make(L"AUDIO_SEND");
    for (const int tap : taps)
        net.Patch(tap, L"OUTPUT", tx, L"SEND", 1.0f / kTaps);
    PrepareAndRender(state, net, state.range(0) != 0, 1, 1);
}
BENCHMARK(BM_DelayTaps32)->ArgName("grouping")->Arg(1)->Arg(0);

// A 2 s response; threads 0 is the runtime's default team.
void BM_Convolution2s(benchmark::State& state)
{
    const TeamSize team(static_cast<int>(state.range(1)));
    Network net;
    AddConvolver(net, DecayingNoise(2 * kRateHz, 3), static_cast<int>(state.range(0)));
    PrepareAndRender(state, net, state.range(2) != 0, 1, 1, 4);
}
BENCHMARK(BM_Convolution2s)
    ->ArgNames({"fft_size", "threads", "grouping"})
    ->ArgsProduct({{1, 3}, {1, 0}, {1, 0}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// The forking classes with the default team (threads 0) and one thread:
// convolvers of a 2 s response at partitions of 512 and 2048 samples and
// 400 windowed-sinc readers on one recording table. (The resampler's are
// BM_WideLatency10 in the resampler benchmarks.)
void BM_ForkingConvolver(benchmark::State& state)
{
    const TeamSize team(static_cast<int>(state.range(1)));
    Network net;
    AddConvolver(net, DecayingNoise(2 * kRateHz, 3), state.range(0) == 512 ? 3 : 5);
    PrepareAndRender(state, net, true, 1, 1, 4);
}
BENCHMARK(BM_ForkingConvolver)
    ->ArgNames({"partition", "threads"})
    ->ArgsProduct({{512, 2048}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void BM_ForkingSincReaders(benchmark::State& state)
{
    const TeamSize team(static_cast<int>(state.range(0)));
    Network net;
    AddRecordingTableReaders(net, 400, 1);
    PrepareAndRender(state, net, true, 1, 1, 4);
}
BENCHMARK(BM_ForkingSincReaders)
    ->ArgName("threads")
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
