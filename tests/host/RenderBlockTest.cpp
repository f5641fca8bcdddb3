// The render routine: the engine's block, then the recording of it, then
// the device's gain and clipping.

#include "host/core/RenderBlock.h"
#include "support/AllocationCounter.h"
#include "support/TempFolder.h"
#include "support/WavFileView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

namespace {

// Runs RenderBlock on blocks whose engine output is known and compares both what reaches the
// device buffer and what a recorder writes to a WAV file. RenderBlock takes its engine and
// recorder from two global pointers, activeEngineClient and activeRecorder, so the tests set them
// before a call and clear them before the objects die. Audio is planar in memory, the whole left
// plane and then the right, but interleaved in the files. A recording is read back only after
// Close has succeeded.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The engine's block: the planes a test sets, whatever the input.
std::vector<float> engineOutput;
const float* engineInputSeen = nullptr;

// Copies both planes in one go, so engineOutput must hold at least 2 * frames floats before a test
// renders. The input is not read; only its address is kept.
int FakeDoSample(const float* input, float* output, int frames)
{
    engineInputSeen = input;
    std::memcpy(output, engineOutput.data(), sizeof(float) * 2 * frames);
    return 0;
}

// Declare it after its recorder: locals are destroyed in reverse order, so the global pointer is
// cleared while the recorder still exists. It ends with null rather than the earlier pointer, so
// scopes do not nest.
struct RecorderScope {
    explicit RecorderScope(CCachedWavFileIO& recorder) { activeRecorder.store(&recorder); }
    ~RecorderScope() { activeRecorder.store(nullptr); }
};

// The play run's engine client, its DoSample replaced by the fake engine.
class RenderBlockWithFakeEngine : public testing::Test {
protected:
    RenderBlockWithFakeEngine()
    {
        // The fake goes in before the client is published, so a render that finds the client finds
        // the fake too.
        client.api.DoSample = FakeDoSample;
        activeEngineClient.store(&client);
    }
    // The destructor body runs before the client member is destroyed, so the global pointer does
    // not outlive it.
    ~RenderBlockWithFakeEngine() override { activeEngineClient.store(nullptr); }

