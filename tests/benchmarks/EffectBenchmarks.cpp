// The seven effects of VARNO1 at each load, played as the host plays them
// (the plug-in prepares, blocks of 256 frames through the engine's
// DoSample), with one and with two threads in the engine's team: real-time
// factor, share of one core and the worst block.
//
// Sources: live noise, and a 4800-frame stereo impulse response for the
// resonating-box scratches.

#include "BlockBenchmark.h"
#include "support/TeamSize.h"

#include "tests/tools/EffectRender.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

PluginLibrary& Plugin()
{
    static PluginLibrary plugin = [] {
        PluginLibrary p;
        if (p.Initialize() != 0)
            ReportNetworkFailure(p.LastErrorText());
        return p;
    }();
    return plugin;
}

RenderJob Job(int effect, int load)
{
    RenderJob job;
    job.effect = effect;
    job.load = load;
    job.source1 = LiveSource(Noise(1));
    if (effect == 9 || effect == 10)
        job.source2 = FileSource(4800, 48000, 2, [](int plane, long frame) {
            return Noise(7)(plane, frame) * std::exp(-static_cast<float>(frame) / 800.0f);
        });
    if (effect == 12) {
        job.source2 = LiveSource(Noise(2));
        job.noSecondLiveInput = 0;
    }
    job.mouse.push_back({0, MouseEvent::Type::Move, 0.5f, 0.5f});
    return job;
}

// Arguments: effect index, load, threads.
void BM_Effect(benchmark::State& state)
{
    const TeamSize team(static_cast<int>(state.range(2)));
    EffectSession session(Plugin(),
                          Job(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
    if (session.PrepareResult() != 0)
        ReportNetworkFailure(session.Error());
    // Let rates glide to their targets and teams start.
    for (int b = 0; b < 50; ++b)
        session.RenderBlock();
    double totalNs = 0.0, worstNs = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        session.RenderBlock();
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(session.BlockLeft());
        const double ns = std::chrono::duration<double, std::nano>(end - start).count();
        totalNs += ns;
        worstNs = std::max(worstNs, ns);
    }
    ReportPerSample(state);
    const double blockNs = 1e9 * kBlock / kRateHz;
    state.counters["core_percent"] = 100.0 * totalNs
                                     / (static_cast<double>(state.iterations()) * blockNs);
    state.counters["worst_block_us"] = worstNs / 1000.0;
}

void EffectArguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"effect", "load", "threads"});
    for (const int effect : {8, 9, 10, 12, 13, 17, 18})
        for (int load = 0; load <= 2; ++load)
            for (const int threads : {1, 2})
                b->Args({effect, load, threads});
    b->UseRealTime()->MinTime(0.5);
}

BENCHMARK(BM_Effect)->Apply(EffectArguments);

} // namespace
