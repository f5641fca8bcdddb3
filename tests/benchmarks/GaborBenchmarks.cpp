// Per-sample cost of a Gabor filter rendered through the exports in blocks
// of 256 frames: one input feeds every element, one output sums every
// envelope.

#include "BlockBenchmark.h"

#include <vector>

namespace {

// Arguments: the number of elements (4 or at least 8 run the packed layout,
// others the scalar one) and WIDTH in periods of 1000 Hz.
void BM_GaborFilter(benchmark::State& state)
{
    const int elements = static_cast<int>(state.range(0));
    const float width = static_cast<float>(state.range(1));
    Network net;
    const int rx = net.Make(L"AUDIO_RECEIVE");
    const int filter = net.Make(L"GABOR_FILTER");
    net.Set(filter, L"FREQ", 1000.0f);
    net.Set(filter, L"WIDTH", width);
    const int tx = net.Make(L"AUDIO_SEND");
    for (int i = 0; i < elements; ++i) {
        const int element = net.Make(L"GABOR_ELEMENT");
        net.Append(filter, element);
        net.Patch(rx, L"RECEIVE", element, L"INPUT", 1.0f + 0.01f * static_cast<float>(i));
        net.Patch(element, L"ENVELOPE", tx, L"SEND", 1.0f / static_cast<float>(elements));
    }
    if (net.Prepare() != 0)
        state.SkipWithError("prepare failed");
    std::vector<float> in(kBlock);
    for (int t = 0; t < kBlock; ++t)
        in[static_cast<std::size_t>(t)] = (t % 48) < 24 ? 0.5f : -0.5f;
    std::vector<float> out(kBlock);
    for (auto _ : state) {
        net.Api().DoSample(in.data(), out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    ReportPerSample(state);
}
BENCHMARK(BM_GaborFilter)->Args({32, 4})->Args({32, 100})->Args({1, 4})->Args({7, 4})->Args({8, 4});

} // namespace
