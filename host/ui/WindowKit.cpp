#include "WindowKit.h"

#include "resources/HostStrings.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/msgdlg.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/window.h>

#include <cstdio>

namespace {
constexpr char kMessageCaption[] = "PELTAN";
}

std::vector<IntRect> DisplayAreas()
{
    std::vector<IntRect> areas;
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) {
        const wxDisplay display(i);
        const wxRect r = display.GetClientArea();
        const IntRect area{r.GetLeft(), r.GetTop(), r.GetRight() + 1, r.GetBottom() + 1};
        areas.insert(display.IsPrimary() ? areas.begin() : areas.end(), area);
    }
    return areas;
}

wxRect DisplayOf(const wxWindow* window)
{
    const int found = window != nullptr ? wxDisplay::GetFromWindow(window) : wxNOT_FOUND;
    return wxDisplay(found != wxNOT_FOUND ? static_cast<unsigned>(found) : 0u).GetGeometry();
}

void MoveOntoScreen(wxWindow* window, int left, int top)
{
    const wxSize size = window->GetSize();
    const IntPoint at = PlaceOnScreen({left, top, left + size.x, top + size.y}, DisplayAreas());
    window->Move(at.x, at.y);
}

wxFont DialogFont()
{
    return wxFont(wxFontInfo(9).FaceName(kProportionalFace));
}

wxRect DialogRect(wxWindow* parent, int x, int y, int w, int h)
{
    const wxPoint at = parent->ConvertDialogToPixels(wxPoint(x, y));
    const wxSize size = parent->ConvertDialogToPixels(wxSize(w, h));
    return {at, size};
}

void SetUpDialog(wxWindow* dialog, int width, int height)
{
    dialog->SetFont(DialogFont());
    dialog->SetClientSize(dialog->ConvertDialogToPixels(wxSize(width, height)));
}

void AddButton(wxWindow* dialog, const DialogItem& item)
{
    const wxRect r = DialogRect(dialog, item);
    auto* button = new wxButton(dialog, item.id, wxString::FromUTF8(item.caption), r.GetPosition(),
                                r.GetSize());
    if (item.id == wxID_OK)
        button->SetDefault();
}

void AddLabel(wxWindow* dialog, const DialogItem& item, bool box)
{
    const wxRect r = DialogRect(dialog, item);
    const wxString caption = wxString::FromUTF8(item.caption);
    if (box)
        new wxStaticBox(dialog, item.id, caption, r.GetPosition(), r.GetSize());
    else
        new wxStaticText(dialog, item.id, caption, r.GetPosition(), r.GetSize());
}

void ShowHostMessage(wxWindow* parent, int id)
{
    ShowHostText(parent, wxString(LoadHostString(id)));
}

void ShowHostText(wxWindow* parent, const wxString& text)
{
    // Also on standard error, where whoever started the program from a
    // terminal (or a test driving it) can read what the performer was told.
    std::fprintf(stderr, "%s: %s\n", kMessageCaption, text.utf8_str().data());
    wxMessageBox(text, kMessageCaption, wxOK, parent);
}
