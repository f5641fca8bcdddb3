// Reading sources: every accepted layout gives the table of the normalising
// rule (peak = square root of the largest square, in single precision; every
// sample times 1 / peak), every malformed file its message.

#include "host/core/WaveFileReader.h"
#include "platform/WideText.h"
#include "resources/HostStrings.h"
#include "support/AllocationCounter.h"
#include "support/ShellCommand.h"
#include "support/TempFolder.h"
#include "support/WavFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

namespace {

// The normalising rule written out plainly, from interleaved file samples.
std::vector<float> ExpectedPlanes(const std::vector<float>& file, int fileChannels, bool stereo)
{
    // Starting from 0 gives a peak of 0 for an empty or silent file, which the scale below
    // handles.
    float peakSquare = 0.0f;
    for (float x : file)
        peakSquare = std::max(peakSquare, x * x);
    const float peak = std::sqrt(peakSquare);
    // A peak of 0 would make 1 / peak infinite and turn silence into NaN, so the scale stays 1. It
    // also stays 1 when the squares overflow; tests with such samples write out their own expected
    // values instead.
    const float scale = peak > 0.0f && std::isfinite(peak) ? 1.0f / peak : 1.0f;
    const std::size_t frames = file.size() / fileChannels;
    std::vector<float> planes(frames * (stereo ? 2 : 1));
    for (std::size_t i = 0; i < frames; ++i) {
        const float left = file[i * fileChannels];
        // The last channel of the frame: the right one of a stereo file, and in a mono file the
        // same sample as left, so a mono file fills both planes alike.
        const float right = file[i * fileChannels + fileChannels - 1];
        if (!stereo) {
            // The tests compare floats exactly, so the order of operations counts: sum, halve,
            // then scale. Regrouping them could round differently in the last bit.
            planes[i] = fileChannels == 1 ? left * scale : (left + right) * 0.5f * scale;
        } else {
            planes[i] = left * scale;
            planes[frames + i] = right * scale;
        }
    }
    return planes;
}

// Copies the table into a vector so that gtest can compare and print it. The planes lie one after
// the other, frames values each; zero frames give an empty vector.
std::vector<float> Planes(const WaveSource& source)
{
    return std::vector<float>(source.samples.get(),
                              source.samples.get() + source.frames * source.channels);
}

// Outcome of one load, kept together so that a test can check the table after success and the
// message after failure.
struct Loaded {
    bool ok;
    WaveSource source;
    std::wstring error;
};

// Reads straight from memory, so layouts can be tested without touching the disk. The stereo flag
// is the number of planes wanted, not what the file contains.
Loaded LoadBytes(const Bytes& file, bool stereo)
{
    Loaded loaded{false, {}, {}};
    MemoryByteSource source(file.data(), file.size());
    loaded.ok = ReadWaveSource(loaded.source, source, stereo, loaded.error);
    return loaded;
}

TEST(WaveFileReader, SixteenBitStereoGivesTheExactNormalisedPlanes)
{
    // Peak 32768, so the scale is exactly 2^-15.
    const Loaded stereo = LoadBytes(SmallValidWav(), true);
    ASSERT_TRUE(stereo.ok) << platform::ToUtf8(stereo.error);
    EXPECT_EQ(stereo.source.samplingRate, 44100);
    EXPECT_EQ(stereo.source.frames, 3);
    EXPECT_EQ(stereo.source.channels, 2);
    // The frames are (1000, -2000), (300, 0) and (-32768, 32767). The peak is the -32768, which
    // becomes exactly -1.
    EXPECT_EQ(Planes(stereo.source),
              (std::vector<float>{1000 / 32768.0f, 300 / 32768.0f, -1.0f, -2000 / 32768.0f, 0.0f,
                                  32767 / 32768.0f}));
    // A stereo file for a mono input: (left + right) / 2, then the scale.
    const Loaded mono = LoadBytes(SmallValidWav(), false);
    ASSERT_TRUE(mono.ok);
    EXPECT_EQ(mono.source.channels, 1);
    // The first frame gives (1000 - 2000) / 2 = -500 and the last (-32768 + 32767) / 2 = -0.5. The
    // scale still comes from the peak of the single channels, 32768, not from the peak of the mix,
    // so this table does not reach 1.
    EXPECT_EQ(Planes(mono.source),
              (std::vector<float>{-500 / 32768.0f, 150 / 32768.0f, -0.5f / 32768.0f}));
}

TEST(WaveFileReader, EveryWidthAndLayoutGivesTheNormalisedTable)
{
    struct Case {
        std::uint16_t tag, bits, channels;
        std::uint32_t rate;
        std::vector<double> samples; // as stored (unsigned 8-bit given as signed)
        std::vector<float> asFloats; // what the reader takes them for
    };
    // The 32-bit row shows rounding to float: with 24 bits of precision, 16777217 becomes 16777216
    // and 2147483647 becomes 2147483648. The 8-bit, 16-bit and 24-bit integers all fit exactly.
    const Case cases[] = {
        {1, 8, 1, 8000, {-128, -1, 0, 64, 127}, {-128, -1, 0, 64, 127}},
        {1, 16, 2, 22050, {-32768, 32767, 5, -5}, {-32768, 32767, 5, -5}},
        {1, 24, 1, 44100, {-8388608, 8388607, 3, -1}, {-8388608, 8388607, 3, -1}},
        {1, 24, 2, 96000, {1, 2, 3, 4, -7, 1000000}, {1, 2, 3, 4, -7, 1000000}},
        {1,
         32,
         2,
         48000,
         {2147483647.0, -2147483648.0, 16777217, -3},
         {2147483648.0f, -2147483648.0f, 16777216.0f, -3}},
        {3, 32, 1, 192000, {0.25, -0.75, 1.5, 1e-30}, {0.25f, -0.75f, 1.5f, 1e-30f}},
        {3, 32, 2, 11025, {0.1, 0.2, -0.3, 0.4}, {0.1f, 0.2f, -0.3f, 0.4f}},
    };
    for (const Case& c : cases) {
        // Both header forms describe the same samples, so the expected table does not depend on
        // this flag.
        for (bool extensible : {false, true}) {
            for (bool stereo : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << "tag " << c.tag << ", " << c.bits << " bits, " << c.channels
                             << " channels, extensible " << extensible << ", stereo " << stereo);
                const Bytes format = extensible
                                         ? ExtensibleFormatBody(c.tag, c.channels, c.rate, c.bits)
                                         : FormatBody(c.tag, c.channels, c.rate, c.bits);
                const Bytes file = Riff(Join(
                    {Chunk("fmt ", format), Chunk("data", SampleBytes(c.samples, c.tag, c.bits))}));
                const Loaded loaded = LoadBytes(file, stereo);
                ASSERT_TRUE(loaded.ok) << platform::ToUtf8(loaded.error);
                EXPECT_EQ(loaded.source.samplingRate, static_cast<int>(c.rate));
                // The sample list counts every channel, so six samples in two channels make three
                // frames.
                EXPECT_EQ(loaded.source.frames, static_cast<int>(c.samples.size() / c.channels));
                EXPECT_EQ(Planes(loaded.source), ExpectedPlanes(c.asFloats, c.channels, stereo));
            }
        }
    }
}

