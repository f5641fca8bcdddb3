/*
 * Turns a RIFF/WAVE byte stream into a normalised WaveSource. ReadWaveHeader walks the chunks,
 * lets ParseFormat judge the format and stops with the stream at the first data byte;
 * ReadWaveSource depends on that position when it reads the samples. It converts them to
 * interleaved floats and hands them to NormalizeWaveSource. Integer samples keep their integer
 * scale until then, since dividing by the peak removes it. LoadWaveSource adds the opening of the
 * file and error texts that name its path.
 */
#include "WaveFileReader.h"

#include "platform/FileError.h"
#include "resources/HostStrings.h"

#include <bit>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

static_assert(std::endian::native == std::endian::little, "float samples are copied as stored");

namespace {

// 16 basic bytes, 2 for the extra size and 22 of extension.
constexpr std::size_t kFormatBytesRead = 40; // the extensible chunk's fields
constexpr std::uint16_t kTagPcm = 1;
constexpr std::uint16_t kTagFloat = 3;
constexpr std::uint16_t kTagExtensible = 0xFFFE;
// Bytes 2..15 of the sub-format GUID shared by PCM and float.
constexpr std::uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                             0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

std::uint16_t Le16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t Le32(const std::uint8_t* p)
{
    // The bytes are widened to unsigned before shifting: as an int, a top byte of 0x80 or more
    // would be shifted into the sign bit.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8
           | static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

struct ChunkHeader {
    char id[4];
    std::uint32_t size;
};

bool ReadChunkHeader(ByteSource& file, ChunkHeader& chunk)
{
    std::uint8_t bytes[8];
    // The end of the file fails here too, which is what ends the walk through a file without a
    // data chunk.
    if (file.Read(bytes, 8) != 8)
        return false;
    std::memcpy(chunk.id, bytes, 4);
    chunk.size = Le32(bytes + 4);
    // A chunk id is four printable characters; anything else is not a
    // chunk boundary.
    for (char c : chunk.id)
        if (c < 0x20 || c > 0x7E)
            return false;
    return true;
}

bool Is(const ChunkHeader& chunk, const char (&id)[5])
{
    return std::memcmp(chunk.id, id, 4) == 0;
}

// Skips a chunk's body and, for an odd size, its pad byte.
bool SkipBody(ByteSource& file, std::uint32_t size, std::uint64_t alreadyRead = 0)
{
    // The sum is made in 64 bits because a size of 0xFFFFFFFF plus its pad byte would wrap to 0 in
    // 32. With size 41 and 40 bytes already read, 42 - 40 = 2 bytes are skipped.
    const std::uint64_t padded = static_cast<std::uint64_t>(size) + (size & 1u);
    return file.Skip(padded - alreadyRead);
}

// Needs at least 16 bytes. On false, `format` may already hold the fields of the refused chunk.
bool ParseFormat(const std::uint8_t* bytes, std::size_t length, WaveFormat& format)
{
    format.formatTag = Le16(bytes);
    format.channels = Le16(bytes + 2);
    format.sampleRate = Le32(bytes + 4);
    format.bytesPerSecond = Le32(bytes + 8);
    format.blockAlign = Le16(bytes + 12);
    format.bitsPerSample = Le16(bytes + 14);
    format.extraSize = length >= 18 ? Le16(bytes + 16) : 0;
    if (format.formatTag == kTagExtensible) {
        // The sub-format GUID fills bytes 24 to 39: the first two carry the real tag, the other
        // fourteen must match the shared tail. The real tag then replaces 0xFFFE, so later code
        // meets only 1 or 3.
        if (length < kFormatBytesRead || format.extraSize < 22
            || std::memcmp(bytes + 26, kSubFormatTail, sizeof kSubFormatTail) != 0)
            return false;
        format.formatTag = Le16(bytes + 24);
    }

    const unsigned bits = format.bitsPerSample;
    const bool pcm = format.formatTag == kTagPcm && bits % 8 == 0 && bits >= 8 && bits <= 32;
    const bool floats = format.formatTag == kTagFloat && bits == 32;
    if (!pcm && !floats)
        return false;
    // The rate is later stored as an int, so larger values are refused here.
    if (format.sampleRate == 0 || format.sampleRate > std::numeric_limits<int>::max())
        return false;
    // The derived fields must agree with the basic ones: 16-bit stereo at 44100 Hz needs a block
    // align of 4 and 176400 bytes per second. The product is 64-bit so that it cannot wrap into a
    // false match.
    const std::uint64_t frameBytes = static_cast<std::uint64_t>(bits / 8) * format.channels;
    return format.blockAlign == frameBytes
           && format.bytesPerSecond == frameBytes * format.sampleRate;
}

int NotReadable(std::wstring& errorText)
{
    errorText = LoadHostString(kIdsFileNotReadable);
    return -1;
}

// Sign-extends little-endian integer samples of 2 to 4 bytes; one-byte
// samples are unsigned with their zero at 128.
void ConvertPcm(const std::uint8_t* bytes, std::size_t count, unsigned width, float* out)
{
    if (width == 1) {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = static_cast<float>(static_cast<int>(bytes[i]) - 128);
        return;
    }
    // The sample's bytes go to the top of the word, so the arithmetic shift back down copies the
    // sign. For 2 bytes the shift is 16: FF FF becomes 0xFFFF0000, then -1.
    const unsigned shift = 32 - 8 * width;
    for (std::size_t i = 0; i < count; ++i, bytes += width) {
        std::uint32_t word = 0;
        for (unsigned b = 0; b < width; ++b)
            word |= static_cast<std::uint32_t>(bytes[b]) << (8 * b + shift);
        out[i] = static_cast<float>(static_cast<std::int32_t>(word) >> shift);
    }
}

} // namespace

int ReadWaveHeader(ByteSource& file, WaveFormat& format, std::wstring& errorText)
{
    std::uint8_t riff[12];
    if (file.Read(riff, 12) != 12 || std::memcmp(riff, "RIFF", 4) != 0
        || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return NotReadable(errorText);

    ChunkHeader chunk{};
    bool haveFormat = false;
    for (;;) {
        if (!ReadChunkHeader(file, chunk))
            return NotReadable(errorText);
        if (Is(chunk, "data"))
            break;
        // Only the first format chunk is parsed; a further one is skipped like any other chunk.
        if (Is(chunk, "fmt ") && !haveFormat) {
            if (chunk.size < 16)
                return NotReadable(errorText);
            std::uint8_t bytes[kFormatBytesRead] = {};
            const std::size_t length = std::min<std::size_t>(chunk.size, kFormatBytesRead);
            if (file.Read(bytes, length) != length || !ParseFormat(bytes, length, format)
                || !SkipBody(file, chunk.size, length))
                return NotReadable(errorText);
            haveFormat = true;
            continue;
        }
        if (!SkipBody(file, chunk.size))
            return NotReadable(errorText);
    }
    // A data chunk met before any format chunk ends the walk and is refused here. The size limit
    // keeps the length apart from the -1 that means failure.
    if (!haveFormat || chunk.size > static_cast<std::uint32_t>(std::numeric_limits<int>::max()))
        return NotReadable(errorText);
    return static_cast<int>(chunk.size);
}

bool ReadWaveSource(WaveSource& source, ByteSource& file, bool stereo, std::wstring& errorText)
{
    WaveFormat format;
    const int dataLength = ReadWaveHeader(file, format, errorText);
    if (dataLength < 0)
        return false;
    // Must come before the division below: a header with 0 channels, block align 0 and 0 bytes per
    // second passes ParseFormat's comparisons.
    if (format.channels != 1 && format.channels != 2) {
        errorText = LoadHostString(kIdsUnsupportedFileFormat);
        return false;
    }
    const unsigned sampleBytes = format.blockAlign / format.channels;

    // Only what the file holds is read; a shorter file is taken when it
    // ends on a whole frame.
    const std::size_t wanted = static_cast<std::size_t>(dataLength);
    // Bounds the allocation by the file: a header claiming 1000000 bytes with 5000 left makes a
    // buffer of 5000.
    const std::size_t available = std::min<std::uint64_t>(wanted, file.Remaining());
    std::vector<std::uint8_t> bytes;
    std::vector<float> samples;
    try {
        bytes.resize(available);
        const std::size_t got = file.Read(bytes.data(), available);
        // Tested before the length, so that a failed read is not reported as a malformed WAV.
        if (file.ErrorNumber() != 0) {
            errorText = platform::FileErrorText(file.ErrorNumber(), "");
            return false;
        }
        // With block align 4 and 1000 bytes wanted, 600 bytes give 150 frames, while 602 or 0 are
        // refused. A complete data chunk of 1002 bytes is taken as 250 frames and its last 2 bytes
        // are left out.
        if (got < wanted && (got == 0 || got % format.blockAlign != 0)) {
            NotReadable(errorText);
            return false;
        }
        const std::size_t frames = got / format.blockAlign;
        samples.resize(frames * format.channels);
        if (format.formatTag == kTagFloat && !samples.empty())
            std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
        else if (format.formatTag != kTagFloat)
            ConvertPcm(bytes.data(), samples.size(), sampleBytes, samples.data());
        bytes = {};
        source.samplingRate = static_cast<int>(format.sampleRate);
        if (NormalizeWaveSource(source, samples.data(), static_cast<int>(frames), format.channels,
                                stereo))
            return true;
    } catch (const std::bad_alloc&) {
    }
    errorText = LoadHostString(kIdsOutOfMemory);
    return false;
}

bool LoadWaveSource(WaveSource& source, const std::string& path, bool stereo,
                    std::wstring& errorText)
{
    int error = 0;
    const std::unique_ptr<FileByteSource> file = FileByteSource::Open(path, error);
    if (!file) {
        errorText = platform::FileErrorText(error, path);
        return false;
    }
    if (ReadWaveSource(source, *file, stereo, errorText))
        return true;
    // A file error recorded at any point, the header walk included, outranks the text set so far,
    // and here the path is known.
    if (file->ErrorNumber() != 0)
        errorText = platform::FileErrorText(file->ErrorNumber(), path);
    return false;
}
