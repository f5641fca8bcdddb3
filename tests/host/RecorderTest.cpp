// Direct recording: the file's header and sizes, the 16-bit rule and float
// samples as written, and no sample lost, doubled or reordered however far
// behind the writer falls.

#include "host/CCachedWavFileIO.h"
#include "platform/WideText.h"
#include "resources/HostStrings.h"
#include "support/AllocationCounter.h"
#include "support/ShellCommand.h"
#include "support/TempFolder.h"
#include "support/WavFileView.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// A signal whose 16-bit recording is known exactly: k / 32768 for integer
// k, so the stored value is k (32767 limited to 32766).
float Left(int i)
{
    return static_cast<float>((i * 7919) % 65535 - 32767) / 32768.0f;
}

float Right(int i)
{
    return static_cast<float>(32767 - (i * 10007) % 65535) / 32768.0f;
}

std::int16_t Expected16(float x)
{
    const int k = static_cast<int>(x * 32768.0f);
    return static_cast<std::int16_t>(k > 32766 ? 32766 : k);
}

std::uint32_t Bits(float x)
{
    std::uint32_t bits;
    std::memcpy(&bits, &x, 4);
    return bits;
}

// Feeds `frames` frames of the signal in blocks of `block` frames, as the
// render routine hands them over.
void Feed(CCachedWavFileIO& recorder, int frames, int block, int first = 0)
{
    std::vector<float> planes;
    for (int start = 0; start < frames; start += block) {
        const int n = std::min(block, frames - start);
        planes.assign(2 * n, 0.0f);
        for (int i = 0; i < n; ++i) {
            planes[i] = Left(first + start + i);
            planes[n + i] = Right(first + start + i);
        }
        recorder.StoreBlock(planes.data(), n);
    }
}

void ExpectSignal(const WavFileView& file, int kind, int frames)
{
    if (kind == CCachedWavFileIO::kInt16) {
        const std::vector<std::int16_t> samples = file.Int16Samples();
        ASSERT_EQ(samples.size(), 2u * frames);
        for (int i = 0; i < frames; ++i) {
            ASSERT_EQ(samples[2 * i], Expected16(Left(i))) << "frame " << i;
            ASSERT_EQ(samples[2 * i + 1], Expected16(Right(i))) << "frame " << i;
        }
    } else {
        const std::vector<std::uint32_t> samples = file.Float32SampleBits();
        ASSERT_EQ(samples.size(), 2u * frames);
        for (int i = 0; i < frames; ++i) {
            ASSERT_EQ(samples[2 * i], Bits(Left(i))) << "frame " << i;
            ASSERT_EQ(samples[2 * i + 1], Bits(Right(i))) << "frame " << i;
        }
    }
}

std::string Soxi(const char* option, const std::filesystem::path& file)
{
    // soxi warns that a float file has the 16-byte format chunk the format
    // fixes; the warning is not what is tested.
    return CommandOutput(std::string("soxi ") + option + " " + Quoted(file.string())
                         + " 2>/dev/null");
}

