// Per-sample cost of the wave tables and the wavetable oscillator, rendered
// through the exports in blocks of 256 frames: a stereo file player, many
// readers on one recording table, oscillator banks in both accuracy modes,
// and reader counts around the point where forking the reader loops pays.
// Run under OMP_NUM_THREADS=1 and 2 to compare the calling thread alone
// with a team.

#include "BlockBenchmark.h"
#include "support/HeavyNetworks.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Renders blocks and reports the mean cost per frame, the real-time factor
// at 48000 Hz, the share of one core that takes, and the slowest block.
void RenderAndReport(benchmark::State& state, Network& net, int inPlanes, int outPlanes)
{
    std::vector<float> in(static_cast<std::size_t>(kBlock * std::max(inPlanes, 1)));
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<float>(0.5 * std::sin(0.01 * static_cast<double>(i)));
    // The first block starts the OpenMP workers; it is not a steady state.
    ReportWallClock(state, RenderBlocks(state, net, in, outPlanes, 1));
}

std::vector<float> Sound(int count, double cycles)
{
    std::vector<float> values(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        values[static_cast<std::size_t>(i)] = static_cast<float>(
            0.5 * std::sin(cycles * 6.283185307179586 * i / count));
    return values;
}

void Prepare(benchmark::State& state, Network& net)
{
    if (net.Prepare() != 0)
        state.SkipWithError("prepare failed");
}

// Two oscillators with one looping voice each, at the table's own pitch,
// playing ten seconds of sound: a stereo file player. Arg: ACCURACY.
void BM_StereoFilePlayer(benchmark::State& state)
{
    Network net;
    for (int channel = 0; channel < 2; ++channel) {
        const int osc = net.Make(L"WAVETABLE_OSC");
        net.SetBulk(osc, L"TABLE", Sound(480000, 4410.0 + channel));
        net.Set(osc, L"BASE_PITCH", 440.0f);
        net.SetInt(osc, L"SAMPLING_RATE", 44100);
        net.SetInt(osc, L"ACCURACY", static_cast<int>(state.range(0)));
        const int voice = net.Make(L"WT_OSC_OUT");
        net.Base(voice, L"PITCH", 440.0f);
        net.Append(osc, voice);
        const int send = net.Make(L"AUDIO_SEND");
        net.Patch(voice, L"OUTPUT", send, L"SEND");
    }
    Prepare(state, net);
    RenderAndReport(state, net, 0, 2);
}
BENCHMARK(BM_StereoFilePlayer)->ArgName("accuracy")->Arg(0)->Arg(1);

// A 100 ms recording table read by 400 plain readers at scattered moving
// positions, all mixed into one send. Arg: ACCURACY.
void BM_RecordingTableReaders(benchmark::State& state)
{
    Network net;
    AddRecordingTableReaders(net, static_cast<int>(state.range(1)),
                             static_cast<int>(state.range(0)));
    Prepare(state, net);
    RenderAndReport(state, net, 1, 1);
}
BENCHMARK(BM_RecordingTableReaders)
    ->ArgNames({"accuracy", "readers"})
    ->Args({0, 400})
    ->Args({1, 400});

// An oscillator bank of looping voices at spread pitches, mixed into one
// send. Args: ACCURACY, voices.
void BM_OscillatorVoices(benchmark::State& state)
{
    const int voices = static_cast<int>(state.range(1));
    Network net;
    const int osc = net.Make(L"WAVETABLE_OSC");
    net.SetBulk(osc, L"TABLE", Sound(2048, 1.0));
    net.Set(osc, L"BASE_PITCH", 23.4375f);
    net.SetInt(osc, L"ACCURACY", static_cast<int>(state.range(0)));
    const int send = net.Make(L"AUDIO_SEND");
    for (int i = 0; i < voices; ++i) {
        const int voice = net.Make(L"WT_OSC_OUT");
        net.Base(voice, L"PITCH", 55.0f * std::pow(2.0f, static_cast<float>(i) / 12.0f));
        net.Append(osc, voice);
        net.Patch(voice, L"OUTPUT", send, L"SEND", 1.0f / static_cast<float>(voices));
    }
    Prepare(state, net);
    RenderAndReport(state, net, 0, 1);
}
BENCHMARK(BM_OscillatorVoices)->ArgNames({"accuracy", "voices"})->ArgsProduct({{0, 1}, {64}});

// Auto readers on a plain table, for the reader count from which a forked
// loop beats the calling thread alone. Args: ACCURACY, readers.
void BM_AutoReaderCount(benchmark::State& state)
{
    const int readers = static_cast<int>(state.range(1));
    Network net;
    const int table = net.Make(L"WAVETABLE");
    net.SetBulk(table, L"TABLE", Sound(48000, 100.0));
    net.SetInt(table, L"ACCURACY", static_cast<int>(state.range(0)));
    const int send = net.Make(L"AUDIO_SEND");
    for (int i = 0; i < readers; ++i) {
        const int reader = net.Make(L"AUTO_WAVE_READER");
        net.Set(reader, L"INITIAL_POS", 1.0f + 0.7f * static_cast<float>(i % 1400));
        net.Base(reader, L"SPEED", 0.5f + 0.001f * static_cast<float>(i));
        net.Append(table, reader);
        net.Patch(reader, L"OUTPUT", send, L"SEND", 1.0f / static_cast<float>(readers));
    }
    Prepare(state, net);
    RenderAndReport(state, net, 0, 1);
}
BENCHMARK(BM_AutoReaderCount)
    ->ArgNames({"accuracy", "readers"})
    ->ArgsProduct({{1}, {64, 128, 192, 256, 512}})
    ->ArgsProduct({{0}, {1024, 2048, 2560, 4096, 8192}});

} // namespace
