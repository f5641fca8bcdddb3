#pragma once
// The arithmetic of the performance window, apart from any drawing: where
// the picture goes, how the pointer maps onto it, the fallback line
// pattern, and where the legend box and its lines go.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct IntRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const IntRect&) const = default;
};

struct IntPoint {
    int x = 0;
    int y = 0;
    bool operator==(const IntPoint&) const = default;
};

// The rectangle the picture of w × h is drawn into inside `r`: centred at
// its own size when `r` is larger, `r` itself (the picture shrunk) where
// it is smaller. No picture (0 × 0) gives an empty rectangle at r's centre,
// over which no pointer position maps.
IntRect PictureRect(const IntRect& r, int pictureWidth, int pictureHeight);

struct PointerPosition {
    float x;
    float y;
};

// The pointer at client point (px, py) over `picture`, 0..1 with y = 0 at
// the top; nothing outside the picture or when it has no area.
std::optional<PointerPosition> MapPointer(const IntRect& picture, int px, int py);

// The fallback pattern without a picture: the rows that get a line, and the
// red and green level of the line at row y (blue is 0).
std::vector<int> LinePatternRows(const IntRect& r);
int LinePatternLevel(const IntRect& r, int y);

// The legend word of an effect: bits 0-3 shown, 4-7 position, 8-31 colour.
struct LegendStyle {
    bool shown;
    int position;
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};
LegendStyle DecodeLegendStyle(std::uint32_t legendStyle);

// The legend's lines: the description split at '|', empty pieces dropped,
// at most the first ten. `description` need not be terminated within
// `capacity` characters.
std::vector<std::wstring> LegendLines(const wchar_t* description, std::size_t capacity);

// Where the legend is placed: over the picture, whatever margin surrounds
// it; without a picture (its rectangle then has no area) the client
// rectangle `r`.
IntRect LegendArea(const IntRect& r, const IntRect& picture);

// Top-left corner of a legend box of the given size at `position` (bits 4-7
// of the style) inside `r`; a negative coordinate becomes 0.
IntPoint LegendBoxOrigin(int position, const IntRect& r, int boxWidth, int boxHeight);

// The legend box and where each line starts, for lines measured as
// `widths` × `heights` in the legend's font.
struct LegendLayout {
    IntRect box;
    std::vector<IntPoint> lineOrigins;
};
LegendLayout LayOutLegend(int position, const IntRect& r, const std::vector<int>& widths,
                          const std::vector<int>& heights);
