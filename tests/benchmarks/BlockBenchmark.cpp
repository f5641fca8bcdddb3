/*
 * Times blocks sent through a network's DoSample and turns the times into counters. RenderBlocks
 * warms up, calls TimedBlock once per iteration and reports through ReportPerSample.
 * ReportWallClock takes the BlockTimes it returns and overwrites x_realtime_48k, so it must run
 * afterwards.
 */
#include "BlockBenchmark.h"

#include <omp.h>

#include <algorithm>
#include <chrono>

void ReportPerSample(benchmark::State& state, double stepsPerSample, const char* perSampleName)
{
    const double samples = static_cast<double>(state.iterations()) * kBlock;
    // kIsRate divides by the elapsed time and kInvert turns the result over, giving time per step
    // rather than steps per second.
    state.counters[perSampleName] = benchmark::Counter(
        samples * stepsPerSample, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["x_realtime_48k"] = benchmark::Counter(samples / kRateHz,
                                                          benchmark::Counter::kIsRate);
}

double TimedBlock(Network& net, const std::vector<float>& in, std::vector<float>& out)
{
    const auto start = std::chrono::steady_clock::now();
    net.Api().DoSample(in.data(), out.data(), kBlock);
    const auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(out.data());
    return std::chrono::duration<double, std::nano>(end - start).count();
}

BlockTimes RenderBlocks(benchmark::State& state, Network& net, const std::vector<float>& in,
                        int outPlanes, int warmUpBlocks, const char* perSampleName)
{
    // At least one plane is allocated, even when outPlanes is 0.
    std::vector<float> out(static_cast<std::size_t>(kBlock * std::max(outPlanes, 1)));
    for (int b = 0; b < warmUpBlocks; ++b)
        net.Api().DoSample(in.data(), out.data(), kBlock);
    BlockTimes times{0.0, 0.0};
    for (auto _ : state) {
        const double ns = TimedBlock(net, in, out);
        times.totalNs += ns;
        times.worstNs = std::max(times.worstNs, ns);
    }
    ReportPerSample(state, 1.0, perSampleName);
    state.counters["worst_block_us"] = times.worstNs / 1000.0;
    return times;
}

void ReportWallClock(benchmark::State& state, const BlockTimes& times)
{
    const double nsPerSample = times.totalNs / (static_cast<double>(state.iterations()) * kBlock);
    // One sample lasts about 20833 ns at 48000 Hz. A cost of 2083 ns per sample therefore gives a
    // real-time factor of 10 and 10 % of a core.
    const double periodNs = 1e9 / kRateHz;
    state.counters["ns_per_sample"] = nsPerSample;
    state.counters["x_realtime_48k"] = periodNs / nsPerSample;
    state.counters["core_pct_48k"] = 100.0 * nsPerSample / periodNs;
    state.counters["worst_block_pct"] = 100.0 * times.worstNs / (periodNs * kBlock);
    state.counters["threads"] = omp_get_max_threads();
}
