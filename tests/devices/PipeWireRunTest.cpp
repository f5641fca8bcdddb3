// Play runs on the desktop's sound server: inside a private, headless
// PipeWire session (pipewire_session.sh starts it, with a null sink), the
// parts a play run drives play the echo scratch of the real plug-in from a
// file source, once through the "JACK" driver over PipeWire's JACK library
// and once through the wave devices on ALSA's "default" (PipeWire's ALSA
// plug-in), while the server's period changes under them: 256 frames,
// then 128, then 512, then the server's own choice again.
//
// What reached the sink, recorded from its monitor by pw-record, is
// compared frame by frame with the run's own recording of what it
// rendered, as the device's output stage turns it into samples: clipped to
// ±0.9999 for the driver; for the wave devices scaled by 32768, clipped to
// -32767..32766 and cut to 16-bit integers, which PipeWire turns back into
// floats by dividing by 32768. Both are exact in floats, so every frame
// must match to within 1e-6 (a float's rounding at full scale). The sink's
// copy starts later by the output's latency, found by searching the
// capture for the first frames of sound.
//
// On a loaded machine the server may still drop a cycle now and then (its
// threads, the JACK client's and pw-record's run at real-time priority
// where the machine grants it, and pw-record writes into memory: see
// sound_sandbox.sh): the copy then lacks that cycle, or has
// silence in its place. PipeWire's JACK library reports no such drop to
// its clients, so the comparison finds them: it follows the copy across
// such gaps and requires each to be whole cycles of the server, with every
// frame on either side exact: the output itself never slips, repeats or
// loses a frame. A try with gaps is made again (DropFreeTries.h); only a
// try without them shows that every frame arrived.

#include "host/core/CCachedWavFileIO.h"
#include "host/core/OutputRange.h"
#include "host/core/RenderBlock.h"
#include "host/devices/AsioHost.h"
#include "platform/PostedMessages.h"
#include "support/DropFreeTries.h"
#include "support/PlayRunEngine.h"
#include "support/PlayRunOutput.h"
#include "support/ShellCommand.h"
#include "support/TempFolder.h"
#include "support/WavFixtures.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kPatienceMs = 30000;
// The echo scratch: a file source, and light enough to render a block of
// the largest period within the smallest one.
constexpr int kEffect = 8;
constexpr float kTolerance = 1e-6f;
// How far a dropped cycle may move the sink's copy.
constexpr long kOffsetSearch = 16384;
// The periods of the runs (the server's own choice is at most its default
// of 1024 frames).
constexpr long kSmallestPeriod = 128;
constexpr long kLargestPeriod = 1024;

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Below PipeWire's own real-time threads, above all other work.
constexpr int kRecorderPriority = 10;

