// Direct recording: the file's header and sizes, the 16-bit rule and float
// samples as written, no sample lost, doubled or reordered however far
// behind the writer falls, and a take that replaces a file only once it
// has frames.

#include "RecordedSignal.h"
#include "host/core/CCachedWavFileIO.h"
#include "platform/WideText.h"
#include "resources/HostStrings.h"
#include "support/AllocationCounter.h"
#include "support/FileContents.h"
#include "support/ShellCommand.h"
#include "support/TempFolder.h"
#include "support/WavFileView.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Records a known signal through CCachedWavFileIO into a temporary folder and reads the file back
// byte by byte. The usual path is OpenForRecording, blocks through StoreBlock or Feed, Close, then
// a WavFileView checked by ExpectSignal, which wants the exact file size and each frame as fed. A
// frame's value follows from its index, so a lost, doubled or moved frame shows up as a mismatch.
// Some tests hand the recorder a callback that delays its writes, which forces the audio side to
// run into the writer. Others list the folder to see which files a take leaves behind.
void ExpectSignal(const WavFileView& file, int kind, int frames)
{
    const std::size_t sampleBytes = kind == CCachedWavFileIO::kInt16 ? 2 : 4;
    // 44 header bytes, then two channels: 1000 16-bit frames make 44 + 2 * 2 * 1000 = 4044 bytes.
    // A failure here returns from this helper only, and the calling test runs on.
    ASSERT_EQ(file.bytes.size(), 44 + 2 * sampleBytes * frames);
    EXPECT_EQ(FramesAsFed(file, kind), frames) << "the first frame not as fed";
}

// Sorted because a directory is listed in no fixed order. Tests rely on this: "take.wav" comes
// before any longer name that begins with it, so index 1 is the take's own file.
std::vector<std::string> Entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void Write(const fs::path& file, const std::string& bytes)
{
    // The temporary stream is destroyed at the end of the statement, so the bytes are in the file
    // before the caller goes on.
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string Soxi(const char* option, const fs::path& file)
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
        const fs::path path = folder / "rec.wav";
        // Each case starts from an empty folder. Otherwise the file of the case before would
        // survive a take without frames and fail the check for emptiness.
        fs::remove(path);
        {
            CCachedWavFileIO recorder;
            ASSERT_TRUE(recorder.OpenForRecording(c.kind, path.string(), c.bufferBytes));
            EXPECT_EQ(recorder.GetState(), CCachedWavFileIO::kRecording);
            Feed(recorder, c.frames, 256);
            ASSERT_TRUE(recorder.Close());
            EXPECT_EQ(recorder.GetState(), CCachedWavFileIO::kClosed);
            EXPECT_EQ(recorder.ErrorText(), L"");
        }
        // Close reports success for an empty take as well, but there is no file to read, so the
        // header checks are skipped.
        if (c.frames == 0) {
            EXPECT_TRUE(fs::is_empty(folder.Path())) << "a take without frames leaves no file";
            continue;
        }
        EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"rec.wav"});
        const unsigned sampleBytes = c.kind == 1 ? 2 : 4;
        const unsigned dataBytes = c.frames * 2 * sampleBytes;
        const WavFileView file(path);
        // Must hold before the header is read, as the checks below use fixed offsets within the
        // first 44 bytes.
        ASSERT_EQ(file.bytes.size(), 44u + dataBytes);
        EXPECT_EQ(std::memcmp(file.bytes.data(), "RIFF", 4), 0);
        // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36 plus the data, so 4000 data
        // bytes give 4036.
        EXPECT_EQ(file.U32(4), 36u + dataBytes);
        EXPECT_EQ(std::memcmp(file.bytes.data() + 8, "WAVEfmt ", 8), 0);
        EXPECT_EQ(file.U32(16), 16u);
        // Format tag 1 is integer PCM, 3 is IEEE float.
        EXPECT_EQ(file.U16(20), c.kind == 1 ? 1 : 3);
        EXPECT_EQ(file.U16(22), 2);
        EXPECT_EQ(file.U32(24), 48000u);
        // Bytes per second: 48000 frames of 2 channels, at 2 bytes a sample 192000, at 4 bytes
        // 384000.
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

