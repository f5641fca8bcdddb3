// The pro-audio output over the test driver: opening against the driver's
// channels, rates and buffer sizes, the block path with its conversions and
// input pairs, the fade of Stop, the message callback and the warm-up
// block.

#include "host/devices/CASIOOut.h"
#include "platform/PostedMessages.h"
#include "support/ActiveEngine.h"
#include "support/RenderLog.h"
#include "support/TestDriverControl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <string>

namespace {

using namespace platform::asio;
using platform::drivers::TestDriverSetup;

// The block size these tests expect from the test driver's default setup. One Step adds this many
// frames to each output channel, so frame kFrames is the first frame of the second block.
constexpr int kFrames = 256;

// Each test gets its own driver control and engine. The output under test is a local of the test
// body, so it is gone before the engine it renders from and the control that counts its driver.
class CASIOOutTest : public testing::Test {
protected:
    void SetUp() override
    {
        UseMachineRegistrations({{"Test", "Test", 1}});
        // Messages left over from an earlier test are taken out until 0 reports an empty queue.
        // Otherwise the message test could read one that its own output never posted.
        while (platform::TakePostedMessageId() != 0) {
        }
        // The warm-up test counts render calls from zero, so calls from earlier tests must not
        // remain in the log.
        ResetRenderLog();
    }

    void Configure(const TestDriverSetup& setup) { control.Configure(setup); }

    // Opens the output on the driver's first output pair and starts it.
    static void StartOutput(CASIOOut& out)
    {
        // An ASSERT in a helper leaves the helper alone, not the test. Callers therefore wrap the
        // call in ASSERT_NO_FATAL_FAILURE, or they would go on with an output that never started.
        ASSERT_EQ(out.Open(0, "Test", "", "", "Out 1"), 0);
        ASSERT_EQ(out.Start(), 0);
    }

    TestDriverControl control;
    ActiveEngine engine;
};

TEST_F(CASIOOutTest, OpensOnlyWhatTheDriverCanRun)
{
    // Ports are pairs of channels named after the first one, and an empty name means the port is
    // not used. So with five inputs "In 5" fails because there is no sixth channel, and "Out 2" is
    // no port because it is the second half of "Out 1".
    struct Row {
        const char* what;
        void (*change)(TestDriverSetup&);
        const char* device;
        const char* in1;
        const char* in2;
        const char* out;
        int expected;
        // What the performer is told after the message: the driver's text,
        // or the setting refused; nothing where no setting is to blame.
        const wchar_t* reason = L"";
    };
    const Row rows[] = {
        {"all ports", [](TestDriverSetup& s) { s.inputs = 4; }, "Test", "In 1", "In 3", "Out 1", 0},
        {"no ports", [](TestDriverSetup&) {}, "Test", "", "", "", 0},
        {"switches to 48000", [](TestDriverSetup& s) { s.rate = 44100.0; }, "Test", "", "", "Out 1",
         0},
        {"refuses 48000",
         [](TestDriverSetup& s) {
             // Both settings are needed for this refusal: at another rate the output tries to
             // switch, as the row before shows, and here the driver does not allow it.
             s.rate = 44100.0;
             s.accepts48000 = false;
         },
         "Test", "", "", "Out 1", 1007, L"デバイスが48000Hzで動作しません"},
        {"last of an odd channel count", [](TestDriverSetup& s) { s.inputs = 5; }, "Test", "In 5",
         "", "Out 1", 1007},
        {"odd output without partner", [](TestDriverSetup& s) { s.outputs = 3; }, "Test", "", "",
         "Out 3", 1007},
        {"channel of no port", [](TestDriverSetup&) {}, "Test", "", "", "Out 2", 1007,
         L"ポート「Out 2」が見つかりません"},
        {"name of no port", [](TestDriverSetup&) {}, "Test", "Mic", "", "Out 1", 1007,
         L"ポート「Mic」が見つかりません"},
        {"device not listed", [](TestDriverSetup&) {}, "Other", "", "", "Out 1", 1007,
         L"ドライバ「Other」が見つかりません"},
        {"driver refuses to start", [](TestDriverSetup& s) { s.initFails = true; }, "Test", "", "",
         "Out 1", 1007, L"The test driver refuses to start"},
        {"buffer size 0", [](TestDriverSetup& s) { s.preferred = s.minSize = 0; }, "Test", "", "",
         "Out 1", 1007, L"バッファサイズの範囲は1～10000サンプルです"},
        {"buffer size above the range", [](TestDriverSetup& s) { s.preferred = s.maxSize = 10001; },
         "Test", "", "", "Out 1", 1007, L"バッファサイズの範囲は1～10000サンプルです"},
        {"largest buffer size", [](TestDriverSetup& s) { s.preferred = s.maxSize = 10000; }, "Test",
         "", "", "Out 1", 0},
    };
    // Each row has its own driver setup and its own output object, so a refusal in one row cannot
    // carry over into the next.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TestDriverSetup setup;
        row.change(setup);
        Configure(setup);
        CASIOOut out;
        EXPECT_EQ(out.Open(0, row.device, row.in1, row.in2, row.out), row.expected);
        EXPECT_EQ(out.FailureReason(), row.reason);
        // A failed open leaves no driver for Close to reach.
        EXPECT_EQ(control.LiveDrivers(), row.expected == 0 ? 1 : 0);
        // Close answers 0 after a failed open as well, so a caller can close without knowing how
        // the open ended.
        EXPECT_EQ(out.Close(), 0);
        EXPECT_EQ(control.LiveDrivers(), 0);
    }
}

