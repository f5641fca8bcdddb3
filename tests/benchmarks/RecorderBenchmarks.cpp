// The recorder's work on the audio thread: one block of 256 frames stored
// per iteration, as the render routine hands it over. The buffer is larger
// than everything a file gets between two fresh starts, which are made
// outside the timing, so the writer never writes while blocks are stored
// (its pace would otherwise be what is timed): the figure is the store
// alone, and an instruction count of StoreBlock is the same on every run:
//   valgrind --tool=callgrind --toggle-collect='CCachedWavFileIO::StoreBlock*'
//     bin/recorder_benchmarks
// The samples are an ordinary signal with a NaN and an infinity among them.
// The files are kept in memory (/dev/shm) when it is there, so the fresh
// starts cost no disk.
//
// BM_RenderBlockRecording is the other side: the render routine in real
// time, one 256-frame block every period (5.33 ms at 48000 Hz) for ten
// seconds, with a recorder writing to the disk at the smallest recording
// buffers the settings allow, its ring sized as the play run sizes it. Each
// block's time is what is reported; a block over the period is a gap in the
// sound. Counters: the blocks over the period and the worst block in
// milliseconds.

#include "host/core/CCachedWavFileIO.h"
#include "host/core/RenderBlock.h"
#include "support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kBlock = 256;
constexpr int kBlocksPerFile = 1024;       // 2 MB of floats
constexpr unsigned kBufferBytes = 8 << 20; // halves of 4 MB

void BM_StoreBlock(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    std::vector<float> planes(2 * kBlock);
    for (int i = 0; i < 2 * kBlock; ++i)
        planes[i] = 1.2f * std::sin(0.05f * static_cast<float>(i));
    planes[7] = std::numeric_limits<float>::quiet_NaN();
    planes[kBlock + 9] = std::numeric_limits<float>::infinity();

    const TempFolder folder(std::filesystem::is_directory("/dev/shm")
                                ? "/dev/shm"
                                : std::filesystem::temp_directory_path());
    const std::string path = (folder / "bench.wav").string();
    auto recorder = std::make_unique<CCachedWavFileIO>();
    if (!recorder->OpenForRecording(kind, path, kBufferBytes))
        state.SkipWithError("the recording did not open");
    int blocks = 0;
    for (auto _ : state) {
        recorder->StoreBlock(planes.data(), kBlock);
        benchmark::ClobberMemory();
        if (++blocks == kBlocksPerFile) {
            state.PauseTiming();
            recorder->Close();
            recorder->OpenForRecording(kind, path, kBufferBytes);
            blocks = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
    recorder.reset();
}
BENCHMARK(BM_StoreBlock)
    ->ArgName("kind")
    ->Arg(CCachedWavFileIO::kInt16)
    ->Arg(CCachedWavFileIO::kFloat32);

// A stand-in for the engine: a sine on both channels.
int SineBlock(const float*, float* outputPlanes, int frames)
{
    static long position = 0;
    for (int i = 0; i < frames; ++i, ++position) {
        const float x = 0.5f * std::sin(0.0576f * static_cast<float>(position % 100000));
        outputPlanes[i] = x;
        outputPlanes[frames + i] = -x;
    }
    return 0;
}

void BM_RenderBlockRecording(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const unsigned storedBytes = static_cast<unsigned>(state.range(0)) * 1024u;
    const int kind = static_cast<int>(state.range(1));
    const Clock::duration period = std::chrono::nanoseconds(1'000'000'000LL * kBlock / 48000);

    const TempFolder folder; // on the disk
    CCachedWavFileIO recorder;
    if (!recorder.OpenForRecording(
            kind, (folder / "take.wav").string(),
            CCachedWavFileIO::RingBytes(storedBytes, kind, kMaxRenderFrames)))
        state.SkipWithError("the recording did not open");
    activeRecorder.store(&recorder, std::memory_order_release);
    std::vector<float> planes(2 * kBlock);
    long over = 0;
    Clock::duration worst{};
    Clock::time_point deadline = Clock::now();
    for (auto _ : state) {
        std::this_thread::sleep_until(deadline);
        const Clock::time_point start = Clock::now();
        RenderBlock(SineBlock, nullptr, planes.data(), kBlock, kAsioOutputRange);
        const Clock::duration took = Clock::now() - start;
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        worst = std::max(worst, took);
        over += took > period ? 1 : 0;
        deadline += period;
    }
    activeRecorder.store(nullptr, std::memory_order_release);
    recorder.Close();
    state.counters["over"] = static_cast<double>(over);
    state.counters["worst_ms"] = std::chrono::duration<double, std::milli>(worst).count();
}
// Ten seconds at 48000 Hz in blocks of 256 frames.
BENCHMARK(BM_RenderBlockRecording)
    ->ArgNames({"kb", "kind"})
    ->Args({1, CCachedWavFileIO::kFloat32})
    ->Args({4, CCachedWavFileIO::kFloat32})
    ->Args({1, CCachedWavFileIO::kInt16})
    ->Iterations(1875)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