// pw-record on the sink's monitor into a float WAV file, from construction
// until Stop.
class SinkCapture {
public:
    SinkCapture(const std::string& sink, const std::string& path) : path(path)
    {
        pid = fork();
        if (pid == 0) {
            // pw-record takes the sink's cycles on its main thread: in real
            // time, where the machine grants it, other work does not hold it
            // up until the stream has no buffer left for a cycle.
            const sched_param priority{kRecorderPriority};
            sched_setscheduler(0, SCHED_FIFO, &priority);
            execlp("pw-record", "pw-record", "--target", sink.c_str(), "-P",
                   "{ stream.capture.sink = true }", "--format", "f32", "--rate", "48000",
                   "--channels", "2", path.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~SinkCapture() { Stop(); }
    SinkCapture(const SinkCapture&) = delete;
    SinkCapture& operator=(const SinkCapture&) = delete;

    // Whether the file has grown past its header: the stream is linked and
    // the sink's cycles arrive.
    bool WaitUntilRecording() const
    {
        for (int i = 0; i < kPatienceMs / 10; ++i) {
            std::error_code error;
            if (std::filesystem::file_size(path, error) > 4096 && !error)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Ends the recording; pw-record completes the file's header.
    bool Stop()
    {
        if (pid <= 0)
            return false;
        kill(pid, SIGINT);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status);
    }

private:
    std::string path;
    pid_t pid = -1;
};

// Interleaved stereo floats of a WAV file, read by libsndfile.
std::vector<float> ReadStereo(const std::string& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    std::vector<float> samples;
    if (file == nullptr || info.channels != 2 || info.samplerate != kRate) {
        if (file != nullptr)
            sf_close(file);
        return samples;
    }
    samples.resize(static_cast<std::size_t>(info.frames) * 2);
    samples.resize(static_cast<std::size_t>(sf_readf_float(file, samples.data(), info.frames)) * 2);
    sf_close(file);
    return samples;
}

// The server's period, as a JACK client sees it.
int ServerPeriod()
{
    return std::atoi(CommandOutput("jack_bufsize 2> /dev/null").c_str());
}

// Forces the server's period (0: the server chooses again), and waits
// until a forced one is in effect.
bool ForcePeriod(int frames)
{
    if (RunCommand("pw-metadata -n settings 0 clock.force-quantum " + std::to_string(frames)
                   + " > /dev/null")
        != 0)
        return false;
    for (int i = 0; frames != 0 && i < kPatienceMs / 20; ++i) {
        if (ServerPeriod() == frames)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return frames == 0;
}

// What the sink should have received of a rendered sample.
using OutputStage = float (*)(float rendered);

float DriverStage(float x)
{
    BringIntoRange(kAsioOutputRange, &x, 1);
    return x;
}

float WaveDeviceStage(float x)
{
    return static_cast<float>(ToInt16Sample(x * kMmeOutputRange.gain)) / kMmeOutputRange.gain;
}

// Where the sink's copy breaks off: the rendered frames it lacks there, and
// how far the copy moves in the capture.
struct Gap {
    long at; // the first frame lost
    long lost;
    long move;
};

struct Comparison {
    long firstSound = -1; // the first frame of the recording above 0.01
    long frames = 0;      // compared, from the first sound to the stop
    long received = 0;    // of them, found in the capture
    int stretches = 0;    // runs of frames found one after the other
    long firstOffset = 0; // where the first stretch lies in the capture
    std::vector<Gap> gaps;
    float worstDifference = 0.0f;
    double expectedRms = 0.0; // over the frames received
    double capturedRms = 0.0;
};

// A change of the server's period during a run: the frames rendered when
// it was asked for and when it was in effect.
struct PeriodChange {
    long asked;
    long done;
};

// The gaps a change of the period may leave in the sink's copy, each of at
// most a period of the old or the new: PipeWire ends the cycle of the
// change early or adds one of silence, on the output's side and on the
// recording's.
constexpr int kGapsPerChange = 2;

// The gaps a change of the period left, marked in `ofChange`: those where
// a change reached the sink, after the output's latency (less than
// kOffsetSearch) from when it was asked for and at most two of the largest
// periods after it was in effect, the first kGapsPerChange of each.
std::vector<bool> GapsOfChanges(const std::vector<Gap>& gaps,
                                const std::vector<PeriodChange>& changes)
{
    std::vector<bool> ofChange(gaps.size());
    std::vector<int> taken(changes.size());
    for (std::size_t g = 0; g < gaps.size(); ++g) {
        const Gap& gap = gaps[g];
        if (gap.lost > kLargestPeriod || std::labs(gap.move) > kLargestPeriod)
            continue;
        for (std::size_t c = 0; c < changes.size() && !ofChange[g]; ++c) {
            const bool near = gap.at >= changes[c].asked - kOffsetSearch
                              && gap.at <= changes[c].done + 2 * kLargestPeriod;
            if (near && taken[c] < kGapsPerChange) {
                ++taken[c];
                ofChange[g] = true;
            }
        }
    }
    return ofChange;
}

// Frames that must match for a stretch to begin: a noise that long does
// not match anywhere by chance.
constexpr long kProbe = 64;

class Matcher {
public:
    Matcher(const std::vector<float>& expected, const std::vector<float>& captured)
        : expected(expected), captured(captured),
          capturedFrames(static_cast<long>(captured.size() / 2))
    {
    }

    // Frame f of the expected samples at `offset` in the capture: its
    // larger difference of the two channels, or infinity outside.
    float Difference(long f, long offset) const
    {
        const long at = f + offset;
        if (at < 0 || at >= capturedFrames)
            return INFINITY;
        const std::size_t e = static_cast<std::size_t>(2 * f);
        const std::size_t c = static_cast<std::size_t>(2 * at);
        return std::max(std::fabs(captured[c] - expected[e]),
                        std::fabs(captured[c + 1] - expected[e + 1]));
    }

    // The first offset in [low, high] at which kProbe frames from f match.
    bool Find(long f, long low, long high, long& offset) const
    {
        for (long d = low; d <= high; ++d) {
            long n = 0;
            while (n < kProbe && Difference(f + n, d) <= kTolerance)
                ++n;
            if (n == kProbe) {
                offset = d;
                return true;
            }
        }
        return false;
    }

    long CapturedFrames() const { return capturedFrames; }

private:
    const std::vector<float>& expected;
    const std::vector<float>& captured;
    long capturedFrames;
};

// Follows the rendered frames through the capture: the first second of
// sound is searched for anywhere; where frames stop matching (a cycle the
// server dropped), the next frames that match within kOffsetSearch of the
// last place begin the next stretch.
Comparison Compare(const std::vector<float>& recording, long frames, OutputStage stage,
                   const std::vector<float>& captured)
{
    Comparison c;
    std::vector<float> expected(static_cast<std::size_t>(2 * frames));
    for (std::size_t i = 0; i < expected.size(); ++i)
        expected[i] = stage(recording[i]);
    for (long f = 0; f < frames && c.firstSound < 0; ++f) {
        if (std::fabs(expected[static_cast<std::size_t>(2 * f)]) > 0.01f)
            c.firstSound = f;
    }
    if (c.firstSound < 0)
        return c;
    const Matcher matcher(expected, captured);
    double expectedSum = 0.0, capturedSum = 0.0;
    long offset = 0;
    long lastReceived = -1;
    bool inStretch = false;
    for (long f = c.firstSound; f < frames; ++f) {
        ++c.frames;
        float difference = matcher.Difference(f, offset);
        if (!inStretch || difference > kTolerance) {
            inStretch = false;
            const bool first = c.stretches == 0;
            const long low = first ? -f : offset - kOffsetSearch;
            const long high = first ? matcher.CapturedFrames() - f : offset + kOffsetSearch;
            const long before = offset;
            if (f + kProbe > frames || !matcher.Find(f, low, high, offset))
                continue;
            if (first)
                c.firstOffset = offset;
            else
                c.gaps.push_back({lastReceived + 1, f - lastReceived - 1, offset - before});
            ++c.stretches;
            inStretch = true;
            difference = matcher.Difference(f, offset);
        }
        ++c.received;
        lastReceived = f;
        c.worstDifference = std::max(c.worstDifference, difference);
        for (int channel = 0; channel < 2; ++channel) {
            const double e = expected[static_cast<std::size_t>(2 * f + channel)];
            const double s = captured[static_cast<std::size_t>(2 * (f + offset) + channel)];
            expectedSum += e * e;
            capturedSum += s * s;
        }
    }
    const double samples = 2.0 * static_cast<double>(std::max(c.received, 1L));
    c.expectedRms = std::sqrt(expectedSum / samples);
    c.capturedRms = std::sqrt(capturedSum / samples);
    return c;
}

double Decibels(double rms)
{
    return 20.0 * std::log10(std::max(rms, 1e-12));
}

class PipeWireRun : public testing::TestWithParam<Output> {
protected:
    static void SetUpTestSuite() { PlayRunEngine::ScanProgramEffects(catalog, kEffect); }
    static void TearDownTestSuite() { catalog.reset(); }

    void SetUp() override
    {
        sink = Environment("DORVE_PIPEWIRE_SINK");
        ASSERT_FALSE(sink.empty()) << "run inside tests/support/pipewire_session.sh";
        // Two seconds of noise that loops: a sound with no period of its own
        // within the search for the capture's offset.
        std::vector<double> noise(2 * kRate);
        std::uint32_t state = 2027;
        for (double& x : noise) {
            state = state * 1664525u + 1013904223u;
            x = static_cast<double>(state >> 8) / 16777216.0 - 0.5;
        }
        WriteFile(folder / "noise.wav", PlainWav(3, 1, kRate, 32, noise));
        while (platform::TakePostedMessageId() != 0) {
        }
    }

    void TearDown() override { ForcePeriod(0); }

    static std::unique_ptr<EffectCatalog> catalog;
    TempFolder folder;
    std::string sink;
};

std::unique_ptr<EffectCatalog> PipeWireRun::catalog;

TEST_P(PipeWireRun, TheSinkReceivesWhatTheRunRenderedThroughChangesOfThePeriod)
{
    const bool waveDevices = GetParam() == Output::kWaveDevices;
    int tries = 0;
    TryWithoutDrops([&](int& drops) {
        ASSERT_TRUE(ForcePeriod(256));

        EffectEntry& effect = *catalog->Entries()[kEffect];
        PlayRunEngine engine;
        ASSERT_NO_FATAL_FAILURE(engine.Prepare(effect, (folder / "noise.wav").string(), 0));

        const std::string name = std::to_string(++tries);
        const std::string capturePath = (folder / ("sink" + name + ".wav")).string();
        SinkCapture capture(sink, capturePath);
        ASSERT_TRUE(capture.WaitUntilRecording());

        // The run's own recording of what it rendered, as the program's direct
        // recording makes it; it outlives the output.
        auto recorder = std::make_unique<CCachedWavFileIO>();
        const std::string takePath = (folder / ("take" + name + ".wav")).string();
        ASSERT_TRUE(recorder->OpenForRecording(CCachedWavFileIO::kFloat32, takePath, 256 * 1024));
        activeRecorder.store(recorder.get());
        std::unique_ptr<CWaveAPI> output = MakeOutput(GetParam());
        if (waveDevices)
            ASSERT_EQ(output->Open(4096, "MMEデバイス", "", "", "default"), 0);
        else
            ASSERT_EQ(output->Open(0, "JACK", "", "", Environment("DORVE_PIPEWIRE_JACK_PORT")), 0);

        PlayRunEngine::ResetCounts();
        ASSERT_EQ(output->Start(), 0);
        engine.Api().SetMousePos(0.3f, 0.6f);
        ASSERT_TRUE(PlayRunEngine::PlayFor(kRate));
        std::vector<PeriodChange> changes;
        for (int period : {128, 512, 0}) {
            SCOPED_TRACE(period);
            const long renderedBefore = PlayRunEngine::FramesRendered();
            ASSERT_TRUE(ForcePeriod(period));
            changes.push_back({renderedBefore, PlayRunEngine::FramesRendered()});
            if (period != 0 && !waveDevices) {
                int input = 0, outputLatency = 0;
                ASSERT_EQ(AsioHost::GetLatencies(&input, &outputLatency), 0);
                EXPECT_EQ(input, period) << "the driver runs at the server's new period";
            }
            ASSERT_TRUE(PlayRunEngine::PlayFor(kRate));
        }
        const long renderedBeforeStop = PlayRunEngine::FramesRendered();
        EXPECT_EQ(output->Stop(), 0);
        output.reset();
        activeRecorder.store(nullptr);
        ASSERT_TRUE(recorder->Close());
        recorder.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ASSERT_TRUE(capture.Stop());
        StopEffect(effect);
        engine.Release();
        EXPECT_EQ(platform::TakePostedMessageId(), 0) << "no message during the run";

        const std::vector<float> recording = ReadStereo(takePath);
        const std::vector<float> captured = ReadStereo(capturePath);
        ASSERT_GE(static_cast<long>(recording.size()), 2 * renderedBeforeStop);
        // The block in progress when Stop came may have faded already.
        const long compared = renderedBeforeStop - 1024;
        const Comparison c = Compare(recording, compared,
                                     waveDevices ? WaveDeviceStage : DriverStage, captured);
        std::printf("%s: sound from frame %ld of the recording, %ld frames compared up to the stop;"
                    " %ld received, in %d stretch(es), the first at %ld frames into the sink's"
                    " capture; largest difference %g; RMS %.2f dB rendered, %.2f dB received\n",
                    waveDevices ? "wave devices on ALSA's default" : "JACK driver", c.firstSound,
                    c.frames, c.received, c.stretches, c.firstOffset,
                    static_cast<double>(c.worstDifference), Decibels(c.expectedRms),
                    Decibels(c.capturedRms));
        ASSERT_GE(c.firstSound, 0) << "the run rendered no sound";
        EXPECT_LT(c.firstSound, kRate / 2);
        EXPECT_GE(c.frames, 4 * kRate - kRate / 2) << "through every period";
        ASSERT_GE(c.stretches, 1) << "the sound never reached the sink";
        EXPECT_LE(c.worstDifference, kTolerance);
        // Where the copy breaks off, whole cycles (of 128 frames or a
        // multiple) are missing or added: the output itself never slips,
        // and a frame that differs is no drop. A change of the period may
        // cost the cycle of the change; any other gap is a drop.
        const std::vector<bool> ofChange = GapsOfChanges(c.gaps, changes);
        long changeGaps = 0;
        for (std::size_t g = 0; g < c.gaps.size(); ++g) {
            const Gap& gap = c.gaps[g];
            std::printf("  a gap of %ld frames at frame %ld%s, the copy moved by %ld\n", gap.lost,
                        gap.at, ofChange[g] ? " (a change of the period)" : "", gap.move);
            EXPECT_EQ(gap.lost % kSmallestPeriod, 0) << gap.lost;
            EXPECT_EQ(gap.move % kSmallestPeriod, 0) << gap.move;
            changeGaps += ofChange[g];
            drops += !ofChange[g];
        }
        if (drops == 0) {
            EXPECT_GE(c.received, c.frames - kLargestPeriod * changeGaps) << "every frame";
        }
        EXPECT_GT(c.expectedRms, 0.03) << "a sound well above silence";
        EXPECT_NEAR(c.capturedRms, c.expectedRms, 1e-6);
    });
}

INSTANTIATE_TEST_SUITE_P(Outputs, PipeWireRun,
                         testing::Values(Output::kJackDriver, Output::kWaveDevices), OutputName);

} // namespace