TEST_F(CASIOOutTest, ASecondOpenIsRefusedAndTheFirstStaysUsable)
{
    Configure({});
    engine.PrepareConstants(0.5f, -0.25f);
    CASIOOut out;
    ASSERT_EQ(out.Open(0, "Test", "", "", "Out 1"), 0);
    // The refusal must leave the running state alone: the same output is started below and still
    // plays the engine's constant.
    EXPECT_EQ(out.Open(0, "Test", "", "", "Out 1"), 1007);
    CASIOOut other;
    EXPECT_EQ(other.Open(0, "Test", "", "", "Out 1"), 1007) << "one device state per process";
    ASSERT_EQ(out.Start(), 0);
    ASSERT_TRUE(control.Step(2));
    // Index kFrames + 1 = 257 is the second frame of the second block, so this also shows that the
    // output went on past its first block.
    EXPECT_EQ(control.OutputFloats(0).at(kFrames + 1), 0.5f);
    EXPECT_EQ(out.Close(), 0);
    EXPECT_EQ(out.Stop(), 1007) << "Stop without a run";
}

// The engine's constant output written in each sample type: the bytes of
// one frame of each output channel.
TEST_F(CASIOOutTest, WritesEverySampleTypeTheDriverUses)
{
    // The network is prepared once and keeps running while the output is opened and closed for
    // each type. For 16 bits the right channel is -0.25 * 32768 = -8192 = 0xe000, stored as
    // "00e0".
    engine.PrepareConstants(0.5f, -0.25f);
    const struct {
        int type;
        const char* left;
        const char* right;
    } rows[] = {
        {kInt16LSB, "0040", "00e0"},
        {kInt24LSB, "000040", "0000e0"},
        {kInt32LSB, "00000040", "000000e0"},
        {kFloat32LSB, "0000003f", "000080be"},
        {kFloat64LSB, "000000000000e03f", "000000000000d0bf"},
        {kInt32LSB20, "00000400", "0000feff"},
        {kInt32MSB, "40000000", "e0000000"},
        {kInt24MSB, "400000", "e00000"},
        {kFloat64MSB, "3fe0000000000000", "bfd0000000000000"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        TestDriverSetup setup;
        setup.sampleType = row.type;
        Configure(setup);
        CASIOOut out;
        ASSERT_EQ(out.Open(0, "Test", "", "", "Out 1"), 0);
        ASSERT_EQ(out.Start(), 0);
        ASSERT_TRUE(control.Step(1));
        for (int channel : {0, 1}) {
            const std::vector<unsigned char> bytes = control.Output(channel);
            // The bytes of one sample follow from the length of the block: 768 bytes over 256
            // frames make 3 for a 24-bit type.
            const std::size_t size = bytes.size() / kFrames;
            std::string hex;
            for (std::size_t b = 0; b < size; ++b) {
                char digits[3];
                // Frame 7 lies inside the block, where a wrong stride would have shifted the
                // bytes. The output is constant, so another frame would hold the same value.
                std::snprintf(digits, sizeof digits, "%02x", bytes[size * 7 + b]);
                hex += digits;
            }
            EXPECT_EQ(hex, channel == 0 ? row.left : row.right);
        }
        // The device state is shared by the process, so the next row could not open while this
        // output is still open.
        out.Close();
    }
}

TEST_F(CASIOOutTest, InputOneFeedsTheFirstPairWhateverItsChannel)
{
    TestDriverSetup setup;
    setup.inputs = 6;
    Configure(setup);
    // Engine inputs 0 and 2 are the first channels of input pairs one and two. They go to the left
    // and right output, so each pair can be checked by itself.
    engine.PrepareInputsToOutputs(0, 2);
    CASIOOut out;
    // Input 1 on channels 5/6, input 2 on channels 1/2.
    ASSERT_EQ(out.Open(0, "Test", "In 5", "In 1", "Out 1"), 0);
    std::vector<float> input1(kFrames), input2(kFrames);
    for (int i = 0; i < kFrames; ++i) {
        // Dividing by powers of two keeps the ramps exact, so they can be compared with EXPECT_EQ.
        // The opposite signs and different slopes show at once if the pairs are swapped.
        input1[static_cast<std::size_t>(i)] = static_cast<float>(i) / 1024.0f;
        input2[static_cast<std::size_t>(i)] = -static_cast<float>(i) / 2048.0f;
    }
    auto bytesOf = [](const std::vector<float>& v) {
        std::vector<unsigned char> b(v.size() * 4);
        std::memcpy(b.data(), v.data(), b.size());
        return b;
    };
    // The control counts channels from 0, so "In 5" is channel 4 and "In 1" is channel 0. The
    // bytes are raw floats, which fits the test driver's default sample type.
    control.FeedInput(4, bytesOf(input1));
    control.FeedInput(0, bytesOf(input2));
    ASSERT_EQ(out.Start(), 0);
    // Two blocks are needed: the first one plays silence while its input is taken in, and the
    // second plays that input.
    ASSERT_TRUE(control.Step(2));
    const std::vector<float> left = control.OutputFloats(0);
    const std::vector<float> right = control.OutputFloats(1);
    ASSERT_EQ(left.size(), 2u * kFrames);
    // A block reaches the engine one block after the driver delivered it.
    for (int i = 0; i < kFrames; ++i) {
        EXPECT_EQ(left[static_cast<std::size_t>(i)], 0.0f);
        EXPECT_EQ(left[static_cast<std::size_t>(kFrames + i)], input1[static_cast<std::size_t>(i)]);
        EXPECT_EQ(right[static_cast<std::size_t>(kFrames + i)],
                  input2[static_cast<std::size_t>(i)]);
    }
    out.Close();
}

TEST_F(CASIOOutTest, StopFadesOutOverTheNext4800FramesAndStaysSilent)
{
    Configure({});
    engine.PrepareConstants(0.5f, -0.5f);
    CASIOOut out;
    ASSERT_NO_FATAL_FAILURE(StartOutput(out));
    ASSERT_TRUE(control.Step(3));
    // Stop does not return until the fade is over, and the fade only moves on with the driver's
    // callbacks. It therefore runs on another thread while this one plays the driver.
    std::future<int> stopped = std::async(std::launch::async, [&] { return out.Stop(); });
    // The driver keeps calling back while Stop waits for the fade.
    while (stopped.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        control.Step(1);
    EXPECT_EQ(stopped.get(), 0);
    const std::vector<float> left = control.OutputFloats(0);
    const std::vector<float> right = control.OutputFloats(1);

    // The fade's first frame still has the level 1.
    std::size_t start = 0;
    // Finds the first frame that differs from full level and goes back one. The first frame of the
    // fade is still at 0.5, so it cannot be told from the frames before it.
    while (start < left.size() && left[start] == 0.5f)
        ++start;
    --start;
    ASSERT_GE(start, 3u * kFrames);
    // The request to stop takes effect between blocks, so the start is a multiple of 256.
    EXPECT_EQ(start % kFrames, 0u) << "the fade starts with a block";
    // The level steps down by 1/4800 (a float) per frame from 1.
    float level = 1.0f;
    // The loop repeats the subtraction in float, frame by frame, because an exact comparison needs
    // the same rounding at each step. A level worked out as 1 - n / 4800 could differ in the last
    // bits.
    std::size_t i = start;
    for (; i < left.size() && level > 0.0f; ++i) {
        ASSERT_EQ(left[i], 0.5f * level) << i - start;
        ASSERT_EQ(right[i], -0.5f * level) << i - start;
        level -= 1.0f / 4800.0f;
        if (level < 0.0f)
            level = 0.0f;
    }
    // Adding up rounding errors can leave a tiny positive level after 4800 steps, which makes one
    // frame more; both lengths are accepted.
    EXPECT_LE(i - start, 4801u);
    EXPECT_GE(i - start, 4800u);
    // The fade takes 4800 / 256 = 18.75 blocks, so the nineteenth block already ends in silence.
    // Without frames after the fade, the check for silence below would have nothing to look at.
    ASSERT_GT(left.size(), i) << "blocks after the fade";
    for (; i < left.size(); ++i) {
        ASSERT_EQ(left[i], 0.0f);
        ASSERT_EQ(right[i], 0.0f);
    }
    out.Close();
}

TEST_F(CASIOOutTest, StartsOnlyWithAnEngineToRender)
{
    Configure({});
    CASIOOut out;
    ASSERT_EQ(out.Open(0, "Test", "", "", "Out 1"), 0);
    // Takes the shared client pointer away for a moment, so that Start finds no engine although
    // the output itself is open.
    dorve::DSPEngineClient* client = activeEngineClient.exchange(nullptr);
    EXPECT_EQ(out.Start(), 1007);
    // The pointer goes back before the second Start, which shows that the refusal there comes from
    // the output's failed state and not from a missing engine.
    activeEngineClient.store(client);
    EXPECT_EQ(out.Start(), 1007) << "a failed start leaves the output failed";
    EXPECT_EQ(out.Close(), 0);
}

TEST_F(CASIOOutTest, StopEndsWhenTheDriverNoLongerCallsBack)
{
    Configure({});
    engine.PrepareConstants(0.5f, 0.5f);
    CASIOOut out;
    ASSERT_NO_FATAL_FAILURE(StartOutput(out));
    ASSERT_TRUE(control.Step(1));
    // No buffer switch comes: the fade never can, and Stop does not wait
    // for it beyond one poll.
    EXPECT_EQ(out.Stop(), 0);
    EXPECT_EQ(out.Close(), 0);
}

TEST_F(CASIOOutTest, RendersAWarmUpBlockOnTheDriverThreadBeforeTheFirstBuffer)
{
    Configure({});
    engine.PrepareConstants(0.5f, 0.5f);
    CASIOOut out;
    ASSERT_NO_FATAL_FAILURE(StartOutput(out));
    ASSERT_TRUE(control.Step(2));
    EXPECT_EQ(control.ThreadStarts(), 1);
    // The first render call was made with 0 frames. That is the warm-up, which goes through the
    // render path without producing a sample.
    EXPECT_EQ(firstRenderFrames.load(), 0);
    // One warm-up call and one call for each of the two blocks. With a single thread start, the
    // warm-up is not repeated for the second block.
    EXPECT_EQ(renderCalls.load(), 3);
    out.Close();
}

TEST_F(CASIOOutTest, AnswersTheDriversMessages)
{
    Configure({});
    engine.PrepareConstants(0.0f, 0.0f);
    CASIOOut out;
    // The output is open but not started: a driver may send messages from this point on, so they
    // must be answered before a run exists.
    ASSERT_EQ(out.Open(0, "Test", "", "", "Out 1"), 0);
    // For kSelectorSupported the value is itself a selector, and the answer is 1 if the output
    // handles it. The unknown selector 42 gets 0, like the other requests the output does not
    // accept.
    const struct {
        int selector;
        int value;
        int answer;
    } rows[] = {
        {kSelectorSupported, 2, 1},
        {kSelectorSupported, 3, 1},
        {kSelectorSupported, 4, 0},
        {kSelectorSupported, 5, 1},
        {kSelectorSupported, 6, 1},
        {kSelectorSupported, 7, 1},
        {kSelectorSupported, 8, 1},
        {kSelectorSupported, 9, 1},
        {kSelectorSupported, 10, 0},
        {kSelectorSupported, 1, 0},
        {kEngineVersion, 0, 2},
        {kBufferSizeChange, 512, 0},
        {kResyncRequest, 0, 1},
        {kLatenciesChanged, 0, 1},
        {kSupportsTimeInfo, 0, 1},
        {kSupportsTimeCode, 0, 0},
        {42, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.selector << " " << row.value);
        EXPECT_EQ(control.SendMessage(row.selector, row.value), row.answer);
    }
    // None of the messages above may post anything, not even the refused change of buffer size.
    // This holds only because SetUp emptied the queue.
    EXPECT_EQ(platform::TakePostedMessageId(), 0);
    // A reset request is answered at once; the user-interface thread shows
    // the message.
    EXPECT_EQ(control.SendMessage(kResetRequest, 0), 1);
    EXPECT_EQ(platform::TakePostedMessageId(), 1013);
    // One reset request posts exactly one message, so the performer is not told twice.
    EXPECT_EQ(platform::TakePostedMessageId(), 0);
    out.Close();
}

} // namespace
