// Play runs one after another in one process, each with the parts a play
// run drives, in the program's order: the run's engine client loaded, a
// file source read, the real plug-in's effect prepared and its picture
// read, the output created, a recording opened into a folder, the output
// opened, started, played with the mouse, stopped, the effect stopped, the
// output deleted, the recording closed, the source freed and the engine
// client released. Whatever the first run sets up for the life of the
// process, no later run may leave anything behind: after the last run the
// process holds the mappings, threads and open files it held after the
// first, and the same resident memory.
//
// Like the program, this test program does not load the JACK library
// itself (its servers are probed by another process): the driver is the
// only one that brings it in.

#include "host/core/CCachedWavFileIO.h"
#include "host/core/RenderBlock.h"
#include "platform/PostedMessages.h"
#include "support/AlsaTestDevices.h"
#include "support/JackServer.h"
#include "support/PlayRunEngine.h"
#include "support/PlayRunOutput.h"
#include "support/TempFolder.h"
#include "support/WavFixtures.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 20;
// The echo scratch: a file source, a picture, and the engine's parallel
// team, which each run's audio thread starts.
constexpr int kEffect = 8;

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// The sanitizers' allocators map memory as they go and hold freed memory
// back on purpose; their builds check what a run could leave behind
// outside the allocator.
constexpr bool kPlainAllocator = true;
#else
constexpr bool kPlainAllocator = false;
#endif

// The residue a run could leave.
struct Holdings {
    int mappings = 0;
    std::vector<std::string> fileMappings; // the mapped files, sorted
    int threads = 0;
    std::vector<std::string> openFiles; // what each descriptor names, sorted
};

Holdings Take()
{
    Holdings h;
    {
        std::ifstream maps("/proc/self/maps");
        for (std::string line; std::getline(maps, line);) {
            ++h.mappings;
            const std::size_t path = line.find('/');
            if (path != std::string::npos)
                h.fileMappings.push_back(line.substr(path));
        }
        std::sort(h.fileMappings.begin(), h.fileMappings.end());
    }
    {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("Threads:", 0) == 0)
                h.threads = std::stoi(line.substr(8));
        }
    }
    if (DIR* fds = opendir("/proc/self/fd")) {
        while (const dirent* e = readdir(fds)) {
            if (e->d_name[0] == '.' || std::atoi(e->d_name) == dirfd(fds))
                continue;
            char target[512] = "";
            const std::string link = std::string("/proc/self/fd/") + e->d_name;
            const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
            if (n > 0)
                h.openFiles.emplace_back(target, static_cast<std::size_t>(n));
        }
        closedir(fds);
        std::sort(h.openFiles.begin(), h.openFiles.end());
    }
    return h;
}

// The memory the process itself holds resident (its heap, stacks and shared
// memory), after the allocator has returned what is free. Pages of mapped
// files are left out: the kernel brings in library code in runs of 16 pages
// as it is first executed, which says nothing of what a run keeps; a file a
// run keeps mapped shows among the mappings.
long ResidentKb()
{
    malloc_trim(0);
    long kb = 0;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("RssAnon:", 0) == 0 || line.rfind("RssShmem:", 0) == 0)
            kb += std::stol(line.substr(9));
    }
    return kb;
}

// The entries of `now` missing from `then` (+) and the other way (-).
std::string Changes(const std::vector<std::string>& then, const std::vector<std::string>& now)
{
    std::vector<std::string> added, removed;
    std::set_difference(now.begin(), now.end(), then.begin(), then.end(),
                        std::back_inserter(added));
    std::set_difference(then.begin(), then.end(), now.begin(), now.end(),
                        std::back_inserter(removed));
    std::string text;
    for (const std::string& a : added)
        text += "\n+ " + a;
    for (const std::string& r : removed)
        text += "\n- " + r;
    return text;
}

class PlayRunResidue : public testing::TestWithParam<Output> {
protected:
    static void SetUpTestSuite()
    {
        alsa_test::InstallDevices();
        // The program's start: the plug-ins are loaded once, and the
        // plug-in's engine client holds the engine library from then on.
        PlayRunEngine::ScanProgramEffects(catalog, kEffect);
    }
    static void TearDownTestSuite()
    {
        catalog.reset();
        alsa_test::RemoveDevices();
    }

