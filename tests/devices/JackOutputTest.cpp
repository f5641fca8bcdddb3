// The pro-audio output through the JACK driver on dummy servers that each
// test starts under its own name: the server's ports as channels, a tone
// captured by another client with its level, rate and channel order, the
// fade of Stop, a run through changes of the server's period, and what a
// server at the wrong rate or a killed server do to a run.
//
// The servers run in real time beside whatever else the machine does. A
// cycle that comes too late for the server is dropped from what the
// capture sees, and the tone jumps there at a period's boundary. The
// capture counts the drops the server reports; the tone checks find the
// breaks, allow no more of them than there were drops, and judge the tone
// exactly between them. A try with drops is made again (DropFreeTries.h).

#include "host/devices/AsioDriverList.h"
#include "host/devices/AsioHost.h"
#include "host/devices/CASIOOut.h"
#include "platform/PostedMessages.h"
#include "support/ActiveEngine.h"
#include "support/DropFreeTries.h"
#include "support/JackCapture.h"
#include "support/JackConnections.h"
#include "support/JackDriverStart.h"
#include "support/JackServer.h"
#include "support/RenderLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

namespace {

constexpr int kRate = 48000;
// Waits for a server or a capture on a loaded machine: far beyond what
// they take, only so that a broken server fails the test instead of
// hanging it.
constexpr int kPatienceMs = 30000;

void DrainMessages()
{
    while (platform::TakePostedMessageId() != 0) {
    }
}

// The message the driver's thread posts; 0 when none comes.
int NextPostedMessage()
{
    for (int i = 0; i < kPatienceMs / 10; ++i) {
        if (const int message = platform::TakePostedMessageId())
            return message;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

// The number of upward zero crossings in [from, to).
int UpwardCrossings(const std::vector<float>& x, int from, int to)
{
    int count = 0;
    for (int i = from + 1; i < to; ++i)
        count += x[static_cast<std::size_t>(i - 1)] < 0.0f
                 && x[static_cast<std::size_t>(i)] >= 0.0f;
    return count;
}

// The first frame of a captured channel that is not silence, or -1. The
// capture runs from before the output is connected to it, one channel
// after the other.
int FirstSound(const std::vector<float>& channel, int frames)
{
    for (int i = 0; i < frames; ++i) {
        if (channel[static_cast<std::size_t>(i)] != 0.0f)
            return i;
    }
    return -1;
}

// Waits until `frames` frames have been captured from the first sound on,
// in both channels.
bool WaitForSound(const JackCapture& capture, int frames)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    while (std::chrono::steady_clock::now() < limit) {
        const int captured = capture.Frames();
        const int left = FirstSound(capture.Left(), captured);
        const int right = FirstSound(capture.Right(), captured);
        const int first = std::min(left, right);
        const int last = std::max(left, right);
        if (first >= 0 && captured >= last + frames)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Opens and starts the output on the server's first playback pair, and
// has the capture record it until `frames` frames of sound are in.
void StartRun(CASIOOut& out, JackCapture& capture, int frames)
{
    ASSERT_EQ(out.Open(0, "JACK", "", "", "system:playback_1"), 0);
    ASSERT_EQ(out.Start(), 0);
    ASSERT_TRUE(capture.Connect("PELTAN:out_1", "PELTAN:out_2"));
    ASSERT_TRUE(WaitForSound(capture, frames));
    if (!capture.RealTime())
        std::printf("the capture's process thread runs without real-time scheduling\n");
}

float Peak(const std::vector<float>& x, int from, int to)
{
    float peak = 0.0f;
    for (int i = from; i < to; ++i)
        peak = std::max(peak, std::fabs(x[static_cast<std::size_t>(i)]));
    return peak;
}

// A captured channel judged as a sine of `hz`: the stretches over which it
// goes on frame by frame (x[n] = 2 cos(w) x[n-1] - x[n-2] within 1e-5; the
// engine's sines keep to 3e-7, and one 0.6 Hz off breaks it), with the
// upward zero crossings within them. Between two stretches lies a cycle
// the machine dropped: a jump of the tone, or a period of silence.
struct Tone {
    std::vector<int> starts; // each stretch's first frame
    int frames = 0;          // within the stretches
    int crossings = 0;       // within the stretches
};

Tone JudgeTone(const std::vector<float>& x, int from, int to, double hz)
{
    const double twoCos = 2.0 * std::cos(2.0 * M_PI * hz / kRate);
    Tone tone;
    int start = -1;
    auto endStretch = [&](int end) {
        if (start >= 0) {
            tone.starts.push_back(start);
            tone.frames += end - start;
            tone.crossings += UpwardCrossings(x, start, end);
        }
        start = -1;
    };
    for (int n = from + 2; n < to; ++n) {
        const auto at = static_cast<std::size_t>(n);
        const bool silent = x[at] == 0.0f && x[at - 1] == 0.0f;
        const double step = x[at] - (twoCos * x[at - 1] - x[at - 2]);
        if (!silent && std::fabs(step) <= 1e-5) {
            if (start < 0)
                start = n - 2;
        } else {
            endStretch(n);
        }
    }
    endStretch(to);
    return tone;
}

// The tone in [from, to) of a capture at periods of at most `period`
// frames, with `gaps` cycles the server dropped or the driver filled with
// silence: a sine of `hz` throughout but for at most as many breaks, at the
// rate its crossings give.
void ExpectTone(const std::vector<float>& x, int from, int to, double hz, int period, int gaps)
{
    SCOPED_TRACE(testing::Message() << hz << " Hz");
    const Tone tone = JudgeTone(x, from, to, hz);
    ASSERT_FALSE(tone.starts.empty());
    EXPECT_EQ(tone.starts.front(), from);
    const int breaks = static_cast<int>(tone.starts.size()) - 1;
    EXPECT_LE(breaks, gaps) << "the tone breaks where no cycle was dropped or filled";
    EXPECT_GE(tone.frames, to - from - breaks * (period + 2));
    // Each stretch may begin or end within a cycle of the tone.
    EXPECT_NEAR(tone.crossings, tone.frames * hz / kRate, static_cast<double>(tone.starts.size()));
}

// A server at 48000 Hz with periods of 256 frames and two ports each way,
// and an engine playing 1000 Hz at 0.5 on the left and 2000 Hz at 0.25 on
// the right; no message of an earlier test left.
struct ToneRun {
    ToneRun()
    {
        DrainMessages();
        engine.PrepareTones(1000.0f, 0.5f);
    }

    JackServer server{{kRate, 256, 2, 2}};
    ActiveEngine engine;
};

TEST(JackDriver, ChannelsAreTheServersPhysicalPorts)
{
    JackServer server({kRate, 256, 5, 30});
    ASSERT_TRUE(server.Running());
    ASSERT_TRUE(AsioLoadDriver("JACK", 0));
    platform::asio::ASIODriverInfo info{};
    ASSERT_EQ(AsioHost::Init(&info), 0);
    EXPECT_STREQ(info.name, "JACK");
    int inputs = 0, outputs = 0;
    ASSERT_EQ(AsioHost::GetChannels(&inputs, &outputs), 0);
    EXPECT_EQ(inputs, 5);
    EXPECT_EQ(outputs, 30);
    int minSize = 0, maxSize = 0, preferred = 0, granularity = -1;
    ASSERT_EQ(AsioHost::GetBufferSize(&minSize, &maxSize, &preferred, &granularity), 0);
    EXPECT_EQ(preferred, 256) << "the server's period";
    EXPECT_EQ(minSize, 1) << "any block runs over any period";
    EXPECT_EQ(maxSize, 8192);
    double rate = 0.0;
    ASSERT_EQ(AsioHost::GetSampleRate(&rate), 0);
    EXPECT_EQ(rate, 48000.0);

    // Ports as the hardware dialog lists them: one per channel pair, named
    // by its first channel, at most 16 inputs and 24 outputs.
    std::vector<std::string> inputPorts, outputPorts;
    for (int direction : {1, 0}) {
        const int used = direction ? std::min(inputs, 16) : std::min(outputs, 24);
        for (int c = 0; c < used; c += 2) {
            platform::asio::ASIOChannelInfo channel{};
            channel.channel = c;
            channel.isInput = direction;
            ASSERT_EQ(AsioHost::GetChannelInfo(&channel), 0);
            EXPECT_EQ(channel.type, platform::asio::kFloat32LSB);
            (direction ? inputPorts : outputPorts).push_back(channel.name);
        }
    }
    EXPECT_EQ(inputPorts, (std::vector<std::string>{"system:capture_1", "system:capture_3",
                                                    "system:capture_5"}));
    ASSERT_EQ(outputPorts.size(), 12u);
    EXPECT_EQ(outputPorts.front(), "system:playback_1");
    EXPECT_EQ(outputPorts.back(), "system:playback_23");
    AsioHost::Exit();
    DeleteAsioDriverList();
}

TEST(JackDriver, AToneReachesTheServerAndStopFadesItOut)
{
    TryWithoutDrops([](int& drops) {
        ToneRun run;
        ASSERT_TRUE(run.server.Running());
        ResetRenderLog();
        CASIOOut out;
        JackCapture capture(4 * kRate);
        ASSERT_NO_FATAL_FAILURE(StartRun(out, capture, kRate + 480));
        EXPECT_EQ(out.Stop(), 0);
        EXPECT_EQ(firstRenderFrames.load(), 0)
            << "the client's thread renders a warm-up block first";
        const int stoppedAt = capture.Frames();
        ASSERT_TRUE(capture.WaitFor(stoppedAt + 4096, kPatienceMs));
        const std::vector<float>& left = capture.Left();
        const std::vector<float>& right = capture.Right();

        // A second of steady tone: the level and, from the sine's own steps and
        // its crossings, the rate; each channel where it belongs.
        const int from = FirstSound(left, stoppedAt);
        const int to = from + kRate;
        const int rightFrom = FirstSound(right, stoppedAt);
        drops = capture.DropsWithin(std::min(from, rightFrom), capture.Frames());
        ASSERT_GT(stoppedAt, std::max(to, rightFrom + kRate));
        EXPECT_NEAR(Peak(left, from, to), 0.5f, 1e-3f);
        EXPECT_NEAR(Peak(right, rightFrom, rightFrom + kRate), 0.25f, 1e-3f);
        ExpectTone(left, from, to, 1000.0, 256, drops);
        ExpectTone(right, rightFrom, rightFrom + kRate, 2000.0, 256, drops);
        for (int start : JudgeTone(left, from, to, 1000.0).starts)
            EXPECT_TRUE(start == from || start % 256 == 0)
                << "a break within a period, at " << start;
        EXPECT_EQ(out.Close(), 0);
        // Where the fade lies is found from its end: a dropped cycle would
        // move it.
        if (drops > 0)
            return;

        // The fade: silence follows, and the 4800 frames before it lie under a
        // straight line from full level to 0.
        int end = capture.Frames();
        while (end > 0 && left[static_cast<std::size_t>(end - 1)] == 0.0f)
            --end;
        ASSERT_GT(end, 4800 + 480);
        ASSERT_LT(end, capture.Frames() - 256) << "silence after the fade";
        for (int i = end - 4800; i < end; ++i) {
            const float bound = 0.5f * static_cast<float>(end - i) / 4800.0f + 2e-3f;
            ASSERT_LE(std::fabs(left[static_cast<std::size_t>(i)]), bound) << end - i;
            ASSERT_LE(std::fabs(right[static_cast<std::size_t>(i)]), bound) << end - i;
        }
        EXPECT_NEAR(Peak(left, end - 4800 - 480, end - 4800), 0.5f, 2e-3f) << "full level before";
        EXPECT_EQ(Peak(left, end, capture.Frames()), 0.0f);
        EXPECT_EQ(Peak(right, end, capture.Frames()), 0.0f);
    });
}

// The connections of the server's capture ports as jack_lsp lists them:
// "capture port > other port", sorted.
std::vector<std::string> CaptureConnections()
{
    std::vector<std::string> connections;
    for (const auto& [port, other] : JackConnections()) {
        if (port.rfind("system:capture_", 0) == 0)
            connections.push_back(port + " > " + other);
    }
    std::sort(connections.begin(), connections.end());
    return connections;
}

TEST(JackDriver, OnlyTheLiveInputsPortsAreConnected)
{
    JackServer server({kRate, 256, 6, 2});
    ASSERT_TRUE(server.Running());
    ActiveEngine engine;
    engine.PrepareConstants(0.0f, 0.0f);
    const struct {
        const char* what;
        const char* in1;
        const char* in2;
        std::vector<std::string> connections;
    } rows[] = {
        {"both sources from files", "", "", {}},
        {"input 2 live",
         "",
         "system:capture_3",
         {"system:capture_3 > PELTAN:in_3", "system:capture_4 > PELTAN:in_4"}},
        {"both live",
         "system:capture_5",
         "system:capture_1",
         {"system:capture_1 > PELTAN:in_1", "system:capture_2 > PELTAN:in_2",
          "system:capture_5 > PELTAN:in_5", "system:capture_6 > PELTAN:in_6"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        CASIOOut out;
        ASSERT_EQ(out.Open(0, "JACK", row.in1, row.in2, "system:playback_1"), 0);
        ASSERT_EQ(out.Start(), 0);
        EXPECT_EQ(CaptureConnections(), row.connections);
        EXPECT_EQ(out.Stop(), 0);
        EXPECT_EQ(out.Close(), 0);
    }
}

TEST(JackDriver, AServerAt44100IsRefused)
{
    JackServer server({44100, 256, 2, 2});
    ASSERT_TRUE(server.Running());
    ActiveEngine engine;
    engine.PrepareConstants(0.0f, 0.0f);
    CASIOOut out;
    EXPECT_EQ(out.Open(0, "JACK", "", "", "system:playback_1"), 1007);
    EXPECT_EQ(out.Start(), 1007);
    EXPECT_EQ(out.Close(), 0);
}

TEST(JackDriver, TheToneGoesOnThroughChangesOfTheServersPeriod)
{
    TryWithoutDrops([](int& drops) {
        ToneRun run;
        ASSERT_TRUE(run.server.Running());
        CASIOOut out;
        JackCapture capture(8 * kRate);
        ASSERT_NO_FATAL_FAILURE(StartRun(out, capture, 4800));
        // Larger and smaller than the host's blocks of 256 frames, which stay.
        // A multiple of the block adds no latency; half a block needs half a
        // block of it, taken once and kept.
        const struct {
            int period;
            int addedLatency;
        } changes[] = {{512, 0}, {128, 128}, {1024, 128}, {256, 128}};
        for (const auto& [period, addedLatency] : changes) {
            SCOPED_TRACE(period);
            ASSERT_TRUE(capture.SetBufferSize(period));
            const int changedAt = capture.Frames();
            ASSERT_TRUE(capture.WaitFor(changedAt + 9600, kPatienceMs));
            EXPECT_EQ(capture.Period(), period);
            int input = 0, output = 0;
            ASSERT_EQ(AsioHost::GetLatencies(&input, &output), 0);
            EXPECT_EQ(input, period);
            EXPECT_EQ(output, period + addedLatency);
        }
        const int playedTo = capture.Frames();
        EXPECT_EQ(out.Stop(), 0);
        EXPECT_EQ(out.Close(), 0);
        EXPECT_EQ(platform::TakePostedMessageId(), 0) << "no message";
        const std::vector<float>& left = capture.Left();
        const std::vector<float>& right = capture.Right();
        const int from = FirstSound(left, playedTo);
        const int rightFrom = FirstSound(right, playedTo);
        drops = capture.DropsWithin(std::min(from, rightFrom), playedTo);
        EXPECT_NEAR(Peak(left, from, playedTo), 0.5f, 1e-3f);
        EXPECT_NEAR(Peak(right, rightFrom, playedTo), 0.25f, 1e-3f);
        // The change to half a block breaks the tone once more: the silence
        // the adapter inserts then to keep a whole block ahead.
        ExpectTone(left, from, playedTo, 1000.0, 1024, drops + 1);
        ExpectTone(right, rightFrom, playedTo, 2000.0, 1024, drops + 1);
    });
}

TEST(JackDriver, AKilledServerGivesOneMessageAndTheNextRunWorks)
{
    ToneRun run;
    ASSERT_TRUE(run.server.Running());
    {
        CASIOOut out;
        {
            JackCapture capture(kRate);
            ASSERT_NO_FATAL_FAILURE(StartRun(out, capture, 4096));
        }
        run.server.Kill();
        EXPECT_EQ(NextPostedMessage(), 1013);
        EXPECT_EQ(out.Stop(), 0);
        EXPECT_EQ(out.Close(), 0);
        EXPECT_EQ(platform::TakePostedMessageId(), 0) << "one message";
    }

    ASSERT_TRUE(run.server.Restart());
    CASIOOut out;
    JackCapture capture(kRate);
    ASSERT_NO_FATAL_FAILURE(StartRun(out, capture, 4800));
    const int from = FirstSound(capture.Left(), capture.Frames());
    EXPECT_NEAR(Peak(capture.Left(), from, from + 4800), 0.5f, 1e-3f);
    EXPECT_EQ(out.Stop(), 0);
    EXPECT_EQ(out.Close(), 0);
}

// A host callback that keeps the client's thread in its first block for a
// while: 1 while inside, 2 once it has come to its end.
std::atomic<int> slowBlock{0};

void SlowBufferSwitch(int, int)
{
    int idle = 0;
    if (!slowBlock.compare_exchange_strong(idle, 1))
        return;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    slowBlock.store(2);
}

TEST(JackDriver, StopLetsTheBlockInProgressFinish)
{
    JackServer server({kRate, 256, 2, 2});
    ASSERT_TRUE(server.Running());
    const platform::asio::ASIOCallbacks callbacks{SlowBufferSwitch, nullptr, nullptr, nullptr,
                                                  nullptr};
    platform::asio::IAsioDriver* driver = StartJackDriver(callbacks);
    ASSERT_NE(driver, nullptr);
    for (int i = 0; i < kPatienceMs && slowBlock.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(slowBlock.load(), 1);
    // Stopping ends the client's thread; the block it is in still runs to
    // its end, and nothing unwinds through the host's callback.
    EXPECT_EQ(driver->stop(), 0);
    EXPECT_EQ(slowBlock.load(), 2);
    ReleaseJackDriver();
}

// The driver's text for a missing server is whole within the 124 bytes a
// host reads, a multi-byte character never cut.
TEST(JackDriver, WithoutAServerInitFailsWithItsText)
{
    JackServer server({kRate, 256, 2, 2});
    ASSERT_TRUE(server.Running());
    server.Kill();
    ASSERT_TRUE(AsioLoadDriver("JACK", 0));
    platform::asio::IAsioDriver& driver = *AsioHost::CurrentDriver();
    EXPECT_FALSE(driver.init(nullptr));
    char message[124];
    std::fill(message, message + sizeof message, '#');
    driver.getErrorMessage(message);
    EXPECT_STREQ(message, "JACKサーバが起動していません");
    AsioHost::Exit();
    DeleteAsioDriverList();
}

} // namespace
