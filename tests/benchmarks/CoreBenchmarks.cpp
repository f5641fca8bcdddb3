// Per-sample cost of the interpreter, the ports and the oscillator, and the
// time of a large preparation, rendered through the exports in blocks of
// 256 frames; and the oscillator's sine and the sine oscillators' group
// steps alone, from the engine's objects.

#include "BlockBenchmark.h"
#include "engine/core/SinglePrecisionSine.h"
#include "engine/core/StepGroup.h"
#include "engine/dsp_objects/Oscillator.h"
#include "engine/simd/ProcessorFeatures.h"

#include <cmath>
#include <vector>

namespace {

constexpr const char* kNsPerStepSample = "ns_per_step_sample";

void RenderLoop(benchmark::State& state, Network& net, int inPlanes, int outPlanes)
{
    std::vector<float> in(static_cast<std::size_t>(kBlock * (inPlanes > 0 ? inPlanes : 1)), 0.25f);
    std::vector<float> out(static_cast<std::size_t>(kBlock * (outPlanes > 0 ? outPlanes : 1)));
    for (auto _ : state) {
        net.Api().DoSample(in.data(), out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
}

// A chain of receive-to-send pairs: every step is trivial.
void BM_TrivialSteps(benchmark::State& state)
{
    const int pairs = static_cast<int>(state.range(0));
    Network net;
    for (int i = 0; i < pairs; ++i) {
        const int rx = net.Make(L"AUDIO_RECEIVE");
        const int tx = net.Make(L"AUDIO_SEND");
        net.Patch(rx, L"RECEIVE", tx, L"SEND");
    }
    if (net.Prepare() != 0)
        state.SkipWithError("prepare failed");
    RenderLoop(state, net, pairs, pairs);
    ReportPerSample(state, 2.0 * pairs, kNsPerStepSample);
}
BENCHMARK(BM_TrivialSteps)->Arg(1)->Arg(16)->Arg(256);

// Sixteen sends, each fed by N of 4N receive outputs: the first N (layout
// 0: contiguous, read as four-wide terms) or every fourth (layout 1:
// scattered, one-slot terms); layout 2 patches none and is the baseline.
// The steps are the same in all three, so the difference to the baseline,
// divided by the sixteen ports, is the cost of one port of N sources.
void BM_PortOfNSources(benchmark::State& state)
{
    constexpr int kPorts = 16;
    const int n = static_cast<int>(state.range(0));
    const int layout = static_cast<int>(state.range(1));
    Network net;
    std::vector<int> receives;
    for (int i = 0; i < 4 * n; ++i)
        receives.push_back(net.Make(L"AUDIO_RECEIVE"));
    for (int p = 0; p < kPorts; ++p) {
        const int tx = net.Make(L"AUDIO_SEND");
        net.Base(tx, L"SEND", 0.0f);
        for (int i = 0; layout != 2 && i < n; ++i)
            net.Patch(receives[static_cast<std::size_t>(layout == 1 ? 4 * i : i)], L"RECEIVE", tx,
                      L"SEND", 0.5f);
    }
    if (net.Prepare() != 0)
        state.SkipWithError("prepare failed");
    RenderLoop(state, net, 4 * n, kPorts);
    ReportPerSample(state, kPorts, "ns_per_port_sample");
}
BENCHMARK(BM_PortOfNSources)->ArgsProduct({{4, 16, 64, 256, 1024}, {0, 1, 2}});

// N oscillators of one waveform summed into one send.
void BM_Oscillators(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const int waveform = static_cast<int>(state.range(1));
    Network net;
    const int tx = net.Make(L"AUDIO_SEND");
    for (int i = 0; i < n; ++i) {
        const int osc = net.Make(L"OSCILLATOR");
        net.SetInt(osc, L"WAVEFORM", waveform);
        net.Base(osc, L"PITCH", 110.0f + static_cast<float>(i));
        net.Base(osc, L"PW", 0.0f);
        net.Patch(osc, L"OUTPUT", tx, L"SEND", 1.0f / static_cast<float>(n));
    }
    if (net.Prepare() != 0)
        state.SkipWithError("prepare failed");
    RenderLoop(state, net, 0, 1);
    ReportPerSample(state, n, kNsPerStepSample);
}
BENCHMARK(BM_Oscillators)->ArgsProduct({{1, 16, 256, 1024}, {0, 1, 2}});

// The oscillator's sine, one call at a time, against libm's sinf, which it
// took before: over 4096 arguments spread across the cycle as phases are,
// independent of each other (kThroughput) or each waiting for the result
// before it (kLatency: the argument adds the previous result times zero).
struct CorrectlyRoundedSine {
    float operator()(float x) const noexcept { return float_sine::Sine(x); }
};
struct LibmSine {
    float operator()(float x) const noexcept { return ::sinf(x); }
};
enum SineCallOrder : int { kThroughput, kLatency };

template <typename Sine>
void BM_SineCalls(benchmark::State& state)
{
    constexpr std::size_t kArguments = 4096;
    std::vector<float> arguments(kArguments);
    for (std::size_t i = 0; i < kArguments; ++i) {
        const double turn = std::fmod(0.6180339887498949 * static_cast<double>(i), 1.0);
        arguments[i] = static_cast<float>(6.283185307179586 * turn);
    }
    const bool chained = state.range(0) == kLatency;
    const Sine sine;
    float sum = 0.0f;
    float last = 0.0f;
    for (auto _ : state) {
        if (chained) {
            for (const float x : arguments)
                last = sine(x + last * 0.0f);
        } else {
            for (const float x : arguments)
                sum += sine(x);
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(last);
    }
    state.counters["ns_per_call"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kArguments,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK_TEMPLATE(BM_SineCalls, CorrectlyRoundedSine)
    ->ArgName("latency")
    ->Arg(kThroughput)
    ->Arg(kLatency);
BENCHMARK_TEMPLATE(BM_SineCalls, LibmSine)->ArgName("latency")->Arg(kThroughput)->Arg(kLatency);

// A run of 64 groups of sine oscillators (256 at spread pitches, PW 0), one
// sample per call, in each form the processor runs: 0 SSE2 (SineGroup per
// group), 1 AVX2, 2 AVX-512. The engine takes the widest; the others are
// what processors without it get.
void BM_SineGroupForms(benchmark::State& state)
{
    using DSP_OBJECTS::Oscillator;
    constexpr int kGroups = 64;
    const int form = static_cast<int>(state.range(0));
    if ((form == 1 && !simd::kHasAvx2) || (form == 2 && !simd::kHasAvx512)) {
        state.SkipWithError("the processor lacks this form's instructions");
        return;
    }
    std::vector<Oscillator> bodies(kGroups * StepGroup::kLanes,
                                   Oscillator{0.0f, 1.0f / static_cast<float>(kRateHz), 0});
    std::vector<StepGroup> groups(kGroups);
    alignas(16) static float cells[kGroups * StepGroup::kLanes];
    for (int g = 0; g < kGroups; ++g) {
        StepGroup& group = groups[static_cast<std::size_t>(g)];
        for (int k = 0; k < StepGroup::kLanes; ++k) {
            const int i = StepGroup::kLanes * g + k;
            group.bodies[k] = &bodies[static_cast<std::size_t>(i)];
            group.outputs[k] = &cells[i];
            group.ports[0].base[k] = 110.0f + 3.7f * static_cast<float>(i);
        }
        group.ports[0].kind = GroupPort::Kind::kConstant;
        group.ports[1].kind = GroupPort::Kind::kConstant;
        group.outputRun = group.outputs[0];
        Oscillator::AdoptState(group);
    }
    for (auto _ : state) {
        if (form == 0) {
            for (StepGroup& group : groups)
                Oscillator::SineGroup(group, 0);
        } else if (form == 1) {
            Oscillator::SineGroupsWide(groups.data(), kGroups, 0);
        } else {
            Oscillator::SineGroupsAvx512(groups.data(), kGroups, 0);
        }
        benchmark::DoNotOptimize(cells);
    }
    state.counters["ns_per_oscillator_sample"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kGroups * StepGroup::kLanes,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SineGroupForms)->ArgName("form")->Arg(0)->Arg(1)->Arg(2);

// The mouse mapper with N smoothed outputs.
void BM_MouseMapper(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Network net;
    const int tx = net.Make(L"AUDIO_SEND");
    for (int i = 0; i < n; ++i) {
        const int m = net.Make(L"M_COORD_LINER");
        net.Patch(m, L"POS", tx, L"SEND", 1.0f);
    }
    if (net.Prepare() != 0)
        state.SkipWithError("prepare failed");
    net.Api().SetMousePos(0.5f, 0.5f);
    RenderLoop(state, net, 0, 1);
    ReportPerSample(state, n, kNsPerStepSample);
}
BENCHMARK(BM_MouseMapper)->Arg(1)->Arg(8)->Arg(64);

// Preparation of 10,000 objects with 100,000 patches.
void BM_PrepareLargeNetwork(benchmark::State& state)
{
    constexpr int kObjects = 10000;
    constexpr int kPatchesPerObject = 10;
    Network net;
    std::vector<int> oscs;
    for (int i = 0; i < kObjects; ++i) {
        const int osc = net.Make(L"OSCILLATOR");
        net.Base(osc, L"PW", 0.0f);
        oscs.push_back(osc);
    }
    for (int i = 0; i < kObjects; ++i)
        for (int k = 0; k < kPatchesPerObject; ++k)
            net.Patch(oscs[static_cast<std::size_t>((i * 7919 + k * 104729) % kObjects)], L"OUTPUT",
                      oscs[static_cast<std::size_t>(i)], L"PITCH", 0.001f);
    for (auto _ : state) {
        if (net.Prepare() != 0)
            state.SkipWithError("prepare failed");
        net.Api().StopDSP();
    }
}
BENCHMARK(BM_PrepareLargeNetwork)->Unit(benchmark::kMillisecond);

} // namespace
