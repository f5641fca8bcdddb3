/*
 * Keeps a window that already lies wholly on one display; otherwise picks a display by overlap
 * area and shifts each axis into it separately.
 */
#include "ScreenPlacement.h"

#include <algorithm>

namespace {

long long OverlapArea(const IntRect& a, const IntRect& b)
{
    // Negative when the rectangles are apart on this axis; checking both signs keeps two negatives
    // from multiplying into a positive area.
    const long long w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const long long h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

bool Inside(const IntRect& window, const IntRect& area)
{
    return window.left >= area.left && window.top >= area.top && window.right <= area.right
           && window.bottom <= area.bottom;
}

// The nearest start in [low, high - size], or low when the size does not fit.
int Clamp(int start, int size, int low, int high)
{
    // The outer max wins when the size does not fit: 1200 wide in 0 to 1000 gives at most -200,
    // then 0.
    return std::max(low, std::min(start, high - size));
}

} // namespace

IntPoint PlaceOnScreen(const IntRect& window, const std::vector<IntRect>& displays)
{
    const IntPoint stored{window.left, window.top};
    if (displays.empty())
        return stored;
    for (const IntRect& area : displays)
        if (Inside(window, area))
            return stored;
    const IntRect* best = &displays.front();
    long long bestOverlap = 0;
    for (const IntRect& area : displays) {
        const long long overlap = OverlapArea(window, area);
        // Strictly greater, so on equal overlaps the earlier display stays.
        if (overlap > bestOverlap) {
            bestOverlap = overlap;
            best = &area;
        }
    }
    return {Clamp(window.left, window.Width(), best->left, best->right),
            Clamp(window.top, window.Height(), best->top, best->bottom)};
}
