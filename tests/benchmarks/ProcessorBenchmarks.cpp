// Per-sample cost of the switch, the AM matrix and the biquad filter,
// rendered through the exports in blocks of 256 frames: nanoseconds per
// sample of the whole network and the real-time factor at 48000 Hz.

#include "BlockBenchmark.h"

#include <vector>

namespace {

// Eight elements choosing among four oscillators; a click every 64 blocks
// keeps a fade running.
void BM_Switch8Elements(benchmark::State& state)
{
    Network net;
    const int click = net.Make(L"M_CLICK");
    net.SetInt(click, L"L_TRIGGER", 2);
    net.SetInt(click, L"R_TRIGGER", 3);
    std::vector<int> oscs;
    for (int k = 0; k < 4; ++k)
        oscs.push_back(net.MakeSine(110.0f * static_cast<float>(k + 1)));
    const int sw = net.Make(L"SWITCH");
    const wchar_t* triggers[] = {L"TIRGGER_A", L"TIRGGER_B", L"TIRGGER_C", L"TIRGGER_D"};
    const wchar_t* inputs[] = {L"INPUT_A", L"INPUT_B", L"INPUT_C", L"INPUT_D"};
    for (int k = 0; k < 4; ++k)
        net.SetInt(sw, triggers[k], k + 1);
    net.Base(sw, L"DECAY_TIME", 20.0f);
    const int tx = net.Make(L"AUDIO_SEND");
    for (int j = 0; j < 8; ++j) {
        const int element = net.Make(L"SWITCH_ELEMENT");
        net.Append(sw, element);
        for (int k = 0; k < 4; ++k)
            net.Patch(oscs[static_cast<std::size_t>((j + k) % 4)], L"OUTPUT", element, inputs[k]);
        net.Patch(element, L"OUTPUT", tx, L"SEND", 0.125f);
    }
    if (net.Prepare() != 0)
        state.SkipWithError("prepare failed");
    std::vector<float> in(kBlock);
    std::vector<float> out(kBlock);
    int block = 0;
    for (auto _ : state) {
        if (++block % 64 == 0)
            net.Api().SetButtonDown(block % 128 == 0 ? 0 : 1);
        net.Api().DoSample(in.data(), out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    ReportPerSample(state);
}
BENCHMARK(BM_Switch8Elements);

// 64 carriers and 8 modulators fed from input planes, so that the figure is
// the matrix's own; argument 1 puts one modulator in MODE 3, which selects
// the body for mixed modes.
void BM_AMMatrix64x8(benchmark::State& state)
{
    const bool mixed = state.range(0) != 0;
    Network net;
    const int tx = net.Make(L"AUDIO_SEND");
    const int matrix = net.Make(L"AM_MATRIX");
    for (int i = 0; i < 64; ++i) {
        const int carrier = net.Make(L"AM_CARRIER");
        net.Append(matrix, carrier);
        net.Patch(net.Make(L"AUDIO_RECEIVE"), L"RECEIVE", carrier, L"INPUT");
        net.Patch(carrier, L"OUTPUT", tx, L"SEND", 1.0f / 64.0f);
    }
    for (int j = 0; j < 8; ++j) {
        const int modulator = net.Make(L"AM_MODULATOR");
        net.SetInt(modulator, L"MODE", mixed && j == 7 ? 3 : 0);
        net.Append(matrix, modulator);
        net.Patch(net.Make(L"AUDIO_RECEIVE"), L"RECEIVE", modulator, L"INPUT");
    }
    if (net.Prepare() != 0)
        state.SkipWithError("prepare failed");
    std::vector<float> in(static_cast<std::size_t>(kBlock * 72));
    for (std::size_t n = 0; n < in.size(); ++n)
        in[n] = static_cast<float>(n % 97) * 0.01f - 0.5f;
    std::vector<float> out(kBlock);
    for (auto _ : state) {
        net.Api().DoSample(in.data(), out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    ReportPerSample(state);
}
BENCHMARK(BM_AMMatrix64x8)->Arg(0)->Arg(1);

// 64 filters of one type whose FREQ an oscillator moves every sample.
void BM_IIRFilters64MovingFreq(benchmark::State& state)
{
    const int type = static_cast<int>(state.range(0));
    Network net;
    const int lfo = net.MakeSine(0.5f);
    const int source = net.MakeSine(220.0f);
    const int tx = net.Make(L"AUDIO_SEND");
    for (int i = 0; i < 64; ++i) {
        const int filter = net.Make(L"FILTER");
        net.SetInt(filter, L"TYPE", type);
        net.Patch(source, L"OUTPUT", filter, L"INPUT");
        net.Patch(lfo, L"OUTPUT", filter, L"FREQ", 800.0f);
        net.Base(filter, L"FREQ", 1000.0f + 50.0f * static_cast<float>(i));
        net.Base(filter, L"Q", 2.0f);
        net.Patch(filter, L"OUTPUT", tx, L"SEND", 1.0f / 64.0f);
    }
    if (net.Prepare() != 0)
        state.SkipWithError("prepare failed");
    std::vector<float> in(kBlock);
    std::vector<float> out(kBlock);
    for (auto _ : state) {
        net.Api().DoSample(in.data(), out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    ReportPerSample(state);
}
BENCHMARK(BM_IIRFilters64MovingFreq)->Arg(0)->Arg(1)->Arg(2);

} // namespace
