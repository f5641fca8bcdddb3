/*
 * Converts class ids between the braced text form and their binary fields. ParseClassId checks the
 * length and punctuation first, then reads fixed positions through ReadHex and HexDigit;
 * FormatClassId prints the same layout, so its output, once widened, parses back to the same id.
 */
#include "ClassId.h"

#include <cstdio>

namespace platform::asio {
namespace {

int HexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

// Reads `digits` hex digits at text[at].
bool ReadHex(const std::wstring& text, std::size_t at, int digits, std::uint32_t* value)
{
    // There is no bounds check here: ParseClassId has already fixed the length at 38. Eight digits
    // fill the 32 bits exactly; "1F" gives 1, then 1 * 16 + 15 = 31.
    std::uint32_t v = 0;
    for (int i = 0; i < digits; ++i) {
        const int d = HexDigit(text[at + static_cast<std::size_t>(i)]);
        if (d < 0)
            return false;
        v = v << 4 | static_cast<std::uint32_t>(d);
    }
    *value = v;
    return true;
}

} // namespace

bool ParseClassId(const std::wstring& text, ClassId* id)
{
    *id = ClassId{};
    // {8-4-4-4-12}
    if (text.size() != 38 || text[0] != L'{' || text[37] != L'}' || text[9] != L'-'
        || text[14] != L'-' || text[19] != L'-' || text[24] != L'-')
        return false;
    // Filled separately so that a bad digit late in the text leaves *id all zero.
    ClassId parsed;
    std::uint32_t v = 0;
    if (!ReadHex(text, 1, 8, &v))
        return false;
    parsed.data1 = v;
    if (!ReadHex(text, 10, 4, &v))
        return false;
    parsed.data2 = static_cast<std::uint16_t>(v);
    if (!ReadHex(text, 15, 4, &v))
        return false;
    parsed.data3 = static_cast<std::uint16_t>(v);
    // Text positions of the byte pairs; the step from 22 to 25 passes over the hyphen at 24.
    static constexpr std::size_t kByteAt[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!ReadHex(text, kByteAt[i], 2, &v))
            return false;
        parsed.data4[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v);
    }
    *id = parsed;
    return true;
}

std::string FormatClassId(const ClassId& id)
{
    // Room for 38 characters and the closing zero.
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(id.data1), static_cast<unsigned>(id.data2),
                  static_cast<unsigned>(id.data3), id.data4[0], id.data4[1], id.data4[2],
                  id.data4[3], id.data4[4], id.data4[5], id.data4[6], id.data4[7]);
    return text;
}

} // namespace platform::asio
