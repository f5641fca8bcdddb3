#pragma once
// Paints the performance screen: the effect's picture (or the fallback line
// pattern) and its legend, drawn off-screen and copied in one piece so that
// a repaint never flickers.

#include "host/ui/logic/EnsouGeometry.h"
#include "plugins/EffectInterface.h"

class wxDC;
class wxImage;

struct EnsouScene {
    const EffectInfo* info = nullptr;
    const wxImage* picture = nullptr; // null when the effect names none
    bool prepared = false;
};

// Paints `scene` into `r` of `target` and leaves the picture's rectangle in
// `r`. Nothing is drawn while the effect is not prepared.
void PaintEnsouScreen(IntRect& r, const EnsouScene& scene, wxDC& target);
