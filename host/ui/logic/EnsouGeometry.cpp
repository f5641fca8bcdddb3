/*
 * Computes the performance window's placements from its arguments alone, keeping no state between
 * calls. Rectangles exclude their right and bottom edges, and results stay in the coordinates of
 * the rectangle passed in. MapPointer and LegendArea take a picture rectangle such as PictureRect
 * returns. The area and the measured line sizes then go to LayOutLegend, which gets the box corner
 * from LegendBoxOrigin.
 */
#include "EnsouGeometry.h"

#include <algorithm>

IntRect PictureRect(const IntRect& r, int pictureWidth, int pictureHeight)
{
    const int dx = std::max(r.Width() - pictureWidth, 0);
    const int dy = std::max(r.Height() - pictureHeight, 0);
    // An odd margin puts its spare pixel on the right or bottom: width 101 with a picture of 50
    // gives dx = 51, margins 25 and 26.
    return {r.left + dx / 2, r.top + dy / 2, r.right - (dx + 1) / 2, r.bottom - (dy + 1) / 2};
}

std::optional<PointerPosition> MapPointer(const IntRect& picture, int px, int py)
{
    if (picture.Width() == 0 || picture.Height() == 0)
        return std::nullopt;
    const float x = static_cast<float>(px - picture.left) / static_cast<float>(picture.Width());
    const float y = static_cast<float>(py - picture.top) / static_cast<float>(picture.Height());
    // Both ends count, so px equal to picture.right still maps to x = 1.
    if (!(x >= 0.0f && x <= 1.0f && y >= 0.0f && y <= 1.0f))
        return std::nullopt;
    return PointerPosition{x, y};
}

std::vector<int> LinePatternRows(const IntRect& r)
{
    std::vector<int> rows;
    // A height of 50 gives rows 3, 23 and 43 below the top; 3 or less gives none.
    for (int y = r.top + 3; y < r.bottom; y += 20)
        rows.push_back(y);
    return rows;
}

int LinePatternLevel(const IntRect& r, int y)
{
    // Rows exist only where the height is above 3, so the division is safe.
    const int level = (r.bottom - y) * 255 / r.Height();
    // Lines darken downwards: at height 100 the first row has level 247 and returns 141, the last
    // 43 and 24. The result stays below 146, so it fits a colour byte.
    return static_cast<int>(level / 1.75);
}

LegendStyle DecodeLegendStyle(std::uint32_t legendStyle)
{
    // For example, 0xFF804051 is shown at position 5 in red 255, green 128, blue 64.
    return {(legendStyle & 0xFu) != 0, static_cast<int>((legendStyle >> 4) & 0xFu),
            static_cast<std::uint8_t>(legendStyle >> 24),
            static_cast<std::uint8_t>(legendStyle >> 16),
            static_cast<std::uint8_t>(legendStyle >> 8)};
}

std::vector<std::wstring> LegendLines(const wchar_t* description, std::size_t capacity)
{
    constexpr std::size_t kMaxLines = 10;
    std::vector<std::wstring> lines;
    std::wstring piece;
    for (std::size_t i = 0; i < capacity && description[i] != L'\0'; ++i) {
        if (description[i] != L'|') {
            piece.push_back(description[i]);
            continue;
        }
        if (!piece.empty() && lines.size() < kMaxLines)
            lines.push_back(piece);
        piece.clear();
    }
    // The last piece has no '|' after it, so the loop has not stored it.
    if (!piece.empty() && lines.size() < kMaxLines)
        lines.push_back(piece);
    return lines;
}

IntRect LegendArea(const IntRect& r, const IntRect& picture)
{
    return picture.Width() > 0 && picture.Height() > 0 ? picture : r;
}

IntPoint LegendBoxOrigin(int position, const IntRect& r, int boxWidth, int boxHeight)
{
    const int leftX = r.left + 10;
    const int centreX = r.left + (r.right - boxWidth - r.left) / 2;
    const int rightX = r.right - boxWidth - 10;
    const int topY = r.top + 10;
    const int middleY = r.top + (r.bottom - boxHeight - r.top) / 2;
    const int bottomY = r.bottom - boxHeight - 10;
    // Positions 1 to 9 run along the rows of a 3 x 3 grid; any other is
    // the last.
    const int cell = position >= 1 && position <= 9 ? position - 1 : 8;
    const int xs[3] = {leftX, centreX, rightX};
    const int ys[3] = {topY, middleY, bottomY};
    // Position 6 is cell 5: column 2, row 1, the right end of the middle row.
    return {std::max(xs[cell % 3], 0), std::max(ys[cell / 3], 0)};
}

LegendLayout LayOutLegend(int position, const IntRect& r, const std::vector<int>& widths,
                          const std::vector<int>& heights)
{
    int w = 0;
    int h = 0;
    for (const int width : widths)
        w = std::max(w, width);
    for (const int height : heights)
        h += height;
    const int boxWidth = static_cast<int>(w * 1.1);
    const int boxHeight = static_cast<int>(h * 1.1);
    const IntPoint origin = LegendBoxOrigin(position, r, boxWidth, boxHeight);
    LegendLayout layout;
    layout.box = {origin.x, origin.y, origin.x + boxWidth, origin.y + boxHeight};
    IntPoint line{static_cast<int>(origin.x + w * 0.05), static_cast<int>(origin.y + h * 0.05)};
    for (const int height : heights) {
        layout.lineOrigins.push_back(line);
        line.y += height;
    }
    return layout;
}
