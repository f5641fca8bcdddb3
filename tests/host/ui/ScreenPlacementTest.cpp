/*
 * Feeds PlaceOnScreen a table of window rectangles and display lists and compares the top-left
 * corner it returns, from windows that already fit to windows beyond every display.
 */
#include "host/ui/logic/ScreenPlacement.h"

#include <gtest/gtest.h>

TEST(ScreenPlacement, AWindowOffEveryDisplayIsMovedOntoOne)
{
    const IntRect primary{0, 0, 1600, 1000};
    const IntRect right{1600, 0, 3520, 1080};
    const std::vector<IntRect> both{primary, right};
    const struct {
        const char* what;
        IntRect window;
        std::vector<IntRect> displays;
        // Edges run left, top, right, bottom. A window 300 by 250 far to the lower right lands at
        // 1600 - 300 = 1300 and 1000 - 250 = 750, while one larger than the display gets the
        // display's own left and top.
        IntPoint expected;
    } rows[] = {
        {"wholly on the primary display", {100, 50, 400, 300}, both, {100, 50}},
        {"wholly on the second display", {2000, 600, 2300, 900}, both, {2000, 600}},
        {"far off to the lower right", {5000, 5000, 5300, 5250}, {primary}, {1300, 750}},
        {"far off to the upper left", {-4000, -900, -3700, -650}, {primary}, {0, 0}},
        {"hanging over the right edge", {1500, 100, 1800, 400}, {primary}, {1300, 100}},
        {"across two displays, mostly on the second", {1500, 100, 1800, 400}, both, {1600, 100}},
        {"where a display was unplugged", {2000, 600, 2300, 900}, {primary}, {1300, 600}},
        {"larger than the display", {-50, -50, 2000, 1400}, {primary}, {0, 0}},
        {"no display known", {5000, 5000, 5300, 5250}, {}, {5000, 5000}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(PlaceOnScreen(row.window, row.displays), row.expected);
    }
}
