#include "AsioSampleConversion.h"

#include "platform/asio/AsioDriver.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

using namespace platform::asio;

enum class Kind { kInteger, kFloat32, kFloat64 };

// How one sample type is laid out: an integer type stores x · scale in
// `bytes` bytes; the 24-bit type stores the top three bytes of x · 2^31.
struct Layout {
    Kind kind;
    int bytes;
    int scaleBits; // x · 2^scaleBits becomes the stored integer
    int valueBits; // significant bits of the stored integer
    bool bigEndian;
};

bool LayoutOf(int type, Layout* layout)
{
    switch (type) {
    case kInt16LSB:
    case kInt16MSB:
        *layout = {Kind::kInteger, 2, 15, 16, type == kInt16MSB};
        return true;
    case kInt24LSB:
    case kInt24MSB:
        *layout = {Kind::kInteger, 3, 31, 32, type == kInt24MSB};
        return true;
    case kInt32LSB:
    case kInt32MSB:
        *layout = {Kind::kInteger, 4, 31, 32, type == kInt32MSB};
        return true;
    case kFloat32LSB:
    case kFloat32MSB:
        *layout = {Kind::kFloat32, 4, 0, 0, type == kFloat32MSB};
        return true;
    case kFloat64LSB:
    case kFloat64MSB:
        *layout = {Kind::kFloat64, 8, 0, 0, type == kFloat64MSB};
        return true;
    case kInt32LSB16:
    case kInt32MSB16:
        *layout = {Kind::kInteger, 4, 15, 16, type == kInt32MSB16};
        return true;
    case kInt32LSB18:
    case kInt32MSB18:
        *layout = {Kind::kInteger, 4, 17, 18, type == kInt32MSB18};
        return true;
    case kInt32LSB20:
    case kInt32MSB20:
        *layout = {Kind::kInteger, 4, 19, 20, type == kInt32MSB20};
        return true;
    case kInt32LSB24:
    case kInt32MSB24:
        *layout = {Kind::kInteger, 4, 23, 24, type == kInt32MSB24};
        return true;
    default:
        return false;
    }
}

// x · 2^scaleBits truncated toward zero into the signed range of valueBits.
std::int32_t ToInteger(float x, int scaleBits, int valueBits) noexcept
{
    if (std::isnan(x))
        return 0;
    const double v = std::trunc(std::ldexp(static_cast<double>(x), scaleBits));
    const double top = std::ldexp(1.0, valueBits - 1);
    if (v >= top)
        return static_cast<std::int32_t>(top - 1.0);
    if (v < -top)
        return static_cast<std::int32_t>(-top);
    return static_cast<std::int32_t>(v);
}

void Reverse(unsigned char* sample, int bytes) noexcept
{
    for (int i = 0, j = bytes - 1; i < j; ++i, --j)
        std::swap(sample[i], sample[j]);
}

// The 24-bit big-endian type swaps its first and third byte, which is the
// same as reversing its three bytes.
void ReverseAll(unsigned char* bytes, int sampleBytes, int frames) noexcept
{
    for (int i = 0; i < frames; ++i)
        Reverse(bytes + static_cast<std::ptrdiff_t>(i) * sampleBytes, sampleBytes);
}

float Finite(float v) noexcept
{
    return std::isfinite(v) ? v : 0.0f;
}

} // namespace

bool ConvertToDriver(int sampleType, const float* plane, void* buffer, int frames) noexcept
{
    Layout layout{};
    if (!LayoutOf(sampleType, &layout))
        return false;
    auto* out = static_cast<unsigned char*>(buffer);
    for (int i = 0; i < frames; ++i) {
        unsigned char* sample = out + static_cast<std::ptrdiff_t>(i) * layout.bytes;
        const float x = std::isnan(plane[i]) ? 0.0f : plane[i];
        if (layout.kind == Kind::kFloat32) {
            std::memcpy(sample, &x, 4);
        } else if (layout.kind == Kind::kFloat64) {
            const double d = x;
            std::memcpy(sample, &d, 8);
        } else {
            const auto v = static_cast<std::uint32_t>(
                ToInteger(x, layout.scaleBits, layout.valueBits));
            // The 24-bit type keeps bytes 1 to 3 of its 32-bit value.
            const int skip = layout.bytes == 3 ? 1 : 0;
            for (int b = 0; b < layout.bytes; ++b)
                sample[b] = static_cast<unsigned char>(v >> (8 * (b + skip)));
        }
    }
    if (layout.bigEndian)
        ReverseAll(out, layout.bytes, frames);
    return true;
}

bool ConvertFromDriver(int sampleType, void* buffer, float* plane, int frames) noexcept
{
    Layout layout{};
    if (!LayoutOf(sampleType, &layout))
        return false;
    auto* in = static_cast<unsigned char*>(buffer);
    if (layout.bigEndian)
        ReverseAll(in, layout.bytes, frames);
    const float scale = std::ldexp(1.0f, -layout.scaleBits);
    for (int i = 0; i < frames; ++i) {
        const unsigned char* sample = in + static_cast<std::ptrdiff_t>(i) * layout.bytes;
        if (layout.kind == Kind::kFloat32) {
            float v = 0.0f;
            std::memcpy(&v, sample, 4);
            plane[i] = Finite(v);
        } else if (layout.kind == Kind::kFloat64) {
            double v = 0.0;
            std::memcpy(&v, sample, 8);
            // A double beyond the float range has no float value.
            plane[i] = std::fabs(v) <= FLT_MAX ? static_cast<float>(v) : 0.0f;
        } else {
            // Little-endian bytes into the top of a 32-bit word, then shifted
            // down with the sign (the 24-bit type stays at the top).
            std::uint32_t word = 0;
            for (int b = 0; b < layout.bytes; ++b)
                word |= static_cast<std::uint32_t>(sample[b]) << (8 * (b + 4 - layout.bytes));
            std::int32_t v = static_cast<std::int32_t>(word);
            if (layout.bytes != 3)
                v >>= 8 * (4 - layout.bytes);
            plane[i] = static_cast<float>(v) * scale;
        }
    }
    return true;
}
