// The pictures the effect table names, as the host will load them from the
// plug-in's folder: each decodes as a 640 × 480 baseline JPEG, and where the
// host draws an effect's legend, the picture is dark or light enough for
// the legend's colour to read (contrast ratio of at least 4.5 for 95 % of
// the pixels under the legend box).

#include "EffectRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// After <cstdio>: the library's header needs FILE and size_t.
#include <jpeglib.h>

namespace {

struct Image {
    int width = 0, height = 0, components = 0;
    bool progressive = true;
    std::vector<unsigned char> rgb;
};

Image Decode(const std::vector<unsigned char>& bytes)
{
    Image image;
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK) {
        jpeg_start_decompress(&cinfo);
        image.width = static_cast<int>(cinfo.output_width);
        image.height = static_cast<int>(cinfo.output_height);
        image.components = cinfo.output_components;
        image.progressive = cinfo.progressive_mode != 0;
        const std::size_t stride = static_cast<std::size_t>(image.width * image.components);
        image.rgb.resize(stride * static_cast<std::size_t>(image.height));
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = image.rgb.data() + cinfo.output_scanline * stride;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
    }
    jpeg_destroy_decompress(&cinfo);
    return image;
}

double Linear(double channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(double r, double g, double b)
{
    return 0.2126 * Linear(r) + 0.7152 * Linear(g) + 0.0722 * Linear(b);
}

double Contrast(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The host's legend box: 14-pixel cells (a full-width character fills one,
// ASCII half of one), at most ten lines, 10 % of margin, placed by the
// position bits.
struct Box {
    int x, y, w, h;
};

Box LegendBox(const EffectInfo& info)
{
    std::vector<std::wstring> lines;
    std::wstring line;
    for (const wchar_t* c = info.description;; ++c) {
        if (*c == L'|' || *c == L'\0') {
            if (!line.empty() && lines.size() < 10)
                lines.push_back(line);
            line.clear();
            if (*c == L'\0')
                break;
        } else {
            line += *c;
        }
    }
    double widest = 0.0;
    for (const std::wstring& l : lines) {
        double width = 0.0;
        for (const wchar_t c : l)
            width += c < 0x80 ? 7.0 : 14.0;
        widest = std::max(widest, width);
    }
    const int w = static_cast<int>(widest * 1.1), h = static_cast<int>(14.0 * lines.size() * 1.1);
    const int position = static_cast<int>(info.legendStyle >> 4 & 0xF);
    const int column = position == 1 || position == 4 || position == 7   ? 0
                       : position == 2 || position == 5 || position == 8 ? 1
                                                                         : 2;
    const int row = position >= 1 && position <= 3 ? 0 : position >= 4 && position <= 6 ? 1 : 2;
    const int x = column == 0 ? 10 : column == 1 ? (640 - w) / 2 : 640 - w - 10;
    const int y = row == 0 ? 10 : row == 1 ? (480 - h) / 2 : 480 - h - 10;
    return {std::max(x, 0), std::max(y, 0), w, h};
}

TEST(EffectPictures, EveryPictureDecodesAndCarriesItsLegend)
{
    PluginLibrary plugin;
    for (unsigned index = 0; index < 20; ++index) {
        EffectInfo info{};
        ASSERT_EQ(plugin.GetEffectInfo(index, &info), 0);
        std::string name;
        for (const wchar_t* c = info.picture; *c != L'\0'; ++c)
            name += static_cast<char>(*c);
        SCOPED_TRACE(name);
        std::ifstream file(platform::ProgramFolder() + "EFFECT/" + name, std::ios::binary);
        ASSERT_TRUE(file.good());
        const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), {}};
        // A baseline frame header (SOF0) and no progressive one (SOF2).
        const auto has = [&](unsigned char marker) {
            for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
                if (bytes[i] == 0xFF && bytes[i + 1] == marker)
                    return true;
            return false;
        };
        EXPECT_TRUE(has(0xC0));
        EXPECT_FALSE(has(0xC2));

        const Image image = Decode(bytes);
        ASSERT_EQ(image.width, 640);
        ASSERT_EQ(image.height, 480);
        ASSERT_EQ(image.components, 3);
        EXPECT_FALSE(image.progressive);

        const Box box = LegendBox(info);
        const double legend = Luminance(info.legendStyle >> 24 & 0xFF,
                                        info.legendStyle >> 16 & 0xFF,
                                        info.legendStyle >> 8 & 0xFF);
        std::vector<double> contrasts;
        for (int y = box.y; y < box.y + box.h && y < 480; ++y)
            for (int x = box.x; x < box.x + box.w && x < 640; ++x) {
                const unsigned char* p = &image.rgb[static_cast<std::size_t>((y * 640 + x) * 3)];
                contrasts.push_back(Contrast(legend, Luminance(p[0], p[1], p[2])));
            }
        ASSERT_FALSE(contrasts.empty());
        std::sort(contrasts.begin(), contrasts.end());
        EXPECT_GE(contrasts[contrasts.size() / 20], 4.5) << "effect " << index;
    }
}

} // namespace
