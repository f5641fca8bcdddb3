/*
 * Drives TapTempo with tap times in milliseconds and checks the tempo returned after each tap,
 * then checks how a tempo becomes field text and how typed text becomes a tempo. TapTempo carries
 * state from one tap to the next. A row therefore starts from a new object, and its taps must be
 * given in order.
 */
#include "host/ui/logic/TapTempo.h"
#include "host/playrun/TempoField.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct TapCase {
    const char* what;
    std::uint32_t start;
    std::uint32_t taps[3]; // times of the taps
    int count;
    double shown[3];
};

TEST(TapTempo, ShowsTheMeanOfTheLastTwoTapsClampedTo30To300)
{
    // Each interval is clamped before averaging: 4000 ms is 15, taken as 30, and with the 120
    // before it gives (30 + 120) / 2 = 75. Across the wrap, 256 + 244 = 500 ms, or 120, is
    // averaged with the starting 100.
    const TapCase cases[] = {
        // The first tap long after start-up is slower than 30: (30 + 100) / 2.
        {"tap after tap, 500 ms apart", 1000, {61000, 61500, 62000}, 3, {65.0, 75.0, 120.0}},
        {"100 ms apart: 600 clamped to 300", 0, {100, 200}, 2, {200.0, 300.0}},
        {"4 s apart: 15 clamped to 30", 0, {500, 4500}, 2, {110.0, 75.0}},
        {"no time between taps gives 300", 50, {50}, 1, {200.0}},
        {"an interval across the clock's wrap", 0xFFFFFF00u, {0x000000F4u}, 1, {110.0}},
    };
    for (const TapCase& c : cases) {
        SCOPED_TRACE(c.what);
        TapTempo tap(c.start);
        for (int i = 0; i < c.count; ++i)
            EXPECT_DOUBLE_EQ(tap.Tap(c.taps[i]), c.shown[i]) << "tap " << i;
    }
}

TEST(TapTempo, FieldShowsOneDecimal)
{
    EXPECT_EQ(FormatTempo(TapTempo::kStartTempo), L"100.0");
    EXPECT_EQ(FormatTempo(65.0), L"65.0");
    EXPECT_EQ(FormatTempo(112.46), L"112.5");
}

struct TempoCase {
    const wchar_t* text;
    bool accepted;
    float tempo;
};

// 0300.0 would be 300 but has six characters; 99x counts as the number it begins with.
TEST(TempoField, AcceptsDecimalTemposFrom30To300InFiveCharacters)
{
    const TempoCase cases[] = {
        {L"300", true, 300.0f},   {L"30", true, 30.0f},     {L"99x", true, 99.0f},
        {L"100.0", true, 100.0f}, {L"  120", true, 120.0f}, {L"1e2", true, 100.0f},
        {L"120e", true, 120.0f},  {L"300.1", false, 0.0f},  {L"29.9", false, 0.0f},
        {L"0300.0", false, 0.0f}, {L"", false, 0.0f},       {L"abc", false, 0.0f},
        {L"-120", false, 0.0f},   {L"nan", false, 0.0f},    {L"inf", false, 0.0f},
        {L"0x64", false, 0.0f},   {L"１２０", false, 0.0f}, {L"9e99", false, 0.0f},
    };
    // Bound by reference because the trace takes the case index from the element's address.
    for (const TempoCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "text of " << std::wstring(c.text).size()
                                        << " characters, case " << (&c - cases));
        const auto tempo = ParseTempoField(c.text);
        ASSERT_EQ(tempo.has_value(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(*tempo, c.tempo);
        }
    }
}

} // namespace