TEST(Recorder, FilesHaveTheExactHeaderSizesAndSamples)
{
    struct Case {
        int kind;
        int frames;
        unsigned bufferBytes;
    };
    // 61440 bytes is RecBufferSize 60: halves of 7680 16-bit frames.
    const Case cases[] = {
        {1, 1000, 61440},  {2, 1000, 61440},  {1, 0, 61440},     {2, 0, 1024},   {1, 7680, 61440},
        {1, 15360, 61440}, {1, 40000, 61440}, {2, 40000, 61440}, {1, 333, 1024}, {2, 333, 1024},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", " << c.frames << " frames, "
                                        << c.bufferBytes << " bytes");
        const std::filesystem::path path = folder / "rec.wav";
        {
            CCachedWavFileIO recorder;
            ASSERT_TRUE(recorder.OpenForRecording(c.kind, path.string(), c.bufferBytes));
            EXPECT_EQ(recorder.GetState(), CCachedWavFileIO::kRecording);
            Feed(recorder, c.frames, 256);
            ASSERT_TRUE(recorder.Close());
            EXPECT_EQ(recorder.GetState(), CCachedWavFileIO::kClosed);
            EXPECT_EQ(recorder.ErrorText(), L"");
        }
        const unsigned sampleBytes = c.kind == 1 ? 2 : 4;
        const unsigned dataBytes = c.frames * 2 * sampleBytes;
        const WavFileView file(path);
        ASSERT_EQ(file.bytes.size(), 44u + dataBytes);
        EXPECT_EQ(std::memcmp(file.bytes.data(), "RIFF", 4), 0);
        EXPECT_EQ(file.U32(4), 36u + dataBytes);
        EXPECT_EQ(std::memcmp(file.bytes.data() + 8, "WAVEfmt ", 8), 0);
        EXPECT_EQ(file.U32(16), 16u);
        EXPECT_EQ(file.U16(20), c.kind == 1 ? 1 : 3);
        EXPECT_EQ(file.U16(22), 2);
        EXPECT_EQ(file.U32(24), 48000u);
        EXPECT_EQ(file.U32(28), c.kind == 1 ? 192000u : 384000u);
        EXPECT_EQ(file.U16(32), 2 * sampleBytes);
        EXPECT_EQ(file.U16(34), 8 * sampleBytes);
        EXPECT_EQ(std::memcmp(file.bytes.data() + 36, "data", 4), 0);
        EXPECT_EQ(file.U32(40), dataBytes);
        ExpectSignal(file, c.kind, c.frames);
        // Read back by sox as well.
        EXPECT_EQ(Soxi("-r", path), "48000");
        EXPECT_EQ(Soxi("-c", path), "2");
        EXPECT_EQ(Soxi("-s", path), std::to_string(c.frames));
        EXPECT_EQ(Soxi("-e", path), c.kind == 1 ? "Signed Integer PCM" : "Floating Point PCM");
    }
}

TEST(Recorder, SixteenBitSamplesAreLimitedAndTruncatedAndFloatsKeptAsGiven)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float x;
        std::int16_t stored;
    };
    const Case cases[] = {
        {2.0f, 32766},       {-2.0f, -32767},   {1.0f, 32766},     {-1.0f, -32767},
        {0.5f, 16384},       {-0.5f, -16384},   {0.99997f, 32766}, {1.5f / 32768, 1},
        {-1.5f / 32768, -1}, {0.4f / 32768, 0}, {nan, 0},          {inf, 32766},
        {-inf, -32767},      {0.0f, 0},
    };
    TempFolder folder;
    for (int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        const std::filesystem::path path = folder / "rec.wav";
        CCachedWavFileIO recorder;
        ASSERT_TRUE(recorder.OpenForRecording(kind, path.string(), 1024));
        for (const Case& c : cases) {
            const float planes[2] = {c.x, 0.25f}; // left, right
            recorder.StoreBlock(planes, 1);
            continue;
        }
        ASSERT_TRUE(recorder.Close());
        const WavFileView file(path);
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].x);
            if (kind == 1) {
                EXPECT_EQ(file.Int16Samples().at(2 * i), cases[i].stored);
                EXPECT_EQ(file.Int16Samples().at(2 * i + 1), 8192);
            } else {
                EXPECT_EQ(file.Float32SampleBits().at(2 * i), Bits(cases[i].x));
                EXPECT_EQ(file.Float32SampleBits().at(2 * i + 1), Bits(0.25f));
            }
        }
    }
}

TEST(Recorder, ASlowWriterLosesNothing)
{
    TempFolder folder;
    for (int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        const std::filesystem::path path = folder / "slow.wav";
        // Each half holds 128 or 64 frames; every write pauses, so the
        // audio side keeps catching up with the writer and waiting for it.
        CCachedWavFileIO recorder(
            [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });
        ASSERT_TRUE(recorder.OpenForRecording(kind, path.string(), 1024));
        Feed(recorder, 10000, 37);
        ASSERT_TRUE(recorder.Close());
        ExpectSignal(WavFileView(path), kind, 10000);
    }
}