// Runs the same samples through both formats. 16-bit values are scaled by 32768, limited to
// -32767..32766 and cut toward zero. Floats keep every finite value bit for bit, even beyond 1.0,
// and a NaN or an infinity becomes 0.
TEST(Recorder, SixteenBitSamplesAreLimitedAndTruncatedAndFloatsKeptWhenFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float x;
        std::int16_t stored16;
        float storedFloat;
    };
    // 0.99997 scales to about 32767.02 and is limited to 32766, while 1.5 / 32768 scales to 1.5
    // and is cut to 1. An infinity is limited like any large value in 16 bits but stored as 0 in a
    // float file.
    const Case cases[] = {
        {2.0f, 32766, 2.0f},
        {-2.0f, -32767, -2.0f},
        {1.0f, 32766, 1.0f},
        {-1.0f, -32767, -1.0f},
        {0.5f, 16384, 0.5f},
        {-0.5f, -16384, -0.5f},
        {0.99997f, 32766, 0.99997f},
        {1.5f / 32768, 1, 1.5f / 32768},
        {-1.5f / 32768, -1, -1.5f / 32768},
        {0.4f / 32768, 0, 0.4f / 32768},
        {nan, 0, 0.0f},
        {-nan, 0, 0.0f},
        {inf, 32766, 0.0f},
        {-inf, -32767, 0.0f},
        {std::numeric_limits<float>::denorm_min(), 0, std::numeric_limits<float>::denorm_min()},
        {std::numeric_limits<float>::max(), 32766, std::numeric_limits<float>::max()},
        {-0.0f, 0, -0.0f},
    };
    TempFolder folder;
    for (int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        const fs::path path = folder / "rec.wav";
        CCachedWavFileIO recorder;
        ASSERT_TRUE(recorder.OpenForRecording(kind, path.string(), 1024));
        for (const Case& c : cases) {
            // The constant right sample, 0.25 * 32768 = 8192, shows that the channels are neither
            // swapped nor shifted against each other.
            const float planes[2] = {c.x, 0.25f}; // left, right
            recorder.StoreBlock(planes, 1);
        }
        ASSERT_TRUE(recorder.Close());
        const WavFileView file(path);
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].x);
            if (kind == 1) {
                EXPECT_EQ(file.Int16Samples().at(2 * i), cases[i].stored16);
                EXPECT_EQ(file.Int16Samples().at(2 * i + 1), 8192);
            } else {
                // Compared as bits, because == would take -0.0f for 0.0f and miss a lost sign.
                EXPECT_EQ(file.Float32SampleBits().at(2 * i),
                          std::bit_cast<std::uint32_t>(cases[i].storedFloat));
                EXPECT_EQ(file.Float32SampleBits().at(2 * i + 1),
                          std::bit_cast<std::uint32_t>(0.25f));
            }
        }
    }
}

