// What a play run through the JACK driver does to the server it plays on,
// on dummy servers that each test starts under its own name: it connects
// the ports it uses and touches no other; its output latency is one period
// while the period is the host's block, and grows by what a period that is
// not a multiple of the block needs when the server changes to one, the
// run playing on, and the host is told; and a run it refuses says why,
// while the JACK library prints nothing of its own.

#include "host/devices/AsioHost.h"
#include "host/devices/CASIOOut.h"
#include "platform/PostedMessages.h"
#include "support/ActiveEngine.h"
#include "support/JackCapture.h"
#include "support/JackConnections.h"
#include "support/JackDriverStart.h"
#include "support/JackServer.h"
#include "support/ShellCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace {

constexpr int kRate = 48000;
// Far beyond what a server or a capture takes on a loaded machine, only so
// that a broken server fails the test instead of hanging it.
constexpr int kPatienceMs = 30000;

// Every connection of the server once: "a -- b" with a before b.
std::set<std::string> Connections()
{
    std::set<std::string> connections;
    for (const auto& [port, other] : JackConnections())
        connections.insert(std::min(port, other) + " -- " + std::max(port, other));
    return connections;
}

std::set<std::string> PortsOf(const std::string& client)
{
    std::set<std::string> ports;
    std::istringstream listing(CommandOutput("jack_lsp 2> /dev/null"));
    std::string port;
    while (std::getline(listing, port)) {
        if (port.rfind(client + ":", 0) == 0)
            ports.insert(port);
    }
    return ports;
}

float Peak(const std::vector<float>& x, int from, int to)
{
    float peak = 0.0f;
    for (int i = from; i < to; ++i)
        peak = std::max(peak, std::fabs(x[static_cast<std::size_t>(i)]));
    return peak;
}

