#include "WindowKit.h"

#include "resources/HostStrings.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/window.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>

namespace {
constexpr char kMessageCaption[] = "PELTAN";
constexpr int kMostGrowth = 2;

// What GTK asks for `control` when nothing constrains it. wxWidgets' best
// size for a text field on GTK 3 leaves the theme's least height out, and
// once the field is shown grows with the field's own size.
wxSize NaturalSize(wxWindow* control)
{
    // The size wxWidgets has given the control is a request GTK would
    // count in; it is lifted while GTK is asked.
    auto* widget = static_cast<GtkWidget*>(control->GetHandle());
    int requestWidth = -1;
    int requestHeight = -1;
    gtk_widget_get_size_request(widget, &requestWidth, &requestHeight);
    gtk_widget_set_size_request(widget, -1, -1);
    GtkRequisition natural{};
    gtk_widget_get_preferred_size(widget, nullptr, &natural);
    gtk_widget_set_size_request(widget, requestWidth, requestHeight);
    return {natural.width, natural.height};
}

// The display `window` is on, the primary one when it is on none.
wxDisplay DisplayShowing(const wxWindow* window)
{
    const int found = window != nullptr ? wxDisplay::GetFromWindow(window) : wxNOT_FOUND;
    return wxDisplay(found != wxNOT_FOUND ? static_cast<unsigned>(found) : 0u);
}

} // namespace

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
    return DisplayShowing(window).GetGeometry();
}

void MoveOntoScreen(wxWindow* window, int left, int top)
{
    const wxSize size = window->GetSize();
    const IntPoint at = PlaceOnScreen({left, top, left + size.x, top + size.y}, DisplayAreas());
    window->Move(at.x, at.y);
}

void FitToScreen(wxDialog& dialog)
{
    // A most size the window may take: GTK keeps to it whenever it sizes
    // the dialog, and so does a window manager.
    dialog.SetMaxSize(DisplayShowing(dialog.GetParent()).GetClientArea().GetSize());
}

bool PopupHoldsKeys()
{
    // An open pop-up grabs GTK's input for as long as it is open.
    return gtk_grab_get_current() != nullptr;
}

wxFont DialogFont()
{
    return wxFont(wxFontInfo(9).FaceName(kProportionalFace));
}

int DialogUnitsX(const wxWindow* window, int n)
{
    return window->ConvertDialogToPixels(wxPoint(n, 0)).x;
}

int DialogUnitsY(const wxWindow* window, int n)
{
    return window->ConvertDialogToPixels(wxPoint(0, n)).y;
}

void TemplateSizes::Fit()
{
    for (const Entry& entry : entries) {
        const wxSize natural = NaturalSize(entry.control);
        const wxSize wanted = dialog->ConvertDialogToPixels(wxSize(entry.w, entry.h));
        // Growth in width stops at twice the template's: a list's file
        // name of any length must not push the window off the screen, and
        // what is longer is cut as it would be in the template's list.
        const int width = std::max(wanted.x, std::min(natural.x, kMostGrowth * wanted.x));
        entry.control->SetMinSize(wxSize(width, std::max(natural.y, wanted.y)));
    }
    wxWindow* top = wxGetTopLevelParent(dialog);
    dialog->InvalidateBestSize();
    top->GetSizer()->SetSizeHints(top);
    top->Layout();
}

void SetUpDialog(wxWindow* dialog)
{
    dialog->SetFont(DialogFont());
}

wxButton* AddButton(wxWindow* parent, TemplateSizes& sizes, const DialogItem& item)
{
    auto* button = sizes.Add(new wxButton(parent, item.id, wxString::FromUTF8(item.caption)),
                             item.w, item.h);
    if (item.id == wxID_OK)
        button->SetDefault();
    return button;
}

wxStaticText* AddLabel(wxWindow* parent, TemplateSizes& sizes, const DialogItem& item)
{
    // The toolkit draws a label at the top of its room: a label taller than
    // its text would sit above the middle of its field.
    return sizes.Add(new wxStaticText(parent, item.id, wxString::FromUTF8(item.caption)), item.w,
                     0);
}

wxStaticBoxSizer* AddGroupBox(wxWindow* parent, const DialogItem& item)
{
    auto* box = new wxStaticBoxSizer(
        new wxStaticBox(parent, item.id, wxString::FromUTF8(item.caption)), wxVERTICAL);
    box->SetMinSize(parent->ConvertDialogToPixels(wxSize(item.w, item.h)));
    return box;
}

void StackInGroup(wxStaticBoxSizer* group, std::initializer_list<wxWindow*> controls, int indent)
{
    wxWindow* box = group->GetStaticBox();
    const int space = DialogUnitsY(box, 3);
    group->AddSpacer(space);
    for (wxWindow* control : controls) {
        group->Add(control, 0, wxLEFT | wxRIGHT, DialogUnitsX(box, indent));
        group->AddSpacer(space);
    }
}

wxSizer* ButtonRow(wxWindow* dialog, TemplateSizes& sizes, const DialogItem& ok,
                   const DialogItem& cancel)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddStretchSpacer();
    row->Add(AddButton(dialog, sizes, ok));
    row->AddSpacer(DialogUnitsX(dialog, 7));
    row->Add(AddButton(dialog, sizes, cancel));
    return row;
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
