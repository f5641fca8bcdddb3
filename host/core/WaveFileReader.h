#pragma once
// Reading a WAV file as a sound source: integer PCM of 8 (unsigned), 16, 24
// or 32 bits, or 32-bit float, plain or in the extensible format chunk,
// mono or stereo, at any rate; chunks other than the format and the data
// are skipped wherever they stand (with the pad byte of an odd size). A file
// that is not such a WAV gets its message and nothing else happens: no
// length a header claims is trusted before it is checked against the file.
// Runs on the user-interface thread; the caller shows the error text.

#include "ByteSource.h"
#include "WaveSource.h"

#include <cstdint>
#include <string>

struct WaveFormat {
    std::uint16_t formatTag = 0; // 1 integer PCM, 3 float (the extensible format's sub-format)
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t bytesPerSecond = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t extraSize = 0;
};

// Walks the chunks up to the first sample. The data length in bytes (at
// most 2^31 - 1), or -1 with message 2201 in `errorText`.
int ReadWaveHeader(ByteSource& file, WaveFormat& format, std::wstring& errorText);

// Reads and normalises a whole source (planes as `stereo` asks). False with
// the message to show in `errorText`: the platform's file error, 2201 (not a
// readable WAV), 2203 (not one or two channels) or 3000 (out of memory).
bool ReadWaveSource(WaveSource& source, ByteSource& file, bool stereo, std::wstring& errorText);
bool LoadWaveSource(WaveSource& source, const std::string& path, bool stereo,
                    std::wstring& errorText);
