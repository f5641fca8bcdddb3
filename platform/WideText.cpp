/*
 * Converts text between wide strings of one code point per wchar_t and UTF-8, and trims UTF-8 to a
 * byte limit. ToUtf8 passes characters to Append, which encodes them; FromUtf8 walks the bytes
 * with Decode and resumes one byte further on after a malformed sequence. Bad input becomes
 * U+FFFD, so neither conversion reports a failure.
 */
#include "WideText.h"

namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

void Append(std::string& out, char32_t c)
{
    // A negative wchar_t arrives here as a huge unsigned number, so the range check replaces it
    // too.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = kReplacement;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        // Three-byte form: U+20AC gives E2, then 82, then AC.
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Decodes one character at `text[i]`; `length` gets the bytes it takes, 0
// when the sequence there is malformed (overlong, surrogate, cut short).
char32_t Decode(std::string_view text, std::size_t i, std::size_t& length)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    length = 0;
    if (lead < 0x80) {
        length = 1;
        return lead;
    }
    std::size_t count = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        count = 2;
        c = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        count = 3;
        c = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        count = 4;
        c = lead & 0x07;
        minimum = 0x10000;
    } else {
        return kReplacement;
    }
    // Checked before the loop so that text[i + k] stays inside the view when the text ends in
    // mid-sequence.
    if (i + count > text.size())
        return kReplacement;
    for (std::size_t k = 1; k < count; ++k) {
        const auto byte = static_cast<unsigned char>(text[i + k]);
        if (!IsContinuation(byte))
            return kReplacement;
        c = (c << 6) | (byte & 0x3F);
    }
    // The minimum rejects overlong forms: C0 80 decodes to 0, which is below 0x80.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return kReplacement;
    length = count;
    return c;
}

} // namespace

std::string ToUtf8(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text)
        Append(out, static_cast<char32_t>(c));
    return out;
}

std::wstring FromUtf8(std::string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 0;
        const char32_t c = Decode(text, i, length);
        out.push_back(static_cast<wchar_t>(c));
        // A zero length must still advance, or the loop would not end: C3 28 yields U+FFFD and
        // then '('.
        i += length == 0 ? 1 : length;
    }
    return out;
}

std::string_view CutUtf8(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    // text[end] is the first byte left out; it exists because the text is longer than the limit.
    // While it continues a character the cut moves back to that character's lead: C3 A9 C3 A9 cut
    // at 3 keeps 2 bytes.
    std::size_t end = maxBytes;
    while (end > 0 && IsContinuation(static_cast<unsigned char>(text[end])))
        --end;
    return text.substr(0, end);
}

} // namespace platform