TEST(Recorder, AWriterAHalfBehindAtCloseLosesNothing)
{
    TempFolder folder;
    const std::filesystem::path path = folder / "behind.wav";
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    int writes = 0;
    // The second half stays unwritten until Close has begun.
    CCachedWavFileIO recorder([&] {
        std::unique_lock lock(mutex);
        if (++writes == 2) {
            changed.notify_all();
            changed.wait(lock, [&] { return release; });
        }
    });
    ASSERT_TRUE(recorder.OpenForRecording(1, path.string(), 1024));
    // Two full halves and a tenth of the next pass: the audio side waits at
    // the end of the ring for the first half, then runs on into it.
    Feed(recorder, 256 + 25, 16);
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return writes == 2; });
    }
    std::thread closer([&] { EXPECT_TRUE(recorder.Close()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // lets Close stop the writer first
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    closer.join();
    ExpectSignal(WavFileView(path), 1, 281);
}

// The file size limit makes the writer's writes fail part-way, as a full
// disk would.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }

private:
    rlimit saved{};
    void (*previousHandler)(int) = nullptr;
};

TEST(Recorder, AFailedWriterStopsTheRecordingAndLeavesAValidFileOfWhatItWrote)
{
    TempFolder folder;
    const std::filesystem::path path = folder / "full.wav";
    {
        FileSizeLimit limit(44 + 1000 + 2); // half a 16-bit frame past 250 frames
        CCachedWavFileIO recorder;
        ASSERT_TRUE(recorder.OpenForRecording(1, path.string(), 1024));
        // Far more than the file can take: once the writer has failed the
        // audio side stores nothing and never waits.
        Feed(recorder, 5000, 64);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        while (recorder.GetState() == CCachedWavFileIO::kRecording) {
            Feed(recorder, 128, 64);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(recorder.GetState(), CCachedWavFileIO::kFailed);
        ASSERT_TRUE(recorder.Close());
        EXPECT_EQ(recorder.ErrorText(), platform::FromUtf8(path.string()) + L": File too large");
    }
    const WavFileView file(path);
    ASSERT_EQ(file.bytes.size(), 44u + 1000u);
    EXPECT_EQ(file.U32(4), 36u + 1000u);
    EXPECT_EQ(file.U32(40), 1000u);
    ExpectSignal(file, 1, 250);
    EXPECT_EQ(Soxi("-s", path), "250");
}

TEST(Recorder, OpeningFailuresLeaveTheirMessageAndTheFailedState)
{
    TempFolder folder;
    const std::string noFolder = (folder / "missing" / "rec.wav").string();
    CCachedWavFileIO recorder;
    EXPECT_FALSE(recorder.OpenForRecording(1, noFolder, 61440));
    EXPECT_EQ(recorder.GetState(), CCachedWavFileIO::kFailed);
    EXPECT_EQ(recorder.ErrorText(), std::wstring(LoadHostString(2202)) + L"\n"
                                        + platform::FromUtf8(noFolder)
                                        + L": No such file or directory");
    const float frame[2] = {0.5f, 0.5f};
    recorder.StoreBlock(frame, 1); // nothing to store into, nothing happens
    EXPECT_TRUE(recorder.Close());
    EXPECT_EQ(recorder.GetState(), CCachedWavFileIO::kClosed);

    EXPECT_FALSE(recorder.OpenForRecording(2, "/dev/full", 61440));
    EXPECT_EQ(recorder.ErrorText(), L"/dev/full: No space left on device");
    EXPECT_EQ(recorder.GetState(), CCachedWavFileIO::kFailed);

    {
        const AllocationLimit refuse(1 << 20);
        EXPECT_FALSE(recorder.OpenForRecording(1, (folder / "big.wav").string(), 2048 * 1024));
    }
    EXPECT_EQ(recorder.ErrorText(), LoadHostString(3000));
    EXPECT_EQ(recorder.GetState(), CCachedWavFileIO::kFailed);

    // A buffer too small for a frame pair is made large enough.
    const std::filesystem::path path = folder / "tiny.wav";
    ASSERT_TRUE(recorder.OpenForRecording(2, path.string(), 5));
    EXPECT_EQ(recorder.ErrorText(), L"");
    Feed(recorder, 100, 3);
    ASSERT_TRUE(recorder.Close());
    ExpectSignal(WavFileView(path), 2, 100);
}

} // namespace
