// The UTF-8 conversions that carry the engine's and the plug-ins' wide texts
// into the host's 8-bit texts and back.

#include "platform/WideText.h"

#include <gtest/gtest.h>

namespace {

TEST(WideText, RoundTripsJapaneseAndAstralCharacters)
{
    // The musical note lies beyond U+FFFF: one wchar_t where that is 32 bits wide, four bytes in
    // UTF-8.
    const std::wstring text = L"不明なエラーです ﾊﾞｰｼﾞｮﾝ \U0001F3B5 /voc";
    const std::string utf8 = platform::ToUtf8(text);
    EXPECT_EQ(utf8, "不明なエラーです ﾊﾞｰｼﾞｮﾝ \xF0\x9F\x8E\xB5 /voc");
    EXPECT_EQ(platform::FromUtf8(utf8), text);
}

TEST(WideText, MalformedInputBecomesReplacementCharacters)
{
    struct Case {
        const char* name;
        std::string utf8;
        std::wstring wide;
    };
    // Each byte that can't be decoded gives its own U+FFFD, so the overlong slash gives two and
    // not a slash, and the surrogate gives three.
    const Case cases[] = {
        {"lone continuation", "a\x80z", L"a\uFFFDz"},
        {"cut short", "a\xE3\x81", L"a\uFFFD\uFFFD"},
        {"overlong slash", "\xC0\xAF", L"\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::FromUtf8(c.utf8), c.wide);
    }
    // The bytes EF BF BD are U+FFFD. The value on the next line is above the highest code point
    // and needs a wchar_t of 32 bits to exist.
    EXPECT_EQ(platform::ToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(platform::ToUtf8(std::wstring(1, static_cast<wchar_t>(0x110000))), "\xEF\xBF\xBD");
}

TEST(WideText, ByteLimitsCutOnlyAtCharacterBoundaries)
{
    const std::string text = "ab演奏"; // 2 + 3 + 3 bytes
    EXPECT_EQ(platform::CutUtf8(text, 8), text);
    // The limit of 7 falls inside the last character, which starts at byte 5, so the cut goes back
    // there; in the same way 4 goes back to 2.
    EXPECT_EQ(platform::CutUtf8(text, 7), "ab演");
    EXPECT_EQ(platform::CutUtf8(text, 5), "ab演");
    EXPECT_EQ(platform::CutUtf8(text, 4), "ab");
    EXPECT_EQ(platform::CutUtf8(text, 0), "");
}

} // namespace
