/*
 * Builds WAV files as byte vectors in layers: little-endian fields form chunk bodies, Chunk puts
 * an id and a size before a body, and Riff wraps the joined chunks. The accepted list varies the
 * chunks around valid audio. The malformed list starts from the same valid pieces and changes
 * single bytes, lengths, fields or the chunk order. The helpers return fresh vectors, so changing
 * one fixture leaves the others as they were.
 */
#include "WavFixtures.h"

#include <cmath>
#include <cstring>
#include <fstream>

namespace {

// Stores the low 16 bits, low byte first; higher bits of v are dropped, which lets Put32 and the
// callers pass wider values.
void Put16(Bytes& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(Bytes& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Copies up to the first zero byte and leaves out the terminator.
Bytes Text(const char* text)
{
    return Bytes(text, text + std::strlen(text));
}

} // namespace

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes Chunk(const char (&id)[5], const Bytes& body, bool padded)
{
    // The array reference takes ids of exactly four characters; id + 4 leaves the terminator out.
    Bytes out(id, id + 4);
    // The size counts the body without its pad: "abc" stores 3, yet the padded chunk takes 4 + 4 +
    // 3 + 1 = 12 bytes.
    Put32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    if (padded && body.size() % 2 != 0)
        out.push_back(0);
    return out;
}

Bytes Riff(const Bytes& chunks)
{
    Bytes out = Text("RIFF");
    // The 4 counts the "WAVE" tag, which belongs to the RIFF body. For SmallValidWav the chunks
    // take 24 + 20 bytes, so the field says 48 and the file has 56.
    Put32(out, static_cast<std::uint32_t>(chunks.size() + 4));
    const Bytes wave = Text("WAVE");
    out.insert(out.end(), wave.begin(), wave.end());
    out.insert(out.end(), chunks.begin(), chunks.end());
    return out;
}

Bytes FormatBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits)
{
    Bytes out;
    // Bytes per frame, from whole bytes per sample: 16 bits and 2 channels give 4, and at 44100 Hz
    // 176400 bytes per second. For 12 bits the division gives 1 byte per sample.
    const std::uint32_t align = bits / 8u * channels;
    Put16(out, tag);
    Put16(out, channels);
    Put32(out, rate);
    Put32(out, align * rate);
    Put16(out, align);
    Put16(out, bits);
    return out;
}

Bytes ExtensibleFormatBody(std::uint16_t subFormat, std::uint16_t channels, std::uint32_t rate,
                           std::uint16_t bits)
{
    Bytes out = FormatBody(0xFFFE, channels, rate, bits);
    // The size of the extension after this field: 2 bytes of valid bits, 4 of mask and 16 of
    // sub-format.
    Put16(out, 22);
    Put16(out, bits);                      // valid bits
    // Front centre for mono, front left and right for any other channel count.
    Put32(out, channels == 1 ? 0x4 : 0x3); // speaker mask
    // The tag takes the first two bytes of the 16-byte sub-format, at offset 24 of the body; the
    // tail fills the other 14.
    Put16(out, subFormat);
    const std::uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                   0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    out.insert(out.end(), tail, tail + 14);
    return out;
}

Bytes SampleBytes(const std::vector<double>& samples, std::uint16_t tag, std::uint16_t bits)
{
    Bytes out;
    for (double x : samples) {
        // Floats are written as 32 bits whatever `bits` says; memcpy takes the bit pattern without
        // breaking the aliasing rules.
        if (tag == 3) {
            const float f = static_cast<float>(x);
            std::uint32_t word;
            std::memcpy(&word, &f, 4);
            Put32(out, word);
            continue;
        }
        // Integer samples are given in units of the stored format, not in -1..1, and fractions are
        // cut off toward zero.
        auto value = static_cast<std::int64_t>(x);
        // Moves the signed range to the unsigned one of 8-bit WAV: -128 becomes 0, 0 becomes 128
        // and 127 becomes 255.
        if (bits == 8)
            value += 128;
        // Low byte first, from the two's complement form: -2000 in 16 bits is 0xF830 and is stored
        // as 0x30, 0xF8.
        for (int b = 0; b < bits / 8; ++b)
            out.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * b)));
    }
    return out;
}

