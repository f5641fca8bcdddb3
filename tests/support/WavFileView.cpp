/*
 * Holds a whole WAV file in memory and decodes little-endian fields at given offsets; the sample
 * getters copy what lies behind the header.
 */
#include "WavFileView.h"

#include "FileContents.h"

#include <cstring>

WavFileView::WavFileView(const std::filesystem::path& path)
{
    const std::string contents = FileContents(path);
    bytes.assign(contents.begin(), contents.end());
}

std::uint32_t WavFileView::U32(std::size_t at) const
{
    return static_cast<std::uint32_t>(U16(at)) | static_cast<std::uint32_t>(U16(at + 2)) << 16;
}

std::uint16_t WavFileView::U16(std::size_t at) const
{
    // The low byte comes first, so 0x44 0xAC reads as 0xAC44 = 44100; at() throws
    // std::out_of_range past the end.
    return static_cast<std::uint16_t>(bytes.at(at) | bytes.at(at + 1) << 8);
}

namespace {

// The data that follows the 44-byte header, as samples of type `Sample`.
template <typename Sample>
std::vector<Sample> SamplesAfterHeader(const std::vector<std::uint8_t>& bytes)
{
    // The division drops a trailing partial sample: 49 bytes give two 16-bit samples.
    std::vector<Sample> samples((bytes.size() - 44) / sizeof(Sample));
    // An empty vector may give a null data(), which memcpy must not get.
    if (!samples.empty())
        std::memcpy(samples.data(), bytes.data() + 44, samples.size() * sizeof(Sample));
    return samples;
}

} // namespace

std::vector<std::int16_t> WavFileView::Int16Samples() const
{
    return SamplesAfterHeader<std::int16_t>(bytes);
}

std::vector<std::uint32_t> WavFileView::Float32SampleBits() const
{
    return SamplesAfterHeader<std::uint32_t>(bytes);
}

std::vector<float> WavFileView::Float32Samples() const
{
    return SamplesAfterHeader<float>(bytes);
}
