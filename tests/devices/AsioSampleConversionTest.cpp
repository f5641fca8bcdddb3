// The driver buffer formats: every sample type the output converts, byte
// for byte, in both directions, with the values at the ends of the range,
// clipping and NaN.

#include "host/devices/AsioSampleConversion.h"
#include "platform/asio/AsioDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace platform::asio;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Reads two digits per byte in memory order, lowest address first: "0480" becomes 0x04, 0x80,
// which is the little-endian 16-bit value 0x8004. A single digit left over at the end is ignored.
std::vector<unsigned char> Bytes(const std::string& hex)
{
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// The inverse of Bytes. It writes lower-case digits, so the tables must use lower case too, or
// equal bytes would compare as different text.
std::string Hex(const std::vector<unsigned char>& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : bytes) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

// The length of the text also gives the size of a sample: "470380" stands for three bytes. Integer
// values are scaled by the type's own width and truncated towards zero. For -0.9999, 16 bits give
// -32764.7, so -32764 or 0x8004, and 18 bits in a 32-bit word give -131058.9, so -131058 or
// 0xfffe000e. The narrower types in a 32-bit word carry their sign up through the high bytes.
struct OutputRow {
    int type;
    float x;
    const char* bytes; // one sample as stored in the driver's buffer
};

// -0.9999f is -0.99989998340606689453125; x · 2^31 truncates to
// -2147268864 (0x80034700).
const OutputRow kOutputRows[] = {
    {kInt16LSB, 0.5f, "0040"},
    {kInt16LSB, -0.9999f, "0480"},
    {kInt24LSB, 0.5f, "000040"},
    {kInt24LSB, -0.9999f, "470380"},
    {kInt32LSB, 0.5f, "00000040"},
    {kInt32LSB, -0.9999f, "00470380"},
    {kFloat32LSB, 0.5f, "0000003f"},
    {kFloat32LSB, -0.9999f, "72f97fbf"},
    {kFloat64LSB, 0.5f, "000000000000e03f"},
    {kFloat64LSB, -0.9999f, "000000402effefbf"},
    {kInt32LSB16, 0.5f, "00400000"},
    {kInt32LSB16, -0.9999f, "0480ffff"},
    {kInt32LSB18, 0.5f, "00000100"},
    {kInt32LSB18, -0.9999f, "0e00feff"},
    {kInt32LSB20, 0.5f, "00000400"},
    {kInt32LSB20, -0.9999f, "3500f8ff"},
    {kInt32LSB24, 0.5f, "00004000"},
    {kInt32LSB24, -0.9999f, "470380ff"},
    // Big-endian: the little-endian bytes reversed (three bytes: first and
    // third swapped).
    {kInt16MSB, -0.9999f, "8004"},
    {kInt24MSB, -0.9999f, "800347"},
    {kInt32MSB, -0.9999f, "80034700"},
    {kFloat32MSB, -0.9999f, "bf7ff972"},
    {kFloat64MSB, -0.9999f, "bfefff2e40000000"},
    {kInt32MSB16, -0.9999f, "ffff8004"},
    {kInt32MSB18, -0.9999f, "fffe000e"},
    {kInt32MSB20, -0.9999f, "fff80035"},
    {kInt32MSB24, -0.9999f, "ff800347"},
    // NaN passes any clip; it reaches the driver as silence.
    {kInt16LSB, kNaN, "0000"},
    {kInt24MSB, kNaN, "000000"},
    {kFloat32LSB, kNaN, "00000000"},
    {kFloat64MSB, kNaN, "0000000000000000"},
    // Beyond the clip (which the render routine normally applies): the
    // type's nearest end, never a wrapped value.
    {kInt16LSB, 2.0f, "ff7f"},
    {kInt16LSB, -2.0f, "0080"},
    {kInt24LSB, 2.0f, "ffff7f"},
    {kInt32LSB, -2.0f, "00000080"},
    {kInt32LSB16, 2.0f, "ff7f0000"},
    {kInt32LSB24, -2.0f, "000080ff"},
    {kFloat32LSB, 2.0f, "00000040"},
};

TEST(AsioSampleConversion, OutputsEveryTypeByteForByte)
{
    for (const OutputRow& row : kOutputRows) {
        SCOPED_TRACE(testing::Message() << "type " << row.type << " x " << row.x);
        const std::vector<unsigned char> expected = Bytes(row.bytes);
        // Three samples, so that a wrong stride shows.
        const float plane[3] = {0.0f, row.x, 0.0f};
        // Filled with 0xAA so that a byte the conversion skipped does not pass for a zero. The
        // size of three samples comes from the expected text, not from the code under test.
        std::vector<unsigned char> buffer(expected.size() * 3, 0xAA);
        ASSERT_TRUE(ConvertToDriver(row.type, plane, buffer.data(), 3));
        // This is the middle sample, at offset size to 2 * size. For a three-byte type these are
        // bytes 3 to 5, so steps of four bytes would put the value in the wrong place.
        EXPECT_EQ(Hex({buffer.begin() + static_cast<long>(expected.size()),
                       buffer.begin() + static_cast<long>(2 * expected.size())}),
                  row.bytes);
        // A sample of 0.0 is all zero bytes in each of these formats, so the first sample must be
        // written and must not take in any part of its neighbour.
        EXPECT_EQ(Hex({buffer.begin(), buffer.begin() + static_cast<long>(expected.size())}),
                  std::string(expected.size() * 2, '0'));
    }
}

// The value is compared exactly, so it must be one that a float can hold.
struct InputRow {
    int type;
    const char* bytes;
    float value;
};

// The bits above a type's width in a 32-bit word are not cut off on input. For 20 bits, "00000c00"
// is 0x000c0000 = 786432, and divided by 524288 that is 1.5, beyond full scale. The 24-bit
// "010000" is the value 1, the smallest step: 256 / 2^31 = 1 / 2^23.
const InputRow kInputRows[] = {
    {kInt16LSB, "0080", -1.0f},
    {kInt16LSB, "ff7f", 32767.0f / 32768.0f},
    {kInt24LSB, "000080", -1.0f},
    {kInt24LSB, "010000", 256.0f / 2147483648.0f},
    {kInt32LSB, "00000040", 0.5f},
    {kFloat32LSB, "0000c03e", 0.375f},
    {kFloat64LSB, "000000000000d83f", 0.375f},
    {kInt32LSB16, "00c0ffff", -0.5f},
    {kInt32LSB18, "00000100", 0.5f},
    {kInt32LSB20, "00000c00", 1.5f},
    {kInt32LSB24, "000040ff", -1.5f},
    {kInt16MSB, "8000", -1.0f},
    {kInt24MSB, "800000", -1.0f},
    {kInt32MSB, "40000000", 0.5f},
    {kFloat32MSB, "3ec00000", 0.375f},
    {kFloat64MSB, "3fd8000000000000", 0.375f},
    {kInt32MSB16, "ffffc000", -0.5f},
    {kInt32MSB18, "00010000", 0.5f},
    {kInt32MSB20, "000c0000", 1.5f},
    {kInt32MSB24, "ff400000", -1.5f},
    // Non-finite samples from a driver would stay in the engine's feedback
    // paths for good: they become silence.
    {kFloat32LSB, "0000c07f", 0.0f},
    {kFloat32LSB, "0000807f", 0.0f},
    {kFloat64LSB, "000000000000f07f", 0.0f},
    // A double beyond the float range has no float value.
    {kFloat64LSB, "000000000000f047", 0.0f},
};

TEST(AsioSampleConversion, InputsEveryTypeToTheValueTheTableGives)
{
    for (const InputRow& row : kInputRows) {
        SCOPED_TRACE(testing::Message() << "type " << row.type << " bytes " << row.bytes);
        // Each row gets its own bytes, because converting a big-endian type changes the buffer it
        // reads.
        std::vector<unsigned char> buffer = Bytes(row.bytes);
        // 99 is not an expected value in the table, so a sample that was never written is noticed.
        // This matters most for the rows that expect 0.
        float plane[1] = {99.0f};
        ASSERT_TRUE(ConvertFromDriver(row.type, buffer.data(), plane, 1));
        EXPECT_EQ(plane[0], row.value);
    }
}

// The input buffer serves as work space: after the call it holds little-endian samples, so
// converting the same buffer a second time as big-endian would give wrong values.
TEST(AsioSampleConversion, BigEndianInputIsReversedInPlace)
{
    std::vector<unsigned char> buffer = Bytes("40000000"
                                              "c0000000");
    float plane[2];
    ASSERT_TRUE(ConvertFromDriver(kInt32MSB, buffer.data(), plane, 2));
    EXPECT_EQ(Hex(buffer), "00000040"
                           "000000c0");
    EXPECT_EQ(plane[0], 0.5f);
    // 0xc0000000 is -2^30 as a signed value, and divided by 2^31 that is -0.5. The second sample
    // also shows that the reversal works sample by sample and not across the whole buffer.
    EXPECT_EQ(plane[1], -0.5f);
}

TEST(AsioSampleConversion, UnknownTypesTouchNothing)
{
    // The numbers include gaps between the supported types as well as values far outside them, so
    // a plain range check in the converter would not pass.
    for (int type : {5, 6, 7, 12, 13, 14, 15, 21, 22, 23, 28, 100, -1}) {
        SCOPED_TRACE(type);
        const float plane[2] = {0.5f, -0.5f};
        unsigned char buffer[16];
        // Both destinations get values that a conversion would replace: 0xAA bytes for the
        // driver's buffer and 7.0 for the input plane. A refused type must return false and leave
        // them alone.
        std::fill(std::begin(buffer), std::end(buffer), 0xAA);
        EXPECT_FALSE(ConvertToDriver(type, plane, buffer, 2));
        float in[2] = {7.0f, 7.0f};
        EXPECT_FALSE(ConvertFromDriver(type, buffer, in, 2));
        EXPECT_EQ(buffer[0], 0xAA);
        EXPECT_EQ(in[0], 7.0f);
    }
}

// Every value that survives the clip comes back through each integer type
// within the type's step.
TEST(AsioSampleConversion, RoundTripsWithinOneStep)
{
    // The step is one unit of the type, for example 1 / 32768 for 16 bits. The 32-bit types are
    // held to the 24-bit step, because a float has 24 significant bits and cannot show a finer one
    // near full scale.
    const struct {
        int type;
        float step;
    } types[] = {{kInt16LSB, 1.0f / 32768},    {kInt24LSB, 1.0f / 8388608},
                 {kInt32LSB, 1.0f / 8388608},  {kInt16MSB, 1.0f / 32768},
                 {kInt32LSB20, 1.0f / 524288}, {kInt32MSB24, 1.0f / 8388608}};
    std::vector<float> plane;
    // Gives 541 values from -0.9999 to 0.9981. The stride of 37 spreads them over many bit
    // patterns instead of round fractions.
    for (int i = -9999; i <= 9999; i += 37)
        plane.push_back(static_cast<float>(i) / 10000.0f);
    const int n = static_cast<int>(plane.size());
    for (const auto& t : types) {
        SCOPED_TRACE(t.type);
        // Four bytes per sample is the widest type in this table; the 16- and 24-bit types fill
        // only the front of the buffer.
        std::vector<unsigned char> buffer(plane.size() * 4);
        std::vector<float> back(plane.size());
        ASSERT_TRUE(ConvertToDriver(t.type, plane.data(), buffer.data(), n));
        ASSERT_TRUE(ConvertFromDriver(t.type, buffer.data(), back.data(), n));
        // Truncation loses less than one whole step, so the comparison can be strict.
        for (std::size_t i = 0; i < plane.size(); ++i)
            EXPECT_LT(std::fabs(plane[i] - back[i]), t.step);
    }
}

} // namespace