// Builds a 32-bit float file at 48000 Hz; samples are interleaved when there are two channels.
Bytes FloatFile(int channels, const std::vector<double>& samples)
{
    return PlainWav(3, static_cast<std::uint16_t>(channels), 48000, 32, samples);
}

TEST(WaveFileReader, NonFiniteSamplesLoadAsZerosInEveryLayout)
{
    // NaN and infinities where the file has them, the loudest sample among
    // them: each table must be the one of the same file with zeros there.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Read as stereo, these are four frames with one finite and one non-finite sample each, so
    // both channels get damaged. The finite peak is 0.75: the mono mix of the first frame is (0.25
    // + 0) / 2 / 0.75, about 0.167.
    const std::vector<double> damaged = {0.25, nan, -inf, 0.5, inf, -0.125, 0.75, -nan};
    std::vector<double> zeroed = damaged;
    for (double& x : zeroed)
        x = std::isfinite(x) ? x : 0.0;
    for (int channels : {1, 2}) {
        for (bool stereo : {false, true}) {
            SCOPED_TRACE(testing::Message() << channels << " channels, stereo " << stereo);
            const Loaded loaded = LoadBytes(FloatFile(channels, damaged), stereo);
            const Loaded clean = LoadBytes(FloatFile(channels, zeroed), stereo);
            ASSERT_TRUE(loaded.ok);
            ASSERT_TRUE(clean.ok);
            EXPECT_EQ(Planes(loaded.source), Planes(clean.source));
            // Checking against the written-out rule as well catches a mistake that would affect
            // both loads alike.
            const std::vector<float> asFloats(zeroed.begin(), zeroed.end());
            EXPECT_EQ(Planes(loaded.source), ExpectedPlanes(asFloats, channels, stereo));
        }
    }
}

