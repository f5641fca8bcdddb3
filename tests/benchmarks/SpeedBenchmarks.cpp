// The engine's per-sample speed on the networks effects are made of, each
// with grouping of steps on and off (DORVE_STEP_GROUPS=0 at preparation),
// and the forking classes with the default team and with one thread, so
// that scripts/bench-under-load.sh can compare both on a busy machine.
// Rendered through the exports in blocks of 256 frames.

#include "BlockBenchmark.h"

#include <omp.h>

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

// Team size 0 leaves the runtime's default.
class Team {
public:
    explicit Team(int threads) : saved(omp_get_max_threads())
    {
        if (threads > 0)
            omp_set_num_threads(threads);
    }
    ~Team() { omp_set_num_threads(saved); }
    Team(const Team&) = delete;
    Team& operator=(const Team&) = delete;

private:
    int saved;
};

std::vector<float> Noise(std::size_t count, unsigned seed)
{
    std::vector<float> x(count);
    unsigned s = seed;
    for (float& v : x) {
        s = s * 1664525u + 1013904223u;
        v = static_cast<float>(s >> 8) / 8388608.0f - 1.0f;
    }
    return x;
}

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
    RenderBlocks(state, net, Noise(static_cast<std::size_t>(kBlock * std::max(inPlanes, 1)), 7),
                 outPlanes, warmUpBlocks);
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
    const int lfo = MakeOscillator(net, 2, 0.5f);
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
    const int lfo = MakeOscillator(net, 2, 0.5f);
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

// One delay line of 1 s with 32 linear taps swept by a sine, summed into
// one send with a little feedback.
void BM_DelayTaps32(benchmark::State& state)
{
    Network net;
    const int rx = net.Make(L"AUDIO_RECEIVE");
    const int lfo = MakeOscillator(net, 2, 0.5f);
    const int delay = net.Make(L"DELAY_BODY");
    net.Set(delay, L"MAX_TIME", 1000.0f);
    net.Patch(rx, L"RECEIVE", delay, L"INPUT");
    const int tx = net.Make(L"AUDIO_SEND");
    for (int k = 0; k < 32; ++k) {
        const int tap = net.Make(L"DELAY_TAP");
        net.Base(tap, L"TIME", 20.0f + 25.0f * static_cast<float>(k));
        net.Patch(lfo, L"OUTPUT", tap, L"TIME", 3.0f);
        net.Base(tap, L"FEED_BACK", 1.0f);
        net.Append(delay, tap);
        net.Patch(tap, L"OUTPUT", tx, L"SEND", 1.0f / 32.0f);
    }
    PrepareAndRender(state, net, state.range(0) != 0, 1, 1);
}
BENCHMARK(BM_DelayTaps32)->ArgName("grouping")->Arg(1)->Arg(0);

// One convolver element with a decaying noise response of the given
// milliseconds at FFT size s (partitions of 2^(s+6) samples).
void BuildConvolver(Network& net, int milliseconds, int fftSize)
{
    const int rx = net.Make(L"AUDIO_RECEIVE");
    const int conv = net.Make(L"CONVOLVER");
    net.SetInt(conv, L"FFT_SIZE", fftSize);
    const int element = net.Make(L"CONVOLVER_ELEMENT");
    std::vector<float> response = Noise(static_cast<std::size_t>(milliseconds) * kRateHz / 1000, 3);
    for (std::size_t j = 0; j < response.size(); ++j)
        response[j] *= static_cast<float>(
            std::exp(-6.9 * static_cast<double>(j) / response.size()));
    net.SetBulk(element, L"IR", response);
    net.Append(conv, element);
    net.Patch(rx, L"RECEIVE", conv, L"INPUT");
    net.Patch(element, L"OUTPUT", net.Make(L"AUDIO_SEND"), L"SEND");
}

// A 2 s response; threads 0 is the runtime's default team.
void BM_Convolution2s(benchmark::State& state)
{
    const Team team(static_cast<int>(state.range(1)));
    Network net;
    BuildConvolver(net, 2000, static_cast<int>(state.range(0)));
    PrepareAndRender(state, net, state.range(2) != 0, 1, 1, 4);
}
BENCHMARK(BM_Convolution2s)
    ->ArgNames({"fft_size", "threads", "grouping"})
    ->ArgsProduct({{1, 3}, {1, 0}, {1, 0}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// The forking classes with the default team (threads 0) and one thread:
// convolvers of a 2 s response at partitions of 512 and 2048 samples, 400
// windowed-sinc readers on one recording table, and a resampler of 16
// channels with LATENCY 10, whose sums fork.
void BM_ForkingConvolver(benchmark::State& state)
{
    const Team team(static_cast<int>(state.range(1)));
    Network net;
    BuildConvolver(net, 2000, state.range(0) == 512 ? 3 : 5);
    PrepareAndRender(state, net, true, 1, 1, 4);
}
BENCHMARK(BM_ForkingConvolver)
    ->ArgNames({"partition", "threads"})
    ->ArgsProduct({{512, 2048}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void BM_ForkingSincReaders(benchmark::State& state)
{
    const Team team(static_cast<int>(state.range(0)));
    constexpr int kReaders = 400;
    Network net;
    const int rx = net.Make(L"AUDIO_RECEIVE");
    const int table = net.Make(L"WAVETABLE_REC");
    net.Set(table, L"BUF_SIZE", 100.0f);
    net.SetInt(table, L"ACCURACY", 1);
    net.Patch(rx, L"RECEIVE", table, L"INPUT");
    const int send = net.Make(L"AUDIO_SEND");
    for (int i = 0; i < kReaders; ++i) {
        const int reader = net.Make(L"WAVE_READER");
        net.Base(reader, L"POSITION", 0.23f * static_cast<float>(i));
        net.Patch(rx, L"RECEIVE", reader, L"POSITION", 10.0f);
        net.Append(table, reader);
        net.Patch(reader, L"OUTPUT", send, L"SEND", 1.0f / kReaders);
    }
    PrepareAndRender(state, net, true, 1, 1, 4);
}
BENCHMARK(BM_ForkingSincReaders)
    ->ArgName("threads")
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void BM_ForkingResampler(benchmark::State& state)
{
    const Team team(static_cast<int>(state.range(0)));
    constexpr int kChannels = 16;
    Network net;
    const int resampler = net.Make(L"RESAMPLER");
    net.Set(resampler, L"LATENCY", 10.0f);
    net.Base(resampler, L"ALIAS", 0.0f);
    net.Base(resampler, L"SAMPLING_RATE", 48000.0f);
    for (int c = 0; c < kChannels; ++c) {
        const int rx = net.Make(L"AUDIO_RECEIVE");
        const int entrance = net.Make(L"RS_ENTRANCE");
        const int exit = net.Make(L"RS_EXIT");
        net.Append(resampler, entrance);
        net.Append(resampler, exit);
        net.Patch(rx, L"RECEIVE", entrance, L"RECEIVE");
        net.Patch(entrance, L"SEND", exit, L"RECEIVE");
        net.Patch(exit, L"SEND", net.Make(L"AUDIO_SEND"), L"SEND");
    }
    PrepareAndRender(state, net, true, kChannels, kChannels, 200);
}
BENCHMARK(BM_ForkingResampler)
    ->ArgName("threads")
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