// Non-finite floats in halves the writer writes, in the rest Close writes,
// and across the end of the ring with a writer a half behind.
TEST(Recorder, FloatRecordingsHoldOnlyFiniteSamples)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Gives interleaved sample n: even n is left, odd n is right. Multiples of 5 are NaN, and that
    // test comes first, so 35 is NaN too. The other multiples of 7 are infinities, positive for
    // even n (14) and negative for odd n (7).
    auto sample = [inf](int n) {
        if (n % 5 == 0)
            return std::numeric_limits<float>::quiet_NaN();
        if (n % 7 == 0)
            return n % 2 == 0 ? inf : -inf;
        return Left(n);
    };
    TempFolder folder;
    for (const bool slow : {false, true}) {
        SCOPED_TRACE(slow ? "slow writer" : "writer keeping up");
        const fs::path path = folder / "nonfinite.wav";
        CCachedWavFileIO recorder([slow] {
            if (slow)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        });
        // Halves of 64 frames: 3000 frames go mostly through the writer.
        ASSERT_TRUE(recorder.OpenForRecording(CCachedWavFileIO::kFloat32, path.string(), 1024));
        // 3000 = 46 * 64 + 56, so 46 halves fill up during the run and the last 56 frames are left
        // for Close.
        const int frames = 3000;
        // Blocks of 50 do not divide a half of 64, so blocks also run across the boundary between
        // halves.
        for (int start = 0; start < frames; start += 50) {
            float planes[100];
            for (int i = 0; i < 50; ++i) {
                // Frame f takes samples 2f and 2f + 1, stored as separate planes here. After
                // interleaving, position n in the file must hold sample(n) again.
                planes[i] = sample(2 * (start + i));
                planes[50 + i] = sample(2 * (start + i) + 1);
            }
            recorder.StoreBlock(planes, 50);
        }
        ASSERT_TRUE(recorder.Close());
        const std::vector<std::uint32_t> stored = WavFileView(path).Float32SampleBits();
        ASSERT_EQ(stored.size(), 2u * frames);
        for (int n = 0; n < 2 * frames; ++n) {
            const float x = sample(n);
            // The expected replacement is all bits zero, which is +0.0f; a negative zero would
            // fail.
            ASSERT_EQ(stored[n], std::isfinite(x) ? std::bit_cast<std::uint32_t>(x) : 0u)
                << "sample " << n;
        }
    }
}

TEST(Recorder, ASlowWriterLosesNothing)
{
    TempFolder folder;
    for (int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        const fs::path path = folder / "slow.wav";
        // Each half holds 128 or 64 frames; every write pauses, so the
        // audio side keeps catching up with the writer and waiting for it.
        CCachedWavFileIO recorder(
            [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });
        ASSERT_TRUE(recorder.OpenForRecording(kind, path.string(), 1024));
        // 37 divides neither 128 nor 64, so blocks straddle the halves. 10000 frames pass through
        // a ring of 256 or 128 frames many times and leave 16 over for Close.
        Feed(recorder, 10000, 37);
        ASSERT_TRUE(recorder.Close());
        ExpectSignal(WavFileView(path), kind, 10000);
    }
}

