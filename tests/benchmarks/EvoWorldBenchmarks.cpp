// Cost of evolutionary worlds rendered through the exports in blocks of 256
// frames, at team sizes 1 and 2: the vocoder's size (three worlds, 32
// individuals in all, three bands each, INTERVAL 25 ms, a shelf of 120,
// 12000 levels for X and Y) and the theremin's (one world of 100
// individuals, two bands, INTERVAL 10 ms, the premium on, 4000 levels for
// X). The individuals hear the input planes, so the figures are the
// worlds' own. Blocks that hold an evaluation are reported apart from the
// others: the evaluation is the worlds' peak load.
//
// A third benchmark times one large world above and below the size from
// which the per-sample band loop forks.

#include "BlockBenchmark.h"
#include "support/EvoWorldSettings.h"
#include "support/TeamSize.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct WorldSetting : EvoWorldSettings {
    int grains = 1;
};

// The world's evaluation samples, counted from 0, as its INTERVAL and
// INITIAL_TIME place them at 48000 Hz.
struct Schedule {
    int interval;
    int first;
};

Schedule ScheduleOf(const WorldSetting& w)
{
    const int interval = static_cast<int>(static_cast<double>(kRateHz * w.intervalMs / 1000.0f)
                                          + 0.5);
    const int phase =
        static_cast<int>(static_cast<double>(kRateHz * w.initialTimeMs / 1000.0f) + 0.5) % interval;
    return {interval, interval - phase - 1};
}

// A world whose target is input plane 0 and whose individuals hear planes
// 1 and 2 at gains that differ between them; OUT goes to `send`.
void AddWorld(Network& net, const WorldSetting& w, int source, int soundA, int soundB, int send)
{
    const int world = MakeEvoWorld(net, w);
    net.Base(world, L"SENSITIVITY", 40.0f);
    net.Base(world, L"RELEASE", 300.0f);
    net.Patch(source, L"RECEIVE", world, L"SOURCE");
    for (int k = 0; k < w.grains; ++k) {
        const int grain = net.Make(L"EVO_GRAIN");
        net.Append(world, grain);
        const float a = 0.2f + 0.8f * static_cast<float>(k % 7) / 7.0f;
        net.Patch(soundA, L"RECEIVE", grain, L"FEEDBACK", a);
        net.Patch(soundB, L"RECEIVE", grain, L"FEEDBACK", 1.0f - a);
    }
    net.Patch(world, L"OUT", send, L"SEND");
}

// Three planes of one block: a target of two tones with a pulse, and two
// sounds of other tones, so that levels, gains and the shelf all move.
std::vector<float> Planes()
{
    std::vector<float> in(3 * static_cast<std::size_t>(kBlock));
    for (int t = 0; t < kBlock; ++t) {
        const double s = static_cast<double>(t) / kRateHz;
        const std::size_t i = static_cast<std::size_t>(t);
        in[i] = static_cast<float>(0.4 * std::sin(2 * M_PI * 937.5 * s)
                                   + 0.2 * std::sin(2 * M_PI * 3000.0 * s) + (t == 0 ? 0.5 : 0.0));
        in[kBlock + i] = static_cast<float>(0.5 * std::sin(2 * M_PI * 1125.0 * s));
        in[2 * kBlock + i] = static_cast<float>(0.3 * std::sin(2 * M_PI * 10125.0 * s)
                                                + 0.2 * std::sin(2 * M_PI * 4125.0 * s));
    }
    return in;
}

// Renders block after block and reports, besides the per-sample cost and
// the worst block, the blocks that hold an evaluation of any world apart
// from the others.
void RenderWorlds(benchmark::State& state, Network& net, const std::vector<Schedule>& schedules)
{
    const std::vector<float> in = Planes();
    std::vector<float> out(static_cast<std::size_t>(kBlock));
    // Every world evaluates at least once before the timing starts.
    long long sample = 0;
    for (; sample < 12 * kBlock; sample += kBlock)
        net.Api().DoSample(in.data(), out.data(), kBlock);
    double worst = 0.0;
    double evalTotal = 0.0;
    double evalWorst = 0.0;
    double plainTotal = 0.0;
    double plainWorst = 0.0;
    long long evalBlocks = 0;
    long long plainBlocks = 0;
    for (auto _ : state) {
        const double ns = TimedBlock(net, in, out);
        bool evaluates = false;
        for (const Schedule& s : schedules) {
            // The first evaluation at or after this block's first sample.
            const long long past = sample - s.first;
            const long long next =
                past <= 0 ? s.first : s.first + (past + s.interval - 1) / s.interval * s.interval;
            evaluates = evaluates || next < sample + kBlock;
        }
        sample += kBlock;
        worst = std::max(worst, ns);
        if (evaluates) {
            evalTotal += ns;
            evalWorst = std::max(evalWorst, ns);
            ++evalBlocks;
        } else {
            plainTotal += ns;
            plainWorst = std::max(plainWorst, ns);
            ++plainBlocks;
        }
    }
    ReportPerSample(state);
    constexpr double kBlockPeriodUs = 1e6 * kBlock / kRateHz;
    state.counters["worst_block_us"] = worst / 1000.0;
    state.counters["worst_block_pct"] = 100.0 * worst / 1000.0 / kBlockPeriodUs;
    state.counters["eval_block_mean_us"] = evalBlocks > 0 ? evalTotal / evalBlocks / 1000.0 : 0.0;
    state.counters["eval_block_worst_us"] = evalWorst / 1000.0;
    state.counters["plain_block_mean_us"] = plainBlocks > 0 ? plainTotal / plainBlocks / 1000.0
                                                            : 0.0;
    state.counters["plain_block_worst_us"] = plainWorst / 1000.0;
}

