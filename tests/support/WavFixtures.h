#pragma once
// WAV files built byte by byte for the reader's tests and as the seeds of
// its fuzz target: every accepted layout and every malformed one the reader
// must refuse.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// Pieces of a RIFF file; a chunk of odd size gets its pad byte.
Bytes Chunk(const char (&id)[5], const Bytes& body, bool padded = true);
Bytes Riff(const Bytes& chunks);
Bytes FormatBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits);
// The extensible format chunk's 40 bytes around a PCM (1) or float (3)
// sub-format.
Bytes ExtensibleFormatBody(std::uint16_t subFormat, std::uint16_t channels, std::uint32_t rate,
                           std::uint16_t bits);
// Interleaved samples stored as the format holds them: integers of `bits`
// (8 bits unsigned) or 32-bit floats.
Bytes SampleBytes(const std::vector<double>& samples, std::uint16_t tag, std::uint16_t bits);
Bytes Join(std::initializer_list<Bytes> parts);
// A file of a plain format chunk and the data chunk of `samples`.
Bytes PlainWav(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
               const std::vector<double>& samples);
void WriteFile(const std::filesystem::path& path, const Bytes& bytes);

struct WavFixture {
    std::string name;
    Bytes file;
    int messageId; // 0 when the file loads
};

// A plain 16-bit stereo file at 44100 Hz with three frames.
Bytes SmallValidWav();
// Files the reader must refuse, each with its message.
std::vector<WavFixture> MalformedWavFixtures();
// Files in every accepted layout, each loading.
std::vector<WavFixture> AcceptedWavFixtures();