// Holds the writer inside its second write while the audio side has already moved on into the
// first half, then closes. The file must still get both halves and the 25 frames after them, in
// that order.
TEST(Recorder, AWriterAHalfBehindAtCloseLosesNothing)
{
    TempFolder folder;
    const fs::path path = folder / "behind.wav";
    // These four are declared before the recorder and so outlive it, since its callback refers to
    // them.
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    int writes = 0;
    // The second half stays unwritten until Close has begun.
    CCachedWavFileIO recorder([&] {
        std::unique_lock lock(mutex);
        // Holds up the second write alone; the first and any after it pass. Waiting gives the
        // mutex back, so the test can read the count and set release meanwhile.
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
        // Close must not begin before the writer is stuck in its second write, or the case under
        // test would not arise.
        changed.wait(lock, [&] { return writes == 2; });
    }
    // Close gets its own thread because this one has to set release while Close is under way. If
    // Close waited for the writer on this thread, neither would ever go on.
    std::thread closer([&] { EXPECT_TRUE(recorder.Close()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // lets Close stop the writer first
    {
        // Set under the mutex, so the writer cannot check the flag, find it false and then miss
        // the notification.
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    // Joined before the file is read, as it is complete only once Close has returned.
    closer.join();
    ExpectSignal(WavFileView(path), 1, 281);
}

// Follows one target through a series of takes: two without frames, one closed, one ended by the
// destructor and one through a symbolic link. Each step starts from the file the step before left,
// so their order matters.
TEST(Recorder, ATakeTakesTheTargetsPlaceOnlyWhenItClosesWithFrames)
{
    TempFolder folder;
    const fs::path path = folder / "take.wav";
    const std::string earlier = "an earlier take, kept until a new one has a frame";
    Write(path, earlier);
    // Read and write for the owner and read for the group, a set that the check after the
    // replacement can recognise.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // Closed without a frame (the output refused to open): nothing is left
    // of it, and the earlier take is as it was.
    for (int kind : {1, 2}) {
        CCachedWavFileIO recorder;
        ASSERT_TRUE(recorder.OpenForRecording(kind, path.string(), 1024));
        EXPECT_EQ(Entries(folder.Path()).size(), 2u) << "the take's own file beside the target";
        ASSERT_TRUE(recorder.Close());
        EXPECT_EQ(FileContents(path), earlier);
        EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"take.wav"});
    }
    {
        CCachedWavFileIO recorder;
        ASSERT_TRUE(recorder.OpenForRecording(1, path.string(), 1024));
        Feed(recorder, 300, 64);
        // With halves of 128 frames, 300 frames have already filled two halves, yet the target
        // must still hold the earlier bytes.
        EXPECT_EQ(FileContents(path), earlier) << "replaced before Close";
        const std::vector<std::string> names = Entries(folder.Path());
        ASSERT_EQ(names.size(), 2u);
        EXPECT_EQ(names[0], "take.wav");
        // The take's own file is named after the target, with a dot and eight more characters.
        // Only the length and the beginning are checked, not those characters.
        EXPECT_EQ(names[1].size(), std::string("take.wav.").size() + 8);
        EXPECT_EQ(names[1].rfind("take.wav.", 0), 0u);
        ASSERT_TRUE(recorder.Close());
    }
    ExpectSignal(WavFileView(path), 1, 300);
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"take.wav"});
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
        << "the replacement keeps who may read the file";

    // The destructor closes a take that was never closed.
    {
        CCachedWavFileIO recorder;
        ASSERT_TRUE(recorder.OpenForRecording(2, path.string(), 1024));
        // 77 float frames are one half of 64 and 13 more, so the destructor also has to write the
        // part of a half that remains.
        Feed(recorder, 77, 10);
    }
    ExpectSignal(WavFileView(path), 2, 77);

    // A link is followed: the take replaces the file it names.
    fs::create_directory(folder / "takes");
    fs::rename(path, folder / "takes" / "real.wav");
    // A relative link is resolved from the folder that holds it, not from the working directory.
    fs::create_symlink(fs::path("takes") / "real.wav", path);
    {
        CCachedWavFileIO recorder;
        ASSERT_TRUE(recorder.OpenForRecording(1, path.string(), 1024));
        Feed(recorder, 5, 5);
        ASSERT_TRUE(recorder.Close());
    }
    // Putting the take at the link's own path would have replaced the link with a plain file.
    EXPECT_TRUE(fs::is_symlink(path));
    ExpectSignal(WavFileView(folder / "takes" / "real.wav"), 1, 5);
    EXPECT_EQ(Entries(folder / "takes"), std::vector<std::string>{"real.wav"});
}

// Checks that a finished take is not lost when it cannot be moved to its target. Close fails and
// names the file that holds the take, and a later Close completes the move.
TEST(Recorder, ATakeThatCannotTakeItsPlaceIsNamed)
{
    TempFolder folder;
    const fs::path path = folder / "take.wav";
    CCachedWavFileIO recorder;
    ASSERT_TRUE(recorder.OpenForRecording(1, path.string(), 1024));
    Feed(recorder, 300, 64);
    // Something else takes the target's name while the take records.
    fs::create_directory(path);
    std::vector<std::string> names = Entries(folder.Path());
    ASSERT_EQ(names.size(), 2u);
    // The new directory "take.wav" sorts first, so the second name is the take's own file. It is
    // noted before Close, to compare with the path in the message.
    const fs::path take = folder / names[1];

    EXPECT_FALSE(recorder.Close());
    EXPECT_EQ(recorder.GetState(), CCachedWavFileIO::kFailed);
    // Three lines: the target with the system's reason, the host's own sentence, and the path
    // where the take can be found.
    EXPECT_EQ(recorder.ErrorText(), platform::FromUtf8(path.string()) + L": Is a directory\n"
                                        + LoadHostString(2206) + L"\n"
                                        + platform::FromUtf8(take.string()));
    // The failed Close has still written everything: all 300 frames are there under the take's own
    // name.
    ExpectSignal(WavFileView(take), 1, 300);

    // Once the name is free again, another Close puts the take in place.
    fs::remove(path);
    EXPECT_TRUE(recorder.Close());
    EXPECT_EQ(recorder.GetState(), CCachedWavFileIO::kClosed);
    ExpectSignal(WavFileView(path), 1, 300);
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"take.wav"});
}

