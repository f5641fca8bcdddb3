/*
 * Draws the icon in memory from fractions of its side length: a gradient field, then a wave, then
 * a dot, each over the one before. WaveAt gives both the height of the stroke and the centre of
 * the dot, which keeps the two joined. ProgramIcons draws anew for each size instead of scaling
 * one bitmap.
 */
#include "ProgramIcon.h"

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/icon.h>
#include <wx/image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

namespace {

const wxColour kFieldTop(43, 31, 92);
const wxColour kFieldBottom(14, 110, 122);
const wxColour kWave(255, 255, 255);
const wxColour kPointer(255, 160, 48);

// The wave's height at t in 0..1 across the icon, in icon widths: a period
// and a quarter whose swing grows towards the pointer on the last crest.
double WaveAt(double t)
{
    const double swing = 0.08 + 0.14 * t;
    // y grows downwards, so subtracting raises the wave. At t = 1 the sine is 1 and the height
    // 0.55 - 0.22 = 0.33, a crest.
    return 0.55 - swing * std::sin(2.0 * std::numbers::pi * 1.25 * t);
}

} // namespace

wxBitmap ProgramIcon(int pixels)
{
    wxImage image(pixels, pixels);
    image.InitAlpha();
    // InitAlpha makes the pixels opaque; clearing them keeps the corners outside the rounded field
    // transparent.
    std::memset(image.GetAlpha(), 0, static_cast<std::size_t>(pixels) * pixels);
    {
        // The context writes into the image when it is destroyed, so this scope must close before
        // the bitmap is made.
        const std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
        gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
        const double n = pixels;
        gc->SetBrush(gc->CreateLinearGradientBrush(0, 0, 0, n, kFieldTop, kFieldBottom));
        gc->SetPen(*wxTRANSPARENT_PEN);
        gc->DrawRoundedRectangle(0, 0, n, n, n * 0.18);

        constexpr double kLeft = 0.12;
        constexpr double kRight = 0.80;
        wxGraphicsPath wave = gc->CreatePath();
        constexpr int kSteps = 48;
        for (int i = 0; i <= kSteps; ++i) {
            const double t = static_cast<double>(i) / kSteps;
            const double x = (kLeft + (kRight - kLeft) * t) * n;
            const double y = WaveAt(t) * n;
            if (i == 0)
                wave.MoveToPoint(x, y);
            else
                wave.AddLineToPoint(x, y);
        }
        // The floor keeps small icons legible: at 16 pixels 0.075 gives 1.2, raised to 1.5.
        gc->SetPen(gc->CreatePen(wxGraphicsPenInfo(kWave).Width(std::max(1.5, n * 0.075))));
        gc->StrokePath(wave);

        const double radius = std::max(1.5, n * 0.1);
        gc->SetPen(*wxTRANSPARENT_PEN);
        gc->SetBrush(wxBrush(kPointer));
        gc->DrawEllipse(kRight * n - radius, WaveAt(1.0) * n - radius, 2 * radius, 2 * radius);
    }
    return wxBitmap(image);
}

wxIconBundle ProgramIcons()
{
    wxIconBundle icons;
    for (const int pixels : {16, 24, 32, 48, 64, 128}) {
        wxIcon icon;
        icon.CopyFromBitmap(ProgramIcon(pixels));
        icons.AddIcon(icon);
    }
    return icons;
}