Bytes PlainWav(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
               const std::vector<double>& samples)
{
    return Riff(Join({Chunk("fmt ", FormatBody(tag, channels, rate, bits)),
                      Chunk("data", SampleBytes(samples, tag, bits))}));
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes)
{
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the caller opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

Bytes SmallValidWav()
{
    return PlainWav(1, 2, 44100, 16, {1000, -2000, 300, 0, -32768, 32767});
}

std::vector<WavFixture> AcceptedWavFixtures()
{
    const Bytes fmt = Chunk("fmt ", FormatBody(1, 2, 44100, 16));
    const Bytes data = Chunk("data", SampleBytes({1000, -2000, 300, 0, -32768, 32767}, 1, 16));
    Bytes fmt18 = FormatBody(1, 2, 44100, 16);
    // The two zero bytes are an extension size of 0, the usual difference between an 18-byte and a
    // 16-byte format chunk.
    fmt18.insert(fmt18.end(), {0, 0});
    // Several bodies before the data have an odd size, such as "abc", "INFOx" and the 7 and 19
    // byte ones, so the data is found only if their pad byte is skipped. The fact chunk holds the
    // frame count 3.
    return {
        {"plain", SmallValidWav(), 0},
        {"list chunk between", Riff(Join({fmt, Chunk("list", Text("abc")), data})), 0},
        {"LIST and fact chunks",
         Riff(Join({fmt, Chunk("LIST", Text("INFOx")), Chunk("fact", {3, 0, 0, 0}), data})), 0},
        {"JUNK and bext before the format",
         Riff(Join({Chunk("JUNK", Bytes(28)), Chunk("bext", Bytes(7)), fmt, data})), 0},
        {"chunks after the data", Riff(Join({fmt, data, Chunk("id3 ", Bytes(9))})), 0},
        {"format chunk of 18 bytes", Riff(Join({Chunk("fmt ", fmt18), data})), 0},
        {"odd format chunk with its pad",
         Riff(Join({Chunk("fmt ", Join({FormatBody(1, 2, 44100, 16), {0, 0, 0}})), data})), 0},
        {"extensible 24-bit",
         Riff(Join({Chunk("fmt ", ExtensibleFormatBody(1, 2, 44100, 24)),
                    Chunk("data", SampleBytes({1, -1, 8388607, -8388608}, 1, 24))})),
         0},
        {"extensible float",
         Riff(Join({Chunk("fmt ", ExtensibleFormatBody(3, 1, 48000, 32)),
                    Chunk("data", SampleBytes({0.5, -0.25}, 3, 32))})),
         0},
        {"8-bit unsigned", PlainWav(1, 1, 8000, 8, {-128, 0, 127}), 0},
        {"empty data", Riff(Join({fmt, Chunk("data", {})})), 0},
    };
}

std::vector<WavFixture> MalformedWavFixtures()
{
    const Bytes fmt = Chunk("fmt ", FormatBody(1, 2, 44100, 16));
    // Eight bytes, two stereo frames; the offsets counted from the file's end below rely on this
    // chunk being last.
    const Bytes frames = SampleBytes({1000, -2000, 300, 0}, 1, 16);
    const Bytes data = Chunk("data", frames);
    auto withFormat = [&](const Bytes& body) { return Riff(Join({Chunk("fmt ", body), data})); };
    // Takes the body by value, so `format` stays valid for the next entry.
    auto changed = [](Bytes body, std::size_t at, std::uint8_t value) {
        body[at] = value;
        return body;
    };
    const Bytes format = FormatBody(1, 2, 44100, 16);
    Bytes dataPastEnd = Riff(Join({fmt, Chunk("data", frames)}));
    // Twelve bytes before the end lies the low byte of the data size, which goes from 8 to 64
    // while the 8 bytes of audio stay.
    dataPastEnd[dataPastEnd.size() - frames.size() - 4] = 0x40; // claims 64 bytes
    Bytes halfFrame = dataPastEnd;
    // Leaves 6 of the claimed 64 bytes: one whole frame and half of another.
    halfFrame.resize(halfFrame.size() - 2);
    Bytes noFrameAtAll = dataPastEnd;
    // Cuts all the audio, so the file ends right after the data chunk's header.
    noFrameAtAll.resize(noFrameAtAll.size() - frames.size());
    Bytes hugeData = Riff(Join({fmt, Chunk("data", frames)}));
    // The top byte of the size field, giving 0x80000008.
    hugeData[hugeData.size() - frames.size() - 1] = 0x80; // 2 GiB and more
    Bytes hugeFormat = Riff(Join({Chunk("fmt ", format), data}));
    // Bytes 16 to 19 are the format chunk's size, after the 12-byte RIFF header and the 4-byte id;
    // it becomes 0xFFFFFFF0, which overflows 32 bits once 16 or more is added.
    hugeFormat[16] = 0xF0;
    hugeFormat[17] = hugeFormat[18] = hugeFormat[19] = 0xFF;
    Bytes chunkPastEnd = Riff(Join({fmt, Chunk("list", Bytes(4))}));
    // The second byte of the size field, so the size goes from 4 to 0x1004.
    chunkPastEnd[chunkPastEnd.size() - 7] = 0x10; // claims 4 KiB
    Bytes zeroBytes = Riff(Join({fmt, Chunk("data", frames)}));
    // Byte 36 is where the format chunk ends: 12 + 8 + 16. The zeros read as an id of four zero
    // bytes with size 0.
    zeroBytes.insert(zeroBytes.begin() + 36, 8, 0); // a chunk header of zero bytes
    // The offsets given to `changed` count from the start of the format body: 0 is the tag, 8 the
    // low byte of the bytes per second (0x10 for 176400) and 12 the block align, 4 when valid.
    // Offset 30 of the extensible body lies in the sub-format's tail, so its tag still says PCM.
    // The last entry expects 0, since its cut data still ends on a whole frame.
    return {
        {"empty file", {}, 2201},
        {"not RIFF", Join({Text("RIFX"), Bytes(4), Text("WAVE"), fmt, data}), 2201},
        {"not WAVE", Join({Text("RIFF"), Bytes(4), Text("AVI "), fmt, data}), 2201},
        {"header cut short", Text("RIFF\x10\0\0\0WA"), 2201},
        {"no format chunk", Riff(data), 2201},
        {"data before the format", Riff(Join({data, fmt})), 2201},
        {"format chunk too short", withFormat(Bytes(format.begin(), format.begin() + 14)), 2201},
        {"format chunk past the end", hugeFormat, 2201},
        {"ADPCM", withFormat(changed(format, 0, 2)), 2201},
        {"float of 16 bits", withFormat(FormatBody(3, 2, 44100, 16)), 2201},
        {"64-bit integers", withFormat(FormatBody(1, 2, 44100, 64)), 2201},
        {"12-bit integers", withFormat(FormatBody(1, 2, 44100, 12)), 2201},
        {"block align too large", withFormat(changed(format, 12, 8)), 2201},
        {"bytes per second wrong", withFormat(changed(format, 8, 0)), 2201},
        {"sampling rate 0", withFormat(FormatBody(1, 2, 0, 16)), 2201},
        {"extensible of unknown sub-format",
         withFormat(changed(ExtensibleFormatBody(1, 2, 44100, 16), 30, 1)), 2201},
        {"chunk past the end", chunkPastEnd, 2201},
        {"unprintable chunk id", zeroBytes, 2201},
        {"no data chunk", Riff(fmt), 2201},
        {"data shorter than a frame", halfFrame, 2201},
        {"data missing", noFrameAtAll, 2201},
        {"data above 2 GiB", hugeData, 2201},
        {"zero channels", withFormat(FormatBody(1, 0, 44100, 16)), 2203},
        {"three channels", PlainWav(1, 3, 44100, 16, {1, 2, 3}), 2203},
        {"data past the end, whole frames", dataPastEnd, 0},
    };
}