// Tries targets that cannot be opened, then a buffer that cannot be allocated. Each must leave a
// message, the failed state and no new file. Last, the same recorder must work again.
TEST(Recorder, OpeningFailuresLeaveTheirMessageTheFailedStateAndNoFile)
{
    TempFolder folder;
    // The host's sentence makes the first line of the message; the target and the system's reason
    // follow on the second.
    const std::wstring notOpened = std::wstring(LoadHostString(2202)) + L"\n";
    const fs::path fifo = folder / "fifo.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    fs::create_directory(folder / "folder.wav");
    struct Case {
        fs::path target;
        const wchar_t* reason;
    } const cases[] = {
        {folder / "missing" / "rec.wav", L"No such file or directory"},
        {folder / "folder.wav", L"Is a directory"},
        {fifo, L"Invalid argument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        CCachedWavFileIO recorder;
        EXPECT_FALSE(recorder.OpenForRecording(1, c.target.string(), 61440));
        EXPECT_EQ(recorder.GetState(), CCachedWavFileIO::kFailed);
        EXPECT_EQ(recorder.ErrorText(),
                  notOpened + platform::FromUtf8(c.target.string()) + L": " + c.reason);
        const float frame[2] = {0.5f, 0.5f};
        recorder.StoreBlock(frame, 1); // nothing to store into, nothing happens
        // There is no take to save after a failed open, so Close succeeds and takes the state from
        // failed to closed.
        EXPECT_TRUE(recorder.Close());
        EXPECT_EQ(recorder.GetState(), CCachedWavFileIO::kClosed);
        EXPECT_EQ(Entries(folder.Path()), (std::vector<std::string>{"fifo.wav", "folder.wav"}));
        // A directory as target must not get the take's file put inside it either.
        EXPECT_TRUE(fs::is_empty(folder / "folder.wav"));
    }

    CCachedWavFileIO recorder;
    {
        // The buffer asked for is 2048 * 1024 bytes, twice the limit of 1 << 20. The block ends
        // the limit before the checks below allocate anything.
        const AllocationLimit refuse(1 << 20);
        EXPECT_FALSE(recorder.OpenForRecording(1, (folder / "big.wav").string(), 2048 * 1024));
    }
    EXPECT_EQ(recorder.ErrorText(), LoadHostString(3000));
    EXPECT_EQ(recorder.GetState(), CCachedWavFileIO::kFailed);
    EXPECT_EQ(Entries(folder.Path()), (std::vector<std::string>{"fifo.wav", "folder.wav"}));

    // A buffer too small for a frame pair is made large enough.
    const fs::path path = folder / "tiny.wav";
    // 5 bytes are less than one float frame of 8. The recorder that has just failed is used again,
    // so the old error text must be gone as well.
    ASSERT_TRUE(recorder.OpenForRecording(2, path.string(), 5));
    EXPECT_EQ(recorder.ErrorText(), L"");
    Feed(recorder, 100, 3);
    ASSERT_TRUE(recorder.Close());
    ExpectSignal(WavFileView(path), 2, 100);
}

} // namespace