    dorve::DSPEngineClient client;
};

TEST_F(RenderBlockWithFakeEngine, EachDeviceGetsItsRangeAndTheRecordingTheEnginesValues)
{
    struct Row {
        float engine;
        float asio;   // gain 1, clip +-0.9999
        float mme;    // gain 32768, clip 32766 / -32767
        float noClip; // gain 1, clip high 0
        std::int16_t recorded16;
    };
    // Take 0.99995: ASIO clips it to 0.9999, while MME multiplies by 32768 to get about 32766.36
    // and clips that to 32766. The 16-bit recording has the same limits as MME, whichever device
    // plays.
    const Row rows[] = {
        {2.0f, 0.9999f, 32766.0f, 2.0f, 32766},
        {-2.0f, -0.9999f, -32767.0f, -2.0f, -32767},
        {kNaN, 0.0f, 0.0f, kNaN, 0},
        {kInf, 0.9999f, 32766.0f, kInf, 32766},
        {-kInf, -0.9999f, -32767.0f, -kInf, -32767},
        {0.5f, 0.5f, 16384.0f, 0.5f, 16384},
        {-0.25f, -0.25f, -8192.0f, -0.25f, -8192},
        {0.99995f, 0.9999f, 32766.0f, 0.99995f, 32766},
        {0.0f, 0.0f, 0.0f, 0.0f, 0},
    };
    const int frames = static_cast<int>(std::size(rows));
    engineOutput.assign(2 * frames, 0.0f);
    for (int i = 0; i < frames; ++i) {
        engineOutput[i] = rows[i].engine;          // left
        engineOutput[frames + i] = rows[i].engine; // right
    }
    struct Device {
        const char* name;
        OutputRange range;
        // Pointer to member that picks the column of Row this device is checked against.
        float Row::*expected;
    };
    // In the last entry the high limit of 0 turns clipping off, so the low limit of -0.5 must be
    // ignored as well: -2.0 comes out as -2.0, and NaN stays NaN instead of becoming 0.
    const Device devices[] = {
        {"ASIO", kAsioOutputRange, &Row::asio},
        {"MME", kMmeOutputRange, &Row::mme},
        {"no clipping", {1.0f, 0.0f, -0.5f}, &Row::noClip},
    };
    TempFolder folder;
    for (const Device& device : devices) {
        for (int kind : {0, 1, 2}) { // no recording, 16-bit, float
            SCOPED_TRACE(testing::Message() << device.name << ", recording kind " << kind);
            CCachedWavFileIO recorder;
            const std::filesystem::path path = folder / "render.wav";
            if (kind != 0) {
                ASSERT_TRUE(recorder.OpenForRecording(kind, path.string(), 1024));
            }
            RecorderScope scope(recorder);
            // 123 is not an expected value in any column, so a sample left unwritten fails the
            // comparison.
            std::vector<float> out(2 * frames, 123.0f);
            const float in[4] = {};
            RenderBlock(in, out.data(), frames, device.range);
            // The input must reach the engine as the same pointer, not as a copy.
            EXPECT_EQ(engineInputSeen, in);
            for (int i = 0; i < frames; ++i) {
                SCOPED_TRACE(rows[i].engine);
                const float expected = rows[i].*device.expected;
                for (int plane = 0; plane < 2; ++plane) {
                    const float got = out[plane * frames + i];
                    // NaN compares unequal to itself, so it needs its own check.
                    if (std::isnan(expected)) {
                        EXPECT_TRUE(std::isnan(got));
                    } else {
                        EXPECT_EQ(got, expected);
                    }
                }
            }
            if (kind == 0)
                continue;
            // Close comes before the view is opened, so that the file is complete when it is read.
            ASSERT_TRUE(recorder.Close());
            const WavFileView file(path);
            for (int i = 0; i < frames; ++i) {
                SCOPED_TRACE(rows[i].engine);
                if (kind == CCachedWavFileIO::kInt16) {
                    EXPECT_EQ(file.Int16Samples().at(2 * i), rows[i].recorded16);
                    EXPECT_EQ(file.Int16Samples().at(2 * i + 1), rows[i].recorded16);
                } else {
                    // Floats as the engine gave them, but none that is not finite.
                    const float recorded = std::isfinite(rows[i].engine) ? rows[i].engine : 0.0f;
                    // Comparing bit patterns rather than values shows that the float was stored
                    // without any change, the sign of a zero included.
                    std::uint32_t bits;
                    std::memcpy(&bits, &recorded, 4);
                    EXPECT_EQ(file.Float32SampleBits().at(2 * i), bits);
                    EXPECT_EQ(file.Float32SampleBits().at(2 * i + 1), bits);
                }
            }
        }
    }
}

TEST_F(RenderBlockWithFakeEngine, WithoutARecorderOnlyTheEngineAndTheRangeRun)
{
    // One frame, left 3 and right -3. MME scales them to 98304 and -98304, both far outside its
    // limits.
    engineOutput = {3.0f, -3.0f};
    std::vector<float> out(2, 0.0f);
    RenderBlock(nullptr, out.data(), 1, kMmeOutputRange);
    EXPECT_EQ(engineInputSeen, nullptr);
    EXPECT_EQ(out, (std::vector<float>{32766.0f, -32767.0f}));

    // A recorder whose file could not be made stores nothing and never waits.
    CCachedWavFileIO failed;
    EXPECT_FALSE(failed.OpenForRecording(1, "/nonexistent-folder/x.wav", 1024));
    RecorderScope scope(failed);
    // The engine's values are still 3 and -3, so the output must be clipped as usual although the
    // recorder failed.
    for (int block = 0; block < 1000; ++block)
        RenderBlock(nullptr, out.data(), 1, kAsioOutputRange);
    EXPECT_EQ(out, (std::vector<float>{0.9999f, -0.9999f}));
}

// An engine whose every block continues one signal, remembering what it
// rendered.
std::vector<float> rendered; // interleaved left, right
// Position in the signal, carried from block to block; the test resets it together with rendered
// before it starts.
int renderedFrames = 0;

int SignalDoSample(const float*, float* output, int frames)
{
    // The left sine peaks at 1.5, beyond full scale, so a recording taken after clipping would
    // differ from it. The right ramp repeats every 977 frames, so a lost or repeated block shifts
    // it visibly.
    for (int i = 0; i < frames; ++i, ++renderedFrames) {
        output[i] = std::sin(0.001f * static_cast<float>(renderedFrames)) * 1.5f;
        output[frames + i] = static_cast<float>(renderedFrames % 977) / 977.0f - 0.5f;
        rendered.push_back(output[i]);
        rendered.push_back(output[frames + i]);
    }
    return 0;
}

TEST_F(RenderBlockWithFakeEngine, ARunWithASlowWriterRecordsExactlyWhatWasRendered)
{
    // Replaces the fake the fixture installed; the client is already published and stays the same.
    client.api.DoSample = SignalDoSample;
    TempFolder folder;
    const std::filesystem::path path = folder / "slow.wav";
    // The 3 ms sleep holds the writer back, so rendering runs ahead of it.
    CCachedWavFileIO recorder([] { std::this_thread::sleep_for(std::chrono::milliseconds(3)); });
    ASSERT_TRUE(recorder.OpenForRecording(CCachedWavFileIO::kFloat32, path.string(), 4096));
    rendered.clear();
    renderedFrames = 0;
    {
        RecorderScope scope(recorder);
        // Block lengths cycle through 64, 160 and 256 frames, so two planes of 256 hold the
        // largest.
        std::vector<float> out(2 * 256);
        for (int block = 0; block < 100; ++block)
            RenderBlock(nullptr, out.data(), 64 + block % 3 * 96, kMmeOutputRange);
    }
    ASSERT_TRUE(recorder.Close());
    const std::vector<std::uint32_t> recorded = WavFileView(path).Float32SampleBits();
    // The sizes must match before the loop indexes both vectors. The 100 blocks give 34 * 64 + 33
    // * 160 + 33 * 256 = 15904 frames, or 31808 samples.
    ASSERT_EQ(recorded.size(), rendered.size());
    for (std::size_t i = 0; i < rendered.size(); ++i) {
        std::uint32_t bits;
        std::memcpy(&bits, &rendered[i], 4);
        ASSERT_EQ(recorded[i], bits) << "sample " << i;
    }
}

// Uses no fixture, so activeEngineClient is null here. The buffer starts at 1.0 because silence
// has to be written, not just left in place.
TEST(RenderBlock, WithoutAnEngineClientTheBlockIsSilence)
{
    std::vector<float> out(4, 1.0f);
    RenderBlock(nullptr, out.data(), 2, kAsioOutputRange);
    EXPECT_EQ(out, std::vector<float>(4, 0.0f));
}

// The real engine through the host's own client: input planes straight to
// the output planes, rendered, recorded and clipped.
TEST(RenderBlock, TheEnginesBlockThroughTheHostsClient)
{
    dorve::DSPEngineClient client;
    ASSERT_EQ(client.Load(), 0);
    const dorve::EngineApi& api = client.api;
    int receiveClass = -1, sendClass = -1, receiveProp = -1, sendProp = -1;
    client.Check(api.GetClassIndexByName(L"AUDIO_RECEIVE", &receiveClass));
    client.Check(api.GetClassIndexByName(L"AUDIO_SEND", &sendClass));
    client.Check(api.GetPropIndexByIndexName(receiveClass, L"RECEIVE", &receiveProp));
    client.Check(api.GetPropIndexByIndexName(sendClass, L"SEND", &sendProp));
    client.SetSamplingRate(48000);
    // Builds one receive object wired to one send object at gain 1 for each plane, so the engine
    // should return its input unchanged.
    for (int plane = 0; plane < 2; ++plane) {
        const int receive = client.Check(api.MakeCalcObject(receiveClass));
        const int send = client.Check(api.MakeCalcObject(sendClass));
        client.Check(api.Patch(receive, receiveProp, send, sendProp, 1.0f));
    }
    client.PrepareDSP();

    TempFolder folder;
    const std::filesystem::path path = folder / "engine.wav";
    CCachedWavFileIO recorder;
    ASSERT_TRUE(recorder.OpenForRecording(CCachedWavFileIO::kInt16, path.string(), 61440));
    // Published only once the graph is patched and prepared, so the render meets a finished
    // engine.
    activeEngineClient.store(&client);
    {
        RecorderScope scope(recorder);
        const std::vector<float> in = {2.0f, -2.0f, 0.5f, 0.0f, -2.0f, 2.0f, -0.5f, 0.25f};
        std::vector<float> out(8, 0.0f);
        // Starts counting after both vectors have allocated, which leaves only the render call in
        // the count.
        const AllocationCounter allocations;
        RenderBlock(in.data(), out.data(), 4, kMmeOutputRange);
        EXPECT_EQ(allocations.Count(), 0u) << "the audio thread allocates nothing";
        EXPECT_EQ(out, (std::vector<float>{32766.0f, -32767.0f, 16384.0f, 0.0f, -32767.0f, 32766.0f,
                                           -16384.0f, 8192.0f}));
    }
    // The pointer is cleared before Release, so it does not lead to a released client.
    activeEngineClient.store(nullptr);
    ASSERT_TRUE(recorder.Close());
    client.Release();
    // The same samples as the output above but interleaved: the first frame, 2.0 and -2.0, is
    // stored as 32766, -32767.
    EXPECT_EQ(WavFileView(path).Int16Samples(),
              (std::vector<std::int16_t>{32766, -32767, -32767, 32766, 16384, -16384, 0, 8192}));
}

} // namespace
