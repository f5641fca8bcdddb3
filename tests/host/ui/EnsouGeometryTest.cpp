/*
 * Checks the arithmetic behind the performance window without opening one: where the picture goes,
 * how the pointer maps onto it, the line pattern, and the decoding, splitting and placing of the
 * legend. The results build on each other: PictureRect feeds LegendArea, whose rectangle
 * LayOutLegend places the box in, and one test runs that whole chain. The expected values are
 * whole pixels, so the direction of rounding is part of what is tested.
 */
#include "host/ui/logic/EnsouGeometry.h"

#include <gtest/gtest.h>

#include <cwchar>

namespace {

TEST(EnsouGeometry, PictureIsCentredAtItsSizeOrFillsASmallerWindow)
{
    struct Case {
        const char* what;
        IntRect client;
        int w, h;
        // The margin is halved and truncated: (1024 - 640) / 2 = 192 on the left, and (101 - 100)
        // / 2 = 0, which leaves the spare pixel on the right. The client's own offset is added: 10
        // + (100 - 50) / 2 = 35.
        IntRect picture;
    } const cases[] = {
        {"640 x 480 on a 1024 x 768 screen", {0, 0, 1024, 768}, 640, 480, {192, 144, 832, 624}},
        {"one spare pixel goes to the right", {0, 0, 101, 80}, 100, 80, {0, 0, 100, 80}},
        {"a smaller window shrinks the picture", {0, 0, 320, 240}, 640, 480, {0, 0, 320, 240}},
        {"no picture leaves no area", {0, 0, 1024, 768}, 0, 0, {512, 384, 512, 384}},
        {"offset client rectangle", {10, 20, 110, 70}, 50, 30, {35, 30, 85, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PictureRect(c.client, c.w, c.h), c.picture);
    }
}

TEST(EnsouGeometry, PointerMapsOverThePictureOnly)
{
    // The right and bottom edges still count: x = 832 gives (832 - 192) / 640 = 1.0, and 833 is
    // the first column refused.
    const IntRect picture{192, 144, 832, 624};
    struct Case {
        int px, py;
        bool sent;
        float x, y;
    } const cases[] = {
        {192, 144, true, 0.0f, 0.0f}, {832, 624, true, 1.0f, 1.0f}, {512, 384, true, 0.5f, 0.5f},
        {832, 144, true, 1.0f, 0.0f}, {191, 300, false, 0, 0},      {833, 300, false, 0, 0},
        {500, 143, false, 0, 0},      {500, 625, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.px << ", " << c.py << ")");
        const auto p = MapPointer(picture, c.px, c.py);
        // Stops the test on a mismatch, since p is dereferenced below.
        ASSERT_EQ(p.has_value(), c.sent);
        if (c.sent) {
            EXPECT_EQ(p->x, c.x);
            EXPECT_EQ(p->y, c.y);
        }
    }
    // The point lies on the edges of this zero-sized rectangle, so the edge test alone would let
    // it through to a division by zero.
    EXPECT_FALSE(MapPointer({512, 384, 512, 384}, 512, 384)) << "no picture sends nothing";
    EXPECT_TRUE(MapPointer({0, 0, 3, 3}, 1, 1).has_value())
        << "the starting rectangle maps until the first paint";
}

TEST(EnsouGeometry, LinePatternEvery20PixelsFadingFromAbout145)
{
    const IntRect r{0, 0, 1024, 768};
    const auto rows = LinePatternRows(r);
    // Rows run from 3 in steps of 20: 3 + 38 * 20 = 763 is the 39th, and 783 would be below the
    // window.
    ASSERT_EQ(rows.size(), 39u);
    EXPECT_EQ(rows.front(), 3);
    EXPECT_EQ(rows[1], 23);
    EXPECT_EQ(rows.back(), 763);
    // (765 * 255 / 768) = 254, / 1.75 = 145.1; (5 * 255 / 768) = 1, / 1.75 = 0.6.
    EXPECT_EQ(LinePatternLevel(r, 3), 145);
    // (768 - 383) * 255 / 768 = 127, / 1.75 = 72.6, cut to 72.
    EXPECT_EQ(LinePatternLevel(r, 383), 72);
    EXPECT_EQ(LinePatternLevel(r, 763), 0);
    EXPECT_TRUE(LinePatternRows({0, 0, 100, 3}).empty()) << "too low for a line";
}

TEST(EnsouGeometry, LegendStyleWord)
{
    // The top three bytes are red, green and blue, bits 4-7 the position. 0xFFE19B71 below splits
    // into 255, 225, 155 and position 7.
    const LegendStyle white = DecodeLegendStyle(0xFFFFFF61u);
    EXPECT_TRUE(white.shown);
    EXPECT_EQ(white.position, 6);
    EXPECT_EQ(white.red, 255);
    const LegendStyle sand = DecodeLegendStyle(0xFFE19B71u);
    EXPECT_EQ(sand.position, 7);
    EXPECT_EQ(sand.red, 255);
    EXPECT_EQ(sand.green, 225);
    EXPECT_EQ(sand.blue, 155);
    EXPECT_FALSE(DecodeLegendStyle(0xFFFFFF90u).shown) << "bits 0-3 zero: no legend";
}

TEST(EnsouGeometry, LegendLinesSplitAtBarsDropEmptyPiecesKeepTen)
{
    using Lines = std::vector<std::wstring>;
    const wchar_t twelve[] = L"1|2|3|4|5|6|7|8|9|10|11|12";
    struct Case {
        const wchar_t* text;
        Lines lines;
    } const cases[] = {
        {L"A||B", {L"A", L"B"}},
        {L"|A|", {L"A"}},
        {L"|||", {}},
        {L"", {}},
        {twelve, {L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9", L"10"}},
        {L"　　　 遠方|　　　　↑", {L"　　　 遠方", L"　　　　↑"}},
    };
    // The length passed includes the terminator, which must not end up in the last line.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        EXPECT_EQ(LegendLines(c.text, std::wcslen(c.text) + 1), c.lines);
    }
    // Without a terminator only the given length ends the text.
    const wchar_t unterminated[3] = {L'a', L'|', L'b'};
    EXPECT_EQ(LegendLines(unterminated, 3), (Lines{L"a", L"b"}));
}

TEST(EnsouGeometry, LegendBoxPositions)
{
    const IntRect r{0, 0, 1000, 800};
    struct Case {
        int position;
        // A margin of 10 is kept at the edges: right is 1000 - 100 - 10 = 890, bottom 800 - 50 -
        // 10 = 740, and the centre (1000 - 100) / 2 = 450. Positions 0 and 15 fall back to the
        // bottom right, like 9.
        IntPoint origin;
    } const cases[] = {
        {1, {10, 10}},   {2, {450, 10}},  {3, {890, 10}},   {4, {10, 375}},
        {5, {450, 375}}, {6, {890, 375}}, {7, {10, 740}},   {8, {450, 740}},
        {0, {890, 740}}, {9, {890, 740}}, {15, {890, 740}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << c.position);
        EXPECT_EQ(LegendBoxOrigin(c.position, r, 100, 50), c.origin);
    }
    // 200 - 300 - 10 = -110 is raised to 0, while y keeps its margin of 10.
    EXPECT_EQ(LegendBoxOrigin(3, {0, 0, 200, 100}, 300, 150), (IntPoint{0, 10}))
        << "a legend wider than the window starts at x = 0";
    EXPECT_EQ(LegendBoxOrigin(5, {0, 0, 200, 100}, 300, 150), (IntPoint{0, 0}));
}

TEST(EnsouGeometry, LegendIsPlacedOverThePicture)
{
    // Lines of 100 and 80 by 20 pixels: a box of 110 x 44.
    const std::vector<int> widths = {100, 80};
    const std::vector<int> heights = {20, 20};
    struct Case {
        const char* what;
        IntRect client;
        int w, h;
        int position;
        // Offsets count from the picture, not the window: centred, x is 192 + (640 - 110) / 2 =
        // 457 and y is 144 + (480 - 44) / 2 = 362.
        IntRect box;
    } const cases[] = {
        // The picture sits at (192, 144)-(832, 624), on a black margin.
        {"full screen, top left", {0, 0, 1024, 768}, 640, 480, 1, {202, 154, 312, 198}},
        {"full screen, centre", {0, 0, 1024, 768}, 640, 480, 5, {457, 362, 567, 406}},
        {"full screen, top right", {0, 0, 1024, 768}, 640, 480, 3, {712, 154, 822, 198}},
        {"full screen, bottom left", {0, 0, 1024, 768}, 640, 480, 7, {202, 570, 312, 614}},
        {"full screen, bottom right", {0, 0, 1024, 768}, 640, 480, 9, {712, 570, 822, 614}},
        // The picture is shrunk to the whole window.
        {"small window, top left", {0, 0, 320, 240}, 640, 480, 1, {10, 10, 120, 54}},
        {"small window, centre", {0, 0, 320, 240}, 640, 480, 5, {105, 98, 215, 142}},
        {"small window, bottom right", {0, 0, 320, 240}, 640, 480, 0, {200, 186, 310, 230}},
        // Without a picture its rectangle is a point: the window is used.
        {"no picture, top left", {0, 0, 1024, 768}, 0, 0, 1, {10, 10, 120, 54}},
        {"no picture, bottom right", {0, 0, 1024, 768}, 0, 0, 9, {904, 714, 1014, 758}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const IntRect picture = PictureRect(c.client, c.w, c.h);
        const IntRect area = LegendArea(c.client, picture);
        const LegendLayout layout = LayOutLegend(c.position, area, widths, heights);
        EXPECT_EQ(layout.box, c.box);
        EXPECT_TRUE(layout.box.left >= area.left && layout.box.right <= area.right
                    && layout.box.top >= area.top && layout.box.bottom <= area.bottom);
        if (c.w > 0)
            EXPECT_EQ(area, picture);
        else
            EXPECT_EQ(area, c.client);
    }
}

TEST(EnsouGeometry, LegendLayoutFromMeasuredLines)
{
    // W = 100, H = 40: the box is 110 x 44, the lines start 5 and 2 pixels in.
    const LegendLayout layout = LayOutLegend(1, {0, 0, 640, 480}, {100, 80}, {20, 20});
    EXPECT_EQ(layout.box, (IntRect{10, 10, 120, 54}));
    ASSERT_EQ(layout.lineOrigins.size(), 2u);
    EXPECT_EQ(layout.lineOrigins[0], (IntPoint{15, 12}));
    // Lines are left-aligned, not centred: the narrower second line starts at the same x, 20
    // pixels lower.
    EXPECT_EQ(layout.lineOrigins[1], (IntPoint{15, 32}));
    // Truncation of the 1.1 and 0.05 factors: W = 93, H = 47.
    const LegendLayout odd = LayOutLegend(9, {0, 0, 640, 480}, {93}, {47});
    // 93 * 1.1 = 102.3 and 47 * 1.1 = 51.7 become 102 and 51, so the box starts at 640 - 102 - 10
    // = 528 and 480 - 51 - 10 = 419. The line is inset by 4 and 2.
    EXPECT_EQ(odd.box, (IntRect{528, 419, 630, 470}));
    EXPECT_EQ(odd.lineOrigins[0], (IntPoint{532, 421}));
}

} // namespace
