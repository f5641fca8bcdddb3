// Per-sample cost of the delay with many interpolating taps and of the
// compressor with linked and separate channels, rendered through the
// exports in blocks of 256 frames.

#include "BlockBenchmark.h"

#include <cmath>
#include <vector>

namespace {

// Planes of slowly swelling noise, so that compressors keep changing gain.
std::vector<float> InputPlanes(int planes)
{
    std::vector<float> in(static_cast<std::size_t>(kBlock * planes));
    unsigned state = 1u;
    for (std::size_t i = 0; i < in.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        const float noise = static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
        in[i] = noise
                * static_cast<float>(0.1
                                     + 0.9 * std::fabs(std::sin(static_cast<double>(i) * 0.01)));
    }
    return in;
}

void Render(benchmark::State& state, Network& net, int inPlanes, int outPlanes)
{
    if (net.Prepare() != 0) {
        state.SkipWithError("prepare failed");
        return;
    }
    const std::vector<float> in = InputPlanes(inPlanes);
    std::vector<float> out(static_cast<std::size_t>(kBlock * outPlanes));
    for (auto _ : state) {
        net.Api().DoSample(in.data(), out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    ReportPerSample(state);
}

// One delay line of 1 s with N patchable taps of one accuracy (0 linear,
// 1 windowed sinc), their times swept by an oscillator and their outputs
// summed into one send with a little feedback.
void BM_DelayTaps(benchmark::State& state)
{
    const int taps = static_cast<int>(state.range(0));
    const int accuracy = static_cast<int>(state.range(1));
    Network net;
    const int rx = net.Make(L"AUDIO_RECEIVE");
    const int lfo = net.MakeSine(0.5f);
    const int delay = net.Make(L"DELAY_BODY");
    net.Set(delay, L"MAX_TIME", 1000.0f);
    net.Patch(rx, L"RECEIVE", delay, L"INPUT");
    const int tx = net.Make(L"AUDIO_SEND");
    for (int k = 0; k < taps; ++k) {
        const int tap = net.Make(L"DELAY_TAP");
        net.SetInt(tap, L"ACCURACY", accuracy);
        net.Base(tap, L"TIME", 20.0f + 25.0f * static_cast<float>(k));
        net.Patch(lfo, L"OUTPUT", tap, L"TIME", 3.0f);
        net.Base(tap, L"FEED_BACK", 1.0f);
        net.Append(delay, tap);
        net.Patch(tap, L"OUTPUT", tx, L"SEND", 1.0f / static_cast<float>(taps));
    }
    Render(state, net, 1, 1);
}
BENCHMARK(BM_DelayTaps)->Args({32, 0})->Args({8, 1})->ArgNames({"taps", "sinc"});

// One compressor over N channels, linked or not, with the mean detector,
// smoothing and 2 ms of look-ahead.
void BM_Compressor(benchmark::State& state)
{
    const int channels = static_cast<int>(state.range(0));
    const int link = static_cast<int>(state.range(1));
    Network net;
    std::vector<int> receives;
    for (int i = 0; i < channels; ++i)
        receives.push_back(net.Make(L"AUDIO_RECEIVE"));
    const int comp = net.Make(L"COMPRESSOR");
    net.Set(comp, L"THRESHOLD", -20.0f);
    net.Set(comp, L"RATIO", 4.0f);
    net.SetInt(comp, L"TYPE", 1);
    net.SetInt(comp, L"LINK", link);
    net.Set(comp, L"ATTACK", 1.0f);
    net.Set(comp, L"RELEASE", 50.0f);
    net.Set(comp, L"LOOKAHEAD", 2.0f);
    for (int i = 0; i < channels; ++i) {
        const int element = net.Make(L"COMP_ELEMENT");
        net.Append(comp, element);
        net.Patch(receives[static_cast<std::size_t>(i)], L"RECEIVE", element, L"INPUT");
        const int tx = net.Make(L"AUDIO_SEND");
        net.Patch(element, L"OUTPUT", tx, L"SEND");
    }
    Render(state, net, channels, channels);
}
BENCHMARK(BM_Compressor)->Args({2, 1})->Args({16, 0})->ArgNames({"channels", "link"});

} // namespace
