#pragma once
// Where a window goes so that a performer can see it: a position kept from
// an earlier run may lie off every display the desktop has now (a monitor
// unplugged, a smaller screen), and a window there could never be brought
// back with the mouse.

#include "EnsouGeometry.h"

#include <vector>

// The top-left corner for `window` (its stored rectangle) among the work
// areas of the displays, the first of them the primary one: unchanged when
// the window lies wholly on one of them; otherwise moved, by as little as
// possible, onto the display it overlaps most (the primary one when it
// overlaps none). A window larger than its display keeps its top-left
// corner on it. No displays: unchanged.
IntPoint PlaceOnScreen(const IntRect& window, const std::vector<IntRect>& displays);