// Waits until the capture has `frames` frames of sound in its left channel.
bool WaitForSound(const JackCapture& capture, int frames)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    while (std::chrono::steady_clock::now() < limit) {
        const int captured = capture.Frames();
        const std::vector<float>& left = capture.Left();
        const auto first = std::find_if(left.begin(), left.begin() + captured,
                                        [](float x) { return x != 0.0f; });
        if (first != left.begin() + captured && left.begin() + captured - first >= frames)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// The driver's latencies once its input latency, the server's period, is
// `period`.
bool WaitForLatencies(int period, int& input, int& output)
{
    for (int i = 0; i < kPatienceMs / 10; ++i) {
        if (AsioHost::GetLatencies(&input, &output) == 0 && input == period)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(JackPorts, ARunConnectsOnlyTheOutputPairAndTheLiveInputsItUses)
{
    JackServer server({kRate, 256, 4, 4});
    ASSERT_TRUE(server.Running());
    ActiveEngine engine;
    engine.PrepareConstants(0.25f, -0.25f);
    ASSERT_EQ(Connections(), std::set<std::string>{}) << "a server with nothing connected";
    const struct {
        const char* what;
        const char* in1;
        const char* out;
        std::set<std::string> ports;
        std::set<std::string> connections;
    } rows[] = {
        {"the first playback pair",
         "",
         "system:playback_1",
         {"PELTAN:out_1", "PELTAN:out_2"},
         {"PELTAN:out_1 -- system:playback_1", "PELTAN:out_2 -- system:playback_2"}},
        {"the second pair and a live input",
         "system:capture_3",
         "system:playback_3",
         {"PELTAN:in_3", "PELTAN:in_4", "PELTAN:out_3", "PELTAN:out_4"},
         {"PELTAN:in_3 -- system:capture_3", "PELTAN:in_4 -- system:capture_4",
          "PELTAN:out_3 -- system:playback_3", "PELTAN:out_4 -- system:playback_4"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        CASIOOut out;
        ASSERT_EQ(out.Open(0, "JACK", row.in1, "", row.out), 0);
        ASSERT_EQ(out.Start(), 0);
        EXPECT_EQ(PortsOf("PELTAN"), row.ports);
        EXPECT_EQ(Connections(), row.connections);
        EXPECT_EQ(out.Stop(), 0);
        EXPECT_EQ(out.Close(), 0);
        EXPECT_EQ(Connections(), std::set<std::string>{}) << "all given back";
    }
}

TEST(JackPorts, TheOutputLatencyIsOnePeriodUntilAnOddPeriodCallsForMore)
{
    JackServer server({kRate, 256, 2, 2});
    ASSERT_TRUE(server.Running());
    while (platform::TakePostedMessageId() != 0) {
    }
    ActiveEngine engine;
    engine.PrepareTones(1000.0f, 0.5f);
    CASIOOut out;
    JackCapture capture(8 * kRate);
    ASSERT_EQ(out.Open(0, "JACK", "", "", "system:playback_1"), 0);
    ASSERT_EQ(out.Start(), 0);
    ASSERT_TRUE(capture.Connect("PELTAN:out_1", "PELTAN:out_2"));
    ASSERT_TRUE(WaitForSound(capture, 4800));
    int input = 0, output = 0;
    ASSERT_TRUE(WaitForLatencies(256, input, output));
    EXPECT_EQ(output, 256) << "one period: the host's blocks are the server's";

    // 384 frames: a block and a half, so each cycle may end within a block;
    // the adapter holds back half a block from here on.
    ASSERT_EQ(RunCommand("jack_bufsize 384 > /dev/null 2>&1"), 0);
    ASSERT_TRUE(WaitForLatencies(384, input, output));
    const int changedAt = capture.Frames();
    ASSERT_TRUE(capture.WaitFor(changedAt + kRate / 2, kPatienceMs));
    EXPECT_EQ(capture.Period(), 384);
    ASSERT_EQ(AsioHost::GetLatencies(&input, &output), 0);
    EXPECT_EQ(output, 384 + 128);
    const int end = capture.Frames();
    EXPECT_NEAR(Peak(capture.Left(), end - kRate / 4, end), 0.5f, 1e-3f) << "the run plays on";
    EXPECT_NEAR(Peak(capture.Right(), end - kRate / 4, end), 0.25f, 1e-3f);
    EXPECT_EQ(out.Stop(), 0);
    EXPECT_EQ(out.Close(), 0);
    EXPECT_EQ(platform::TakePostedMessageId(), 0) << "no message";
}

// A host that renders nothing and counts the blocks and the driver's
// notices of new latencies.
std::atomic<int> blocks{0};
std::atomic<int> latencyNotices{0};

void CountBlock(int, int)
{
    blocks.fetch_add(1);
}

int CountNotice(int selector, int value, void*, double*)
{
    if (selector == platform::asio::kSelectorSupported)
        return value == platform::asio::kLatenciesChanged ? 1 : 0;
    if (selector == platform::asio::kLatenciesChanged) {
        latencyNotices.fetch_add(1);
        return 1;
    }
    return 0;
}

bool WaitUntil(const std::atomic<int>& count, int atLeast)
{
    for (int i = 0; i < kPatienceMs && count.load() < atLeast; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return count.load() >= atLeast;
}

TEST(JackPorts, TheHostIsToldOnceEachTimeTheOutputLatencyChanges)
{
    JackServer server({kRate, 256, 2, 2});
    ASSERT_TRUE(server.Running());
    const platform::asio::ASIOCallbacks callbacks{CountBlock, nullptr, CountNotice, nullptr,
                                                  nullptr};
    platform::asio::IAsioDriver* driver = StartJackDriver(callbacks);
    ASSERT_NE(driver, nullptr);
    ASSERT_TRUE(WaitUntil(blocks, 20));
    EXPECT_EQ(latencyNotices.load(), 0) << "the period the host's latency was read at";
    const struct {
        int period;
        int output;
    } changes[] = {{384, 384 + 128}, {256, 256 + 128}, {512, 512 + 128}};
    int notices = 0;
    for (const auto& [period, output] : changes) {
        SCOPED_TRACE(period);
        ASSERT_EQ(RunCommand("jack_bufsize " + std::to_string(period) + " > /dev/null 2>&1"), 0);
        ASSERT_TRUE(WaitUntil(latencyNotices, ++notices));
        int input = 0, latency = 0;
        ASSERT_EQ(driver->getLatencies(&input, &latency), 0);
        EXPECT_EQ(input, period);
        EXPECT_EQ(latency, output);
        const int now = blocks.load();
        ASSERT_TRUE(WaitUntil(blocks, now + 20));
        EXPECT_EQ(latencyNotices.load(), notices) << "once while the period holds";
    }
    EXPECT_EQ(driver->stop(), 0);
    ReleaseJackDriver();
}

TEST(JackPorts, ARefusedRunSaysWhyAndTheLibraryPrintsNothing)
{
    JackServer server({kRate, 256, 2, 2});
    ASSERT_TRUE(server.Running());
    ActiveEngine engine;
    engine.PrepareConstants(0.0f, 0.0f);
    {
        CASIOOut out;
        EXPECT_EQ(out.Open(0, "JACK", "", "", "system:playback_3"), 1007);
        EXPECT_EQ(out.FailureReason(), L"ポート「system:playback_3」が見つかりません");
        EXPECT_EQ(out.Close(), 0);
    }
    server.Kill();
    testing::internal::CaptureStderr();
    CASIOOut out;
    const int opened = out.Open(0, "JACK", "", "", "system:playback_1");
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(opened, 1007);
    EXPECT_EQ(out.FailureReason(), L"JACKサーバが起動していません");
    EXPECT_EQ(printed, "");
    EXPECT_EQ(out.Close(), 0);
}

} // namespace
