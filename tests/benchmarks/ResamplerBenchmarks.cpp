// Cost of a stereo resampler per outer sample, rendered through the exports
// in blocks of 256 frames at 48 kHz: the minimum-latency set-up of the
// scratch effects (inner rates 8 to 100 kHz) with a small inner network,
// the defaults, and LATENCY 10; each on one and on two threads. A wide
// set-up (many entrances and exits) shows where forking pays.

#include "BlockBenchmark.h"
#include "support/TeamSize.h"

#include <vector>

namespace {

struct Setup {
    float minRate;
    float maxRate;
    float latencyMs;
    int channels;
};

// A target rate of 0 sweeps the inner rate between the limits with a 2 Hz
// sine, as a scratch gesture does.
void Build(Network& net, const Setup& s, float targetRate)
{
    const int resampler = net.Make(L"RESAMPLER");
    net.Set(resampler, L"MIN_RATE", s.minRate);
    net.Set(resampler, L"MAX_RATE", s.maxRate);
    net.Set(resampler, L"LATENCY", s.latencyMs);
    net.Base(resampler, L"ALIAS", 0);
    if (targetRate > 0) {
        net.Base(resampler, L"SAMPLING_RATE", targetRate);
    } else {
        const int lfo = net.MakeSine(2.0f);
        net.Base(resampler, L"SAMPLING_RATE", 0.5f * (s.minRate + s.maxRate));
        net.Patch(lfo, L"OUTPUT", resampler, L"SAMPLING_RATE", 0.5f * (s.maxRate - s.minRate));
    }
    // Inside: a quiet sine mixed into every channel.
    const int tone = net.MakeSine(440.0f);
    net.Append(resampler, tone);
    for (int c = 0; c < s.channels; ++c) {
        const int rx = net.Make(L"AUDIO_RECEIVE");
        const int entrance = net.Make(L"RS_ENTRANCE");
        const int exit = net.Make(L"RS_EXIT");
        const int tx = net.Make(L"AUDIO_SEND");
        net.Append(resampler, entrance);
        net.Append(resampler, exit);
        net.Patch(rx, L"RECEIVE", entrance, L"RECEIVE");
        net.Patch(entrance, L"SEND", exit, L"RECEIVE");
        net.Patch(tone, L"OUTPUT", exit, L"RECEIVE", 0.1f);
        net.Patch(exit, L"SEND", tx, L"SEND");
    }
}

void Render(benchmark::State& state, const Setup& s, float targetRate)
{
    const int threads = static_cast<int>(state.range(1));
    Network net;
    Build(net, s, targetRate);
    if (net.Prepare() != 0) {
        state.SkipWithError("prepare failed");
        return;
    }
    const std::size_t planes = static_cast<std::size_t>(s.channels);
    std::vector<float> in(kBlock * planes);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = 0.25f * static_cast<float>((i * 7919) % 17) / 17.0f;
    // Threads 0: the runtime's default team.
    const TeamSize team(threads);
    // 200 untimed blocks let the rate glide to its target and the thread
    // team start.
    RenderBlocks(state, net, in, s.channels, 200, "ns_per_outer_sample");
}

// Minimum latency, inner rates 8 to 100 kHz: the scratch effects.
void BM_ScratchMinimumLatency(benchmark::State& state)
{
    Render(state, {8000, 100000, 0, 2}, static_cast<float>(state.range(0)));
}
BENCHMARK(BM_ScratchMinimumLatency)
    ->ArgNames({"rate", "threads"})
    ->ArgsProduct({{8000, 48000, 100000, 0}, {1, 2}});

// The default limits (1 kHz to 1 MHz) and LATENCY 0.5.
void BM_Defaults(benchmark::State& state)
{
    Render(state, {1000, 1000000, 0.5f, 2}, static_cast<float>(state.range(0)));
}
BENCHMARK(BM_Defaults)->ArgNames({"rate", "threads"})->ArgsProduct({{8000, 48000, 100000}, {1, 2}});

// LATENCY 10 with the default limits: the longest histories.
void BM_Latency10(benchmark::State& state)
{
    Render(state, {1000, 1000000, 10, 2}, static_cast<float>(state.range(0)));
}
BENCHMARK(BM_Latency10)
    ->ArgNames({"rate", "threads"})
    ->ArgsProduct({{8000, 48000, 100000}, {1, 2}});

// Many channels with LATENCY 10 at an inner rate of 48 kHz: sums long
// enough to fork; where one and two threads break even sets the threshold.
void BM_WideLatency10(benchmark::State& state)
{
    Render(state, {1000, 1000000, 10, static_cast<int>(state.range(0))}, 48000);
}
BENCHMARK(BM_WideLatency10)
    ->ArgNames({"channels", "threads"})
    ->ArgsProduct({{2, 4, 8, 16, 32}, {1, 2}})
    ->Args({16, 0});

} // namespace
