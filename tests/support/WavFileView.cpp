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
    return static_cast<std::uint16_t>(bytes.at(at) | bytes.at(at + 1) << 8);
}

std::vector<std::int16_t> WavFileView::Int16Samples() const
{
    std::vector<std::int16_t> samples((bytes.size() - 44) / 2);
    if (!samples.empty())
        std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
    return samples;
}

std::vector<std::uint32_t> WavFileView::Float32SampleBits() const
{
    std::vector<std::uint32_t> samples((bytes.size() - 44) / 4);
    if (!samples.empty())
        std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 4);
    return samples;
}
