// Cost of the FFT kernels, of an OpenMP fork and join on the audio thread,
// and of the convolver and the FFT filter rendered through the exports in
// blocks of 256 frames: ns per sample, real-time factor at 48 kHz and the
// worst block, with one and two threads.

#include "BlockBenchmark.h"
#include "engine/core/FloatingPointGuard.h"
#include "engine/dsp_objects/FftKernels.h"
#include "support/HeavyNetworks.h"
#include "support/TeamSize.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

std::vector<float> Noise(std::size_t count, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> x(count);
    for (float& v : x)
        v = value(rng);
    return x;
}

// One transform of N points, forward (the block spectrum) or inverse (one
// per partition and pair).
void BM_Fft(benchmark::State& state)
{
    const int points = static_cast<int>(state.range(0));
    const bool inverse = state.range(1) != 0;
    std::vector<float> twiddles(static_cast<std::size_t>(DSP_OBJECTS::FftTwiddleFloats(points)));
    std::vector<int> workArea(static_cast<std::size_t>(DSP_OBJECTS::FftWorkAreaInts(points)));
    DSP_OBJECTS::FftMakeTwiddles(2 * points, workArea.data(), twiddles.data());
    const std::vector<float> source = Noise(2 * static_cast<std::size_t>(points), 1);
    std::vector<float> data(source.size());
    for (auto _ : state) {
        // Fresh data for every transform; the copy costs a few percent.
        std::copy(source.begin(), source.end(), data.begin());
        if (inverse)
            DSP_OBJECTS::FftInverse(2 * points, data.data(), workArea.data(), twiddles.data());
        else
            DSP_OBJECTS::FftForward(2 * points, data.data(), workArea.data(), twiddles.data());
        benchmark::DoNotOptimize(data.data());
    }
    state.counters["ns_per_point"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * points,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Fft)->ArgsProduct({{128, 256, 512, 1024, 2048, 4096, 8192}, {0, 1}});

// An empty parallel region forked from this thread, as the convolver's
// partition region is when its work is shared: the price the work must pay.
void BM_OpenMPForkJoin(benchmark::State& state)
{
    const int threads = static_cast<int>(state.range(0));
    int sink = 0;
    for (auto _ : state) {
#pragma omp parallel num_threads(threads)
        {
            const FloatingPointGuard denormalsFlushed;
            if (omp_get_thread_num() == 0)
                sink += omp_get_num_threads();
        }
        benchmark::DoNotOptimize(sink);
    }
}
BENCHMARK(BM_OpenMPForkJoin)->Arg(2)->Arg(4);

// One convolver element with a decaying noise response of the given
// seconds at FFT size s, its team limited to the given threads.
void BM_Convolver(benchmark::State& state)
{
    const int seconds = static_cast<int>(state.range(0));
    const int fftSize = static_cast<int>(state.range(1));
    const TeamSize team(static_cast<int>(state.range(2)));
    Network net(SharedEngine(), kRateHz);
    AddConvolver(net, DecayingNoise(static_cast<std::size_t>(seconds) * kRateHz, 3), fftSize);
    if (net.Prepare() != 0)
        state.SkipWithError("prepare failed");
    RenderBlocks(state, net, Noise(kBlock, 2), 1);
}
BENCHMARK(BM_Convolver)
    ->ArgNames({"seconds", "fft_size", "threads"})
    ->ArgsProduct({{1, 10}, {0, 5}, {1, 2}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// An FFT filter at size 6 (blocks of 4096) with eight elements.
void BM_FFTFilter(benchmark::State& state)
{
    const int fftSize = static_cast<int>(state.range(0));
    const int elements = static_cast<int>(state.range(1));
    const TeamSize team(static_cast<int>(state.range(2)));
    Network net(SharedEngine(), kRateHz);
    const int rx = net.Make(L"AUDIO_RECEIVE");
    const int filter = net.Make(L"FFT_FILTER");
    net.SetInt(filter, L"FFT_SIZE", fftSize);
    const int tx = net.Make(L"AUDIO_SEND");
    for (int i = 0; i < elements; ++i) {
        const int e = net.Make(L"FFT_ELEMENT");
        const float centreHz = 100.0f * static_cast<float>(1 << i);
        net.SetBulk(e, L"FREQ", {centreHz / 2.0f, centreHz, centreHz * 1.5f});
        net.SetBulk(e, L"GAIN", {-60.0f, 0.0f, -60.0f});
        net.Append(filter, e);
        net.Patch(e, L"OUTPUT", tx, L"SEND", 1.0f / static_cast<float>(elements));
    }
    net.Patch(rx, L"RECEIVE", filter, L"INPUT");
    if (net.Prepare() != 0)
        state.SkipWithError("prepare failed");
    RenderBlocks(state, net, Noise(kBlock, 2), 1);
}
BENCHMARK(BM_FFTFilter)
    ->ArgNames({"fft_size", "elements", "threads"})
    ->ArgsProduct({{6}, {8}, {1, 2}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
