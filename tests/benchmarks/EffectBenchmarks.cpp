// Every effect of VARNO1 at each load, played as the host plays them
// (the plug-in prepares, blocks of 256 frames through the engine's
// DoSample), with one and with two threads in the engine's team: real-time
// factor, share of one core and the worst block.
//
// Sources, as each effect's flags allow: live noise where a source may be
// live (source 2 with an input of its own), else a 4800-frame file of
// decaying noise (the resonating-box scratches' impulse response,
// the evolutionary theremin's sound).
//
// The table of all of them:  build/bin/effect_benchmarks --benchmark_filter=BM_Effect
//   --benchmark_format=csv | bash scripts/effect-table.sh

#include "BlockBenchmark.h"
#include "support/TeamSize.h"

#include "platform/WideText.h"
#include "tests/tools/EffectRender.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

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

Source BenchSource(std::uint32_t flags, unsigned seed)
{
    return SourceForFlags(flags, Noise(seed), 4800, 48000, DecayingResponse());
}

EffectInfo Info(int effect)
{
    EffectInfo info{};
    if (Plugin().GetEffectInfo(static_cast<unsigned>(effect), &info) != 0)
        ReportNetworkFailure(Plugin().LastErrorText());
    return info;
}

std::string EffectName(int effect)
{
    return platform::ToUtf8(Info(effect).name);
}

RenderJob Job(int effect, int load)
{
    const EffectInfo info = Info(effect);
    RenderJob job;
    job.effect = effect;
    job.load = load;
    job.source1 = BenchSource(info.input1Flags, 1);
    job.source2 = BenchSource(info.input2Flags, 2);
    job.noSecondLiveInput = job.source2.kind == Source::Kind::Live ? 0 : 1;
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
    state.SetLabel(EffectName(static_cast<int>(state.range(0))));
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
    for (int effect = 0; effect < Plugin().GetEffectCount(); ++effect)
        for (int load = 0; load <= 2; ++load)
            for (const int threads : {1, 2})
                b->Args({effect, load, threads});
    b->UseRealTime()->MinTime(0.5);
}

BENCHMARK(BM_Effect)->Apply(EffectArguments);

} // namespace
