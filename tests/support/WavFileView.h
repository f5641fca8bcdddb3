#pragma once
// A recorded WAV file as bytes, with the fields the tests look at.

#include <cstdint>
#include <filesystem>
#include <vector>

struct WavFileView {
    explicit WavFileView(const std::filesystem::path& path);

    std::uint32_t U32(std::size_t at) const;
    std::uint16_t U16(std::size_t at) const;
    std::vector<std::int16_t> Int16Samples() const;       // from byte 44 on
    std::vector<std::uint32_t> Float32SampleBits() const; // from byte 44 on
    std::vector<float> Float32Samples() const;            // from byte 44 on

    std::vector<std::uint8_t> bytes;
};
