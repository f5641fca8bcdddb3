/*
 * Composes one frame in a bitmap whose origin is the top-left corner of r, then copies it to the
 * target at r. Rectangles stay in target coordinates throughout, so each drawing helper subtracts
 * r.left and r.top. The picture or the line pattern goes down first and the legend over it. The
 * rectangle r is input and output: it takes the picture's rectangle only after the copy, since the
 * earlier steps need the full area.
 */
#include "PaintEnsouScreen.h"

#include "WindowKit.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <algorithm>

namespace {

constexpr int kLegendCellHeight = 14;

void DrawPicture(wxDC& dc, const IntRect& r, const IntRect& picture, const wxImage& image)
{
    // Scaling happens only where PictureRect cut a side down to r. It limits each side separately,
    // so the picture's proportions can change.
    const wxImage sized =
        image.GetWidth() == picture.Width() && image.GetHeight() == picture.Height()
            ? image
            : image.Scale(picture.Width(), picture.Height(), wxIMAGE_QUALITY_NORMAL);
    dc.DrawBitmap(wxBitmap(sized), picture.left - r.left, picture.top - r.top);
}

void DrawLinePattern(wxDC& dc, const IntRect& r)
{
    for (const int y : LinePatternRows(r)) {
        const auto n = static_cast<unsigned char>(LinePatternLevel(r, y));
        dc.SetPen(wxPen(wxColour(n, n, 0), 1));
        // wxDC leaves out a line's end point, so ending at Width() still fills the last column,
        // Width() - 1.
        dc.DrawLine(0, y - r.top, r.Width(), y - r.top);
    }
}

// `area` is where the legend goes; the bitmap starts at r's corner.
void DrawLegend(wxDC& dc, const IntRect& r, const IntRect& area, const EffectInfo& info)
{
    const LegendStyle style = DecodeLegendStyle(info.legendStyle);
    if (!style.shown)
        return;
    const auto lines = LegendLines(info.description, std::size(info.description));
    if (lines.empty())
        return;
    const wxColour colour(style.red, style.green, style.blue);
    // The font has to be set before the loop below, because GetTextExtent measures with the
    // current font of dc.
    dc.SetFont(wxFont(wxFontInfo(wxSize(0, kLegendCellHeight)).FaceName(kFixedFace)));
    dc.SetTextForeground(colour);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    std::vector<wxString> texts;
    std::vector<int> widths;
    std::vector<int> heights;
    for (const std::wstring& line : lines) {
        texts.emplace_back(line.c_str());
        const wxSize extent = dc.GetTextExtent(texts.back());
        widths.push_back(extent.GetWidth());
        heights.push_back(extent.GetHeight());
    }
    const LegendLayout layout = LayOutLegend(style.position, area, widths, heights);
    for (std::size_t i = 0; i < texts.size(); ++i)
        dc.DrawText(texts[i], layout.lineOrigins[i].x - r.left, layout.lineOrigins[i].y - r.top);
    dc.SetPen(wxPen(colour, 1));
    // With a filling brush the frame would cover the text just drawn.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(layout.box.left - r.left, layout.box.top - r.top, layout.box.Width(),
                     layout.box.Height());
}

} // namespace

void PaintEnsouScreen(IntRect& r, const EnsouScene& scene, wxDC& target)
{
    // Returning here leaves r as the caller passed it, and no bitmap without area is created.
    if (!scene.prepared || scene.info == nullptr || r.Width() <= 0 || r.Height() <= 0)
        return;
    wxBitmap offscreen(r.Width(), r.Height());
    wxMemoryDC dc(offscreen);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    const bool hasPicture = scene.picture != nullptr && scene.picture->IsOk();
    const IntRect picture = hasPicture ? PictureRect(r, scene.picture->GetWidth(),
                                                     scene.picture->GetHeight())
                                       : PictureRect(r, 0, 0);
    if (hasPicture && picture.Width() > 0 && picture.Height() > 0)
        DrawPicture(dc, r, picture, *scene.picture);
    else if (!hasPicture)
        DrawLinePattern(dc, r);
    DrawLegend(dc, r, LegendArea(r, picture), *scene.info);
    target.Blit(r.left, r.top, r.Width(), r.Height(), &dc, 0, 0);
    r = picture;
}