TEST(WaveFileReader, SilenceKeepsScaleOneAndHugeSamplesStillNormalise)
{
    // Close to the largest float, about 3.4e38, so big + big overflows. The scale 1 / big is about
    // 3.3e-39, below the smallest normal float, and loses precision; the expected values are
    // therefore spelled out as the same products instead of 1 and -1/3.
    const float big = 3e38f;
    struct Case {
        const char* name;
        int channels;
        std::vector<double> samples;
        std::vector<float> plane; // mono source
    };
    // In the 1e20 row the square would be 1e40, which a float cannot hold. A peak taken from it
    // would be infinite, and the scale of 1 / infinity would turn the whole table to zeros.
    const Case cases[] = {
        {"silence", 1, {0, 0, 0}, {0, 0, 0}},
        {"only NaN and infinities",
         1,
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()},
         {0, 0}},
        // Squares beyond the float range: the magnitude is the peak.
        {"square beyond float range",
         1,
         {1e20, -2.0},
         {1e20f * (1.0f / 1e20f), -2.0f * (1.0f / 1e20f)}},
        // A stereo sum beyond the float range: the halves are summed.
        {"stereo sum beyond float range",
         2,
         {big, big, -big, big / 3},
         {big * (1.0f / big), (-big + big / 3) * 0.5f * (1.0f / big)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Loaded loaded = LoadBytes(FloatFile(c.channels, c.samples), false);
        ASSERT_TRUE(loaded.ok);
        EXPECT_EQ(Planes(loaded.source), c.plane);
    }
}

TEST(WaveFileReader, AcceptedLayoutsLoadAndMalformedFilesGetTheirMessage)
{
    // Both lists go through one loop; messageId 0 marks a file that must load, any other value
    // names the string its refusal must give.
    std::vector<WavFixture> fixtures = AcceptedWavFixtures();
    for (WavFixture& fixture : MalformedWavFixtures())
        fixtures.push_back(std::move(fixture));
    for (const WavFixture& fixture : fixtures) {
        SCOPED_TRACE(fixture.name);
        const Loaded loaded = LoadBytes(fixture.file, true);
        EXPECT_EQ(loaded.ok, fixture.messageId == 0);
        // Checked for accepted files too, where the error text must stay empty.
        EXPECT_EQ(loaded.error, fixture.messageId == 0 ? L"" : LoadHostString(fixture.messageId));
    }
}

TEST(WaveFileReader, ChunksAroundTheDataDoNotChangeTheSamples)
{
    const Loaded plain = LoadBytes(SmallValidWav(), true);
    ASSERT_TRUE(plain.ok);
    for (const WavFixture& fixture : AcceptedWavFixtures()) {
        // Picks by name the fixtures with additional chunks; the others may hold different samples
        // and are not comparable with the plain file.
        if (fixture.name.find("chunk") == std::string::npos)
            continue;
        SCOPED_TRACE(fixture.name);
        const Loaded loaded = LoadBytes(fixture.file, true);
        ASSERT_TRUE(loaded.ok);
        EXPECT_EQ(Planes(loaded.source), Planes(plain.source));
    }
}

TEST(WaveFileReader, ShortDataKeepsItsWholeFramesAndAnEmptyChunkLoadsEmpty)
{
    Bytes claimsMore = SmallValidWav();
    // Byte 40 is the low byte of the data length: 12 bytes of RIFF header, 24 of format chunk and
    // 4 for the data tag come before it. The other length bytes are 0, so only this one needs
    // changing. The 12 bytes present make three 4-byte frames.
    claimsMore[40] = 0xFF; // data length 255 bytes; 12 are there
    const Loaded truncated = LoadBytes(claimsMore, true);
    ASSERT_TRUE(truncated.ok);
    EXPECT_EQ(truncated.source.frames, 3);

    const Loaded empty = LoadBytes(PlainWav(1, 1, 44100, 16, {}), true);
    ASSERT_TRUE(empty.ok);
    EXPECT_EQ(empty.source.frames, 0);
    // An empty mono file still gets the two planes that were asked for.
    EXPECT_EQ(empty.source.channels, 2);
    // A non-null table tells an empty file apart from a failed load, which leaves samples null.
    EXPECT_NE(empty.source.samples, nullptr);
}

TEST(WaveFileReader, ASourceTooLargeForTheMemoryGetsItsMessage)
{
    // A mono file for a stereo input: 1 MiB of samples, 2 MiB as floats,
    // 4 MiB as planes; each limit refuses one of the three.
    const Bytes file = Riff(
        Join({Chunk("fmt ", FormatBody(1, 1, 48000, 16)), Chunk("data", Bytes(1 << 20))}));
    // The limits are 512 KiB, 1.5 MiB and 3 MiB, each just under the next of the three sizes, so
    // the refusal comes at a later step each time.
    for (std::size_t limit : {std::size_t{1} << 19, std::size_t{3} << 19, std::size_t{3} << 20}) {
        SCOPED_TRACE(limit);
        Loaded loaded{false, {}, {}};
        {
            // The limit lasts only for this inner block. The file is built before it, and the
            // checks and the message lookup after it can allocate freely.
            const AllocationLimit refuse(limit);
            MemoryByteSource source(file.data(), file.size());
            loaded.ok = ReadWaveSource(loaded.source, source, true, loaded.error);
        }
        EXPECT_FALSE(loaded.ok);
        EXPECT_EQ(loaded.error, LoadHostString(3000));
        // A failure at any of the steps must leave no table behind.
        EXPECT_EQ(loaded.source.samples, nullptr);
    }
}

TEST(WaveFileReader, FilesThatCannotBeOpenedGiveThePlatformsMessage)
{
    TempFolder folder;
    WaveSource source;
    std::wstring error;
    const std::string missing = (folder / "missing.wav").string();
    // The message is the path followed by the system's text for the error. A missing file and a
    // folder give different texts, so both are tried.
    EXPECT_FALSE(LoadWaveSource(source, missing, false, error));
    EXPECT_EQ(error, platform::FromUtf8(missing) + L": No such file or directory");
    EXPECT_FALSE(LoadWaveSource(source, folder.Path().string(), false, error));
    EXPECT_EQ(error, platform::FromUtf8(folder.Path().string()) + L": Is a directory");
    EXPECT_EQ(source.samples, nullptr);

    WriteFile(folder / "ok.wav", SmallValidWav());
    // The same source and error objects are used again after two failures, so a failed load must
    // not spoil the next one.
    EXPECT_TRUE(LoadWaveSource(source, (folder / "ok.wav").string(), true, error));
    EXPECT_EQ(source.frames, 3);
}

// Files written by sox in every accepted encoding, from integers that every
// width holds exactly (k * 2^24 as 32-bit input), so each table is known.
TEST(WaveFileReader, FilesWrittenBySoxGiveTheNormalisedTable)
{
    TempFolder folder;
    std::vector<std::int32_t> values;
    // Gives k from -127 to 127, starting with -127, -90, -53. The -127 at the start fixes the
    // peak. Multiplying by 2^24 instead of shifting avoids a left shift of negative numbers, and
    // 127 * 2^24 still fits in 32 bits.
    for (int i = 0; i < 200; ++i)
        values.push_back(static_cast<std::int32_t>(((i * 37) % 255 - 127) * (1 << 24)));
    const std::filesystem::path raw = folder / "input.raw";
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before sox reads it.
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(values.data()),
               static_cast<std::streamsize>(values.size() * sizeof(std::int32_t)));

    struct Encoding {
        const char* options;
        // Example for k = -90: a shift of 24 gives -90 and a shift of 16 gives -23040, while float
        // files hold -90 / 128 = -0.703125. After normalising, each is about -0.709.
        int shift; // from the 32-bit input to what the file holds; -1 float
        int offset;
    };
    const Encoding encodings[] = {
        {"-e unsigned-integer -b 8", 24, 0}, {"-e signed-integer -b 16", 16, 0},
        {"-e signed-integer -b 24", 8, 0},   {"-e signed-integer -b 32", 0, 0},
        {"-e floating-point -b 32", -1, 0},
    };
    for (const Encoding& encoding : encodings) {
        for (int channels : {1, 2}) {
            for (int rate : {8000, 44100, 48000, 96000}) {
                SCOPED_TRACE(testing::Message() << encoding.options << ", " << channels
                                                << " channels, " << rate << " Hz");
                const std::filesystem::path wav = folder / "sox.wav";
                // -D turns off sox's dither, whose added noise would make the samples differ from
                // the computed ones. Every pass writes to the same file name, replacing the file
                // before it.
                ASSERT_EQ(RunCommand("sox -D -t raw -e signed-integer -b 32 -c "
                                     + std::to_string(channels) + " -r " + std::to_string(rate)
                                     + " " + Quoted(raw.string()) + " " + encoding.options + " "
                                     + Quoted(wav.string())),
                          0);
                // Confirms with a separate tool that the file has the rate asked for, so a wrong
                // rate later on points to the reader.
                ASSERT_EQ(CommandOutput("soxi -r " + Quoted(wav.string())), std::to_string(rate));
                std::vector<float> asFloats;
                // The right shift loses nothing, because the low 24 bits of every value are zero.
                for (std::int32_t v : values)
                    asFloats.push_back(encoding.shift < 0
                                           ? static_cast<float>(v) / 2147483648.0f
                                           : static_cast<float>(v >> encoding.shift));
                // Each file is loaded both ways, which covers a mono file for two planes and a
                // stereo file mixed down to one.
                for (bool stereo : {false, true}) {
                    WaveSource source;
                    std::wstring error;
                    ASSERT_TRUE(LoadWaveSource(source, wav.string(), stereo, error))
                        << platform::ToUtf8(error);
                    EXPECT_EQ(source.samplingRate, rate);
                    EXPECT_EQ(Planes(source), ExpectedPlanes(asFloats, channels, stereo));
                }
            }
        }
    }
}

} // namespace
