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

#include "host/core/CCachedWavFileIO.h"
#include "support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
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

} // namespace