    void SetUp() override
    {
        std::vector<double> tone(48000);
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] = 16384.0 * std::sin(2.0 * M_PI * 220.0 * static_cast<double>(i) / 48000.0);
        WriteFile(folder / "tone.wav", PlainWav(1, 1, 48000, 16, tone));
    }

    void PlayOnce(int run)
    {
        EffectEntry& effect = *catalog->Entries()[kEffect];
        PlayRunEngine engine;
        ASSERT_NO_FATAL_FAILURE(engine.Prepare(effect, (folder / "tone.wav").string(), 1));

        const bool waveDevices = GetParam() == Output::kWaveDevices;
        std::unique_ptr<CWaveAPI> output = MakeOutput(GetParam());
        auto recorder = std::make_unique<CCachedWavFileIO>();
        activeRecorder.store(recorder.get());
        const std::string take = (folder / ("take" + std::to_string(run) + ".wav")).string();
        ASSERT_TRUE(recorder->OpenForRecording(CCachedWavFileIO::kFloat32, take, 64 * 1024));
        if (waveDevices)
            ASSERT_EQ(output->Open(4096, "MMEデバイス", "", "", "dorve_null"), 0);
        else
            ASSERT_EQ(output->Open(0, "JACK", "", "", "system:playback_1"), 0);

        PlayRunEngine::ResetCounts();
        ASSERT_EQ(output->Start(), 0);
        ASSERT_TRUE(PlayRunEngine::WaitForBlocks(4));
        engine.Api().SetMousePos(0.25f, 0.75f);
        engine.Api().SetButtonDown(0);
        ASSERT_TRUE(PlayRunEngine::WaitForBlocks(8));
        engine.Api().SetButtonUp(0);
        EXPECT_EQ(output->Stop(), 0);
        StopEffect(effect);

        output.reset();
        EXPECT_TRUE(recorder->Close());
        activeRecorder.store(nullptr);
        recorder.reset();
        engine.Release();
    }

    static std::unique_ptr<EffectCatalog> catalog;
    TempFolder folder;
};

std::unique_ptr<EffectCatalog> PlayRunResidue::catalog;

TEST_P(PlayRunResidue, RunsAfterTheFirstLeaveNothingBehind)
{
    std::unique_ptr<JackServer> server;
    if (GetParam() == Output::kJackDriver) {
        server = std::make_unique<JackServer>(JackServer::Setup{48000, 256, 2, 2});
        ASSERT_TRUE(server->Running());
        const std::vector<std::string> files = Take().fileMappings;
        ASSERT_TRUE(std::none_of(files.begin(), files.end(), [](const std::string& f) {
            return f.find("libjack") != std::string::npos;
        })) << "the test program holds the JACK library itself";
    }
    Holdings first;
    long firstResidentKb = 0;
    for (int run = 1; run <= kRuns; ++run) {
        ASSERT_NO_FATAL_FAILURE(PlayOnce(run)) << "run " << run;
        if (run != 1 && run != 8 && run != kRuns)
            continue;
        Holdings now = Take();
        const int mappings = now.mappings;
        const int threads = now.threads;
        const std::size_t openFiles = now.openFiles.size();
        if (run == 1) {
            first = std::move(now);
        } else if (run == kRuns) {
            EXPECT_TRUE(now.fileMappings == first.fileMappings)
                << Changes(first.fileMappings, now.fileMappings);
            EXPECT_EQ(now.threads, first.threads);
            EXPECT_TRUE(now.openFiles == first.openFiles)
                << Changes(first.openFiles, now.openFiles);
            if (kPlainAllocator) {
                EXPECT_EQ(now.mappings, first.mappings);
            }
        }
        // Measured with the first run's record alive and every later one
        // gone, so that the records themselves make no difference.
        now = Holdings{};
        const long residentKb = ResidentKb();
        if (run == 1)
            firstResidentKb = residentKb;
        std::printf("after run %d: %d mappings, %d threads, %zu open files, %ld kB resident\n", run,
                    mappings, threads, openFiles, residentKb);
        // Two pages for what the allocator's bookkeeping may still move (its
        // thread cache is off for this test: the freed blocks it keeps made
        // tens of kB of difference from run to run). A record of a few
        // hundred bytes left by every run would be more by the last.
        if (kPlainAllocator && run == kRuns) {
            EXPECT_LE(residentKb - firstResidentKb, 8)
                << firstResidentKb << " kB after the first run, " << residentKb << " kB after run "
                << run;
        }
    }
    while (platform::TakePostedMessageId() != 0) {
    }
}

INSTANTIATE_TEST_SUITE_P(Outputs, PlayRunResidue,
                         testing::Values(Output::kJackDriver, Output::kWaveDevices), OutputName);

} // namespace
