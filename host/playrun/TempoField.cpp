/*
 * Converts between the tempo field's text and a number. ParseTempoField checks the length, skips
 * white space, lets DecimalPrefix measure the usable number, hands just those characters to strtod
 * and then checks the range. FormatTempo goes the other way with one decimal; its longest result
 * within the range, such as "300.0", just fits the five characters the parser accepts.
 */
#include "TempoField.h"

#include <cstdio>
#include <cstdlib>
#include <cwctype>

namespace {

constexpr std::size_t kMaxCharacters = 5;

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// Length of the longest decimal number at `from`: sign, digits with an
// optional point, and an exponent only when digits follow it.
std::size_t DecimalPrefix(const std::wstring& s, std::size_t from)
{
    std::size_t i = from;
    if (i < s.size() && (s[i] == L'+' || s[i] == L'-'))
        ++i;
    std::size_t digits = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i)
        ++digits;
    if (i < s.size() && s[i] == L'.') {
        ++i;
        for (; i < s.size() && IsDigit(s[i]); ++i)
            ++digits;
    }
    if (digits == 0)
        return 0;
    std::size_t end = i;
    // The exponent counts only once a digit of it is seen: "1e2" gives 3, but "1e+" gives 1,
    // because end still marks the place before the 'e'.
    if (i < s.size() && (s[i] == L'e' || s[i] == L'E')) {
        ++i;
        if (i < s.size() && (s[i] == L'+' || s[i] == L'-'))
            ++i;
        if (i < s.size() && IsDigit(s[i])) {
            while (i < s.size() && IsDigit(s[i]))
                ++i;
            end = i;
        }
    }
    return end - from;
}

} // namespace

std::optional<float> ParseTempoField(const std::wstring& text)
{
    // Leading white space counts too: " 99.5" has five characters and passes, " 120.5" has six and
    // is refused.
    if (text.size() > kMaxCharacters)
        return std::nullopt;
    std::size_t start = 0;
    while (start < text.size() && std::iswspace(static_cast<wint_t>(text[start])))
        ++start;
    double value = 0.0;
    if (const std::size_t n = DecimalPrefix(text, start); n > 0) {
        // Only ASCII digits, signs, '.' and 'e' are in the prefix.
        const std::string ascii(text.begin() + static_cast<std::ptrdiff_t>(start),
                                text.begin() + static_cast<std::ptrdiff_t>(start + n));
        value = std::strtod(ascii.c_str(), nullptr);
    }
    const float tempo = static_cast<float>(value);
    if (!(tempo >= kTempoLowest && tempo <= kTempoHighest))
        return std::nullopt;
    return tempo;
}

std::wstring FormatTempo(double tempo)
{
    wchar_t text[32];
    // swprintf takes the room in wide characters, here 32, not in bytes.
    std::swprintf(text, sizeof text / sizeof text[0], L"%.1f", tempo);
    return text;
}
