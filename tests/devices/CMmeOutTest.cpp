// The wave-device output through ALSA test devices: names from the name
// hints, devices that refuse the format, the signal a "file" device
// writes against what was rendered, the fade of Stop, and a device that
// holds its blocks.

#include "host/devices/CMmeOut.h"
#include "platform/PostedMessages.h"
#include "platform/WideText.h"
#include "platform/wave/WaveDeviceNames.h"
#include "support/ActiveEngine.h"
#include "support/AlsaTestDevices.h"
#include "support/RenderLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

namespace {

constexpr int kBufferSize = 4096; // blocks of 512 frames
constexpr int kBlock = kBufferSize / 8;
constexpr int kPatienceMs = 30000;

std::vector<std::int16_t> ReadSamples(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

bool WaitForFile(const std::string& path, std::uintmax_t bytes)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    std::error_code error;
    while (std::filesystem::file_size(path, error) < bytes || error) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class CMmeOutTest : public testing::Test {
protected:
    static void SetUpTestSuite() { alsa_test::InstallDevices(); }
    static void TearDownTestSuite() { alsa_test::RemoveDevices(); }
    void SetUp() override
    {
        while (platform::TakePostedMessageId() != 0) {
        }
        ResetRenderLog();
    }

    ActiveEngine engine;
};

TEST_F(CMmeOutTest, DevicesAreNamedFromTheNameHints)
{
    const std::vector<std::string> outputs = platform::wave::OutputDeviceNames();
    const std::vector<std::string> inputs = platform::wave::InputDeviceNames();
    for (const char* name : {"dorve_null", "dorve_out", "dorve_44k", "dorve_stall"})
        EXPECT_NE(std::find(outputs.begin(), outputs.end(), name), outputs.end()) << name;
    EXPECT_NE(std::find(inputs.begin(), inputs.end(), "dorve_in"), inputs.end());
}

TEST_F(CMmeOutTest, OpenTakesNamesThatMatchOneDeviceEach)
{
    // The sizes the wave devices play, named when another is refused.
    const wchar_t* const kSizes = L"バッファサイズの範囲は8～10000サンプルです";
    const struct {
        int bufferSize;
        const char* in1;
        const char* in2;
        const char* out;
        int expected;
        const wchar_t* reason = L"";
    } rows[] = {
        {4096, "", "", "dorve_out", 0},
        {4096, "dorve_in", "", "dorve_out", 0},
        {4096, "", "dorve_in", "", 0},
        {4096, "", "", "Speakers", 1007},
        {4096, "Microphone", "", "dorve_out", 1007},
        {8, "", "", "dorve_out", 0},
        // Blocks of 0 frames cannot stream or fade; more than the settings
        // keep is refused as well.
        {7, "", "", "dorve_out", 1007, kSizes},
        {0, "", "", "dorve_out", 1007, kSizes},
        {-8, "", "", "dorve_out", 1007, kSizes},
        {10001, "", "", "dorve_out", 1007, kSizes},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << row.bufferSize << " " << row.in1 << "|" << row.in2 << "|" << row.out);
        CMmeOut out;
        EXPECT_EQ(out.Open(row.bufferSize, "MMEデバイス", row.in1, row.in2, row.out), row.expected);
        EXPECT_EQ(out.FailureReason(), row.reason);
        EXPECT_EQ(out.Close(), 0);
    }
}

TEST_F(CMmeOutTest, ADeviceThatCannotBeOpenedGivesTheMessageWithALSAsReasonAndStaysClosed)
{
    engine.PrepareConstants(0.0f, 0.0f);
    // The reason: ALSA's own text when it gave one, then the call that
    // failed with its error's description.
    const struct {
        const char* name;
        const wchar_t* alsaText;
        const wchar_t* failedCall;
    } rows[] = {
        {"dorve_44k", L"", L"snd_pcm_hw_params_set_rate: Invalid argument"},
        {"dorve_mono", L"", L"snd_pcm_hw_params_set_channels: Invalid argument"},
        {"dorve_nolib",
         L"snd_dlobj_cache_get0: Cannot open shared library libasound_module_pcm_dorve_nolib.so (",
         L"; snd_pcm_open: No such device or address"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CMmeOut out;
        ASSERT_EQ(out.Open(kBufferSize, "MMEデバイス", "", "", row.name), 0);
        EXPECT_EQ(out.FailureReason(), L"");
        EXPECT_EQ(out.Start(), 1007);
        const std::wstring reason = out.FailureReason();
        EXPECT_TRUE(reason.starts_with(row.alsaText)) << platform::ToUtf8(reason);
        EXPECT_TRUE(reason.ends_with(row.failedCall)) << platform::ToUtf8(reason);
        EXPECT_EQ(out.Close(), 0);
    }
    // An input that refuses, after an output that opened: both are closed
    // again.
    CMmeOut out;
    ASSERT_EQ(out.Open(kBufferSize, "MMEデバイス", "dorve_44k", "", "dorve_out"), 0);
    EXPECT_EQ(out.Start(), 1007);
    EXPECT_EQ(out.FailureReason(), L"snd_pcm_hw_params_set_rate: Invalid argument");
    EXPECT_EQ(out.Close(), 0);
}

TEST_F(CMmeOutTest, ADeviceThatGoesAwayWhilePlayingEndsTheThreadWithALSAsReason)
{
    engine.PrepareConstants(0.5f, 0.5f);
    while (platform::TakePostedMessageText()) {
    }
    CMmeOut out;
    ASSERT_EQ(out.Open(kBufferSize, "MMEデバイス", "", "", "dorve_gone"), 0);
    ASSERT_EQ(out.Start(), 0);
    std::optional<std::wstring> text;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    while (!(text = platform::TakePostedMessageText()) && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(text, L"音声出力中にエラーが発生しました（理由：snd_pcm_writei: No such device）");
    EXPECT_EQ(platform::TakePostedMessageId(), 0) << "the text stands for the message";
    EXPECT_EQ(out.Stop(), 0);
    EXPECT_EQ(out.Close(), 0);
}

// Input 2 alone (input 1 a file): its device feeds the engine's first
// pair, which the network passes to the output. The file device's output
// is the recorded input one cycle (eight blocks) later, through the 16-bit
// range less one step at each end, and ends in the fade.
TEST_F(CMmeOutTest, AFileDeviceHoldsTheRenderedSignalAtTheBlockLatency)
{
    const int inputFrames = 48000;
    std::vector<std::int16_t> input(2 * inputFrames);
    for (int i = 0; i < inputFrames; ++i) {
        input[static_cast<std::size_t>(2 * i)] = static_cast<std::int16_t>((i * 37) % 65536
                                                                           - 32768);
        input[static_cast<std::size_t>(2 * i + 1)] = static_cast<std::int16_t>(-(i % 1000) * 7);
    }
    {
        std::ofstream in(alsa_test::InputFile(), std::ios::binary | std::ios::trunc);
        in.write(reinterpret_cast<const char*>(input.data()),
                 static_cast<std::streamsize>(input.size() * 2));
    }
    engine.PrepareInputsToOutputs(0, 1);
    CMmeOut out;
    ASSERT_EQ(out.Open(kBufferSize, "MMEデバイス", "", "dorve_in", "dorve_out"), 0);
    ASSERT_EQ(out.Start(), 0);
    ASSERT_TRUE(WaitForFile(alsa_test::OutputFile(), 4u * 16 * kBlock));
    EXPECT_EQ(out.Stop(), 0);
    EXPECT_EQ(out.Close(), 0);
    EXPECT_EQ(firstRenderFrames.load(), 0) << "the warm-up block comes first";

    const std::vector<std::int16_t> played = ReadSamples(alsa_test::OutputFile());
    const std::size_t frames = played.size() / 2;
    ASSERT_GE(frames, 16u * kBlock);
    auto expected = [&](std::size_t frame, int channel) -> float {
        if (frame < static_cast<std::size_t>(kBufferSize))
            return 0.0f;
        const std::size_t i = frame - kBufferSize;
        const float v = i < static_cast<std::size_t>(inputFrames)
                            ? static_cast<float>(input[2 * i + static_cast<std::size_t>(channel)])
                            : 0.0f;
        return std::clamp(v, -32767.0f, 32766.0f);
    };
    std::size_t fadeStart = frames;
    for (std::size_t f = 0; f < frames && fadeStart == frames; ++f) {
        for (int c = 0; c < 2; ++c) {
            if (played[2 * f + static_cast<std::size_t>(c)]
                != static_cast<std::int16_t>(expected(f, c)))
                fadeStart = f;
        }
    }
    ASSERT_GE(fadeStart, 16u * kBlock) << "the signal before Stop";
    ASSERT_LT(fadeStart, frames);
    // The fade starts with a block whose first frame is still at level 1.
    const std::size_t blockStart = fadeStart / kBlock * kBlock;
    float level = 1.0f;
    std::size_t f = blockStart;
    for (; f < frames && level > 0.0f; ++f) {
        for (int c = 0; c < 2; ++c) {
            const auto want = static_cast<std::int16_t>(expected(f, c) * level);
            ASSERT_EQ(played[2 * f + static_cast<std::size_t>(c)], want)
                << f - blockStart << " of the fade from " << blockStart << ", first change at "
                << fadeStart << ", " << frames << " frames";
        }
        level -= 1.0f / 4800.0f;
        level = std::max(level, 0.0f);
    }
    EXPECT_GE(f - blockStart, 4800u);
    EXPECT_LE(f - blockStart, 4801u);
    for (; f < frames; ++f) {
        ASSERT_EQ(played[2 * f], 0);
        ASSERT_EQ(played[2 * f + 1], 0);
    }
    EXPECT_EQ(platform::TakePostedMessageId(), 0);
}

TEST_F(CMmeOutTest, StopReturnsWhenTheDeviceHoldsItsBlocks)
{
    engine.PrepareConstants(0.5f, 0.5f);
    CMmeOut out;
    // Blocks of 100 frames: the eight slots and the device's buffer take
    // far less than the 4800 frames of the fade before the device holds
    // every block, so the fade cannot end the thread.
    ASSERT_EQ(out.Open(800, "MMEデバイス", "", "", "dorve_stall"), 0);
    ASSERT_EQ(out.Start(), 0);
    // The device never gives a block back: the fade cannot come, and Stop
    // asks the thread to end instead of waiting for it.
    EXPECT_EQ(out.Stop(), 0);
    EXPECT_EQ(platform::TakePostedMessageId(), 0) << "a device that waits has not failed";
    EXPECT_EQ(out.Close(), 0);
    EXPECT_EQ(out.Start(), 1007) << "the buffers went with the thread";
}

TEST_F(CMmeOutTest, WithoutAnOutputDeviceTheThreadEndsAndSaysSo)
{
    engine.PrepareConstants(0.5f, 0.5f);
    CMmeOut out;
    ASSERT_EQ(out.Open(kBufferSize, "MMEデバイス", "dorve_null", "", ""), 0);
    ASSERT_EQ(out.Start(), 0);
    EXPECT_EQ(out.Stop(), 0);
    EXPECT_EQ(platform::TakePostedMessageId(), 1013);
    EXPECT_EQ(platform::TakePostedMessageId(), 0);
    EXPECT_EQ(out.Close(), 0);
}

TEST_F(CMmeOutTest, StartsOnlyAfterAnOpenAndWithAnEngine)
{
    CMmeOut out;
    EXPECT_EQ(out.Start(), 1007);
    ASSERT_EQ(out.Open(kBufferSize, "MMEデバイス", "", "", "dorve_null"), 0);
    EXPECT_EQ(out.Open(kBufferSize, "MMEデバイス", "", "", "dorve_null"), 1007);
    dorve::DSPEngineClient* client = activeEngineClient.exchange(nullptr);
    EXPECT_EQ(out.Start(), 1007);
    activeEngineClient.store(client);
    EXPECT_EQ(out.Close(), 0);
}

} // namespace