// The worlds at the benchmark's team size (its first argument), with one
// set of input planes and one output.
void RunWorlds(benchmark::State& state, const std::vector<WorldSetting>& worlds)
{
    const TeamSize team(static_cast<int>(state.range(0)));
    Network net;
    const int source = net.Make(L"AUDIO_RECEIVE");
    const int soundA = net.Make(L"AUDIO_RECEIVE");
    const int soundB = net.Make(L"AUDIO_RECEIVE");
    const int send = net.Make(L"AUDIO_SEND");
    std::vector<Schedule> schedules;
    for (const WorldSetting& w : worlds) {
        AddWorld(net, w, source, soundA, soundB, send);
        schedules.push_back(ScheduleOf(w));
    }
    if (net.Prepare() != 0)
        state.SkipWithError("prepare failed");
    RenderWorlds(state, net, schedules);
}

// Argument: the team size.
void BM_EvoVocoderWorlds(benchmark::State& state)
{
    const std::vector<std::vector<EvoBand>> bands = {
        {{400.0f, 3.0f, 1.0f}, {900.0f, 4.0f, 1.0f}, {1200.0f, 4.0f, 1.5f}},
        {{2000.0f, 8.0f, 1.0f}, {3000.0f, 8.0f, 1.0f}, {4000.0f, 8.0f, 1.0f}},
        {{6000.0f, 6.0f, 1.0f}, {8000.0f, 6.0f, 1.0f}, {11000.0f, 3.0f, 1.5f}},
    };
    std::vector<WorldSetting> worlds;
    for (int w = 0; w < 3; ++w) {
        WorldSetting s;
        s.grains = w < 2 ? 11 : 10;
        s.intervalMs = 25.0f;
        s.initialTimeMs = 6.0f * static_cast<float>(w);
        s.premiumDecayMs = 265.0f;
        s.shelfSize = 120;
        s.shelfThresholdDb = -40.0f;
        s.bands = bands[static_cast<std::size_t>(w)];
        // Material of 4 seconds: X in 400..2000 ms, Y in 2000..3600 ms.
        s.genes = {{{80.0f, 400.0f, 2000.0f, 12000},
                    {80.0f, 2000.0f, 3600.0f, 12000},
                    {10.0f, 500.0f, 1210.0f, 48},
                    {10.0f, 500.0f, 1210.0f, 48},
                    {10.0f, 1.0f, 4.0f, 10}}};
        worlds.push_back(s);
    }
    RunWorlds(state, worlds);
}
BENCHMARK(BM_EvoVocoderWorlds)->Arg(1)->Arg(2)->UseRealTime();

void BM_EvoThereminWorld(benchmark::State& state)
{
    WorldSetting s;
    s.grains = 100;
    s.premium = 10.0f;
    s.premiumDecayMs = 565.0f;
    s.shelfSize = 50;
    s.shelfThresholdDb = -60.0f;
    s.bands = {{10000.0f, 8.0f, 1.5f}, {20000.0f, 8.0f, 1.0f}};
    s.genes = {{{70.0f, 8000.0f, 12000.0f, 4000},
                {10.0f, 0.0f, 1.0f, 1},
                {10.0f, 0.0f, 1131.0f, 20},
                {10.0f, 0.0f, 2.0f, 1},
                {10.0f, 1.0f, 4.0f, 1}}};
    RunWorlds(state, {s});
}
BENCHMARK(BM_EvoThereminWorld)->Arg(1)->Arg(2)->UseRealTime();

// Arguments: team size, individuals, bands. 8 bands of 1022 individuals
// (1024 columns) are the first size whose band loop forks every sample.
void BM_EvoLargeWorld(benchmark::State& state)
{
    WorldSetting s;
    s.grains = static_cast<int>(state.range(1));
    s.premiumDecayMs = 100.0f;
    s.shelfSize = 100;
    s.shelfThresholdDb = -60.0f;
    s.bands.clear();
    for (int b = 0; b < state.range(2); ++b)
        s.bands.push_back({500.0f + 700.0f * static_cast<float>(b), 4.0f, 1.0f});
    s.genes = {{{50.0f, 0.0f, 1.0f, 1000},
                {50.0f, 0.0f, 1.0f, 1000},
                {0.0f, 0.0f, 0.0f, 1},
                {0.0f, 0.0f, 0.0f, 1},
                {0.0f, 1.0f, 2.0f, 10}}};
    RunWorlds(state, {s});
}
BENCHMARK(BM_EvoLargeWorld)
    ->Args({1, 1022, 4})
    ->Args({2, 1022, 4})
    ->Args({1, 1022, 8})
    ->Args({2, 1022, 8})
    ->Args({1, 2046, 8})
    ->Args({2, 2046, 8})
    ->UseRealTime();

} // namespace
