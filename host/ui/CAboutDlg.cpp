/*
 * Builds the About box in its constructor: a row with the program's icon, the version text and an
 * OK button, measured in dialog units so that the layout follows the font.
 */
#include "CAboutDlg.h"

#include "ProgramIcon.h"
#include "WindowKit.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

CAboutDlg::CAboutDlg(wxWindow* parent)
{
    Create(parent, wxID_ANY, wxString::FromUTF8("ペルタンのﾊﾞｰｼﾞｮﾝ情報"));
    SetUpDialog(this);
    TemplateSizes sizes(this);
    // The icon fills its 20 x 20 dialog units, so it grows with the font.
    const int iconPixels = DialogUnitsY(this, 20);
    auto* icon = sizes.Add(new wxStaticBitmap(this, wxID_ANY, ProgramIcon(iconPixels)), 20, 20);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(icon, 0, wxALIGN_TOP | wxTOP, DialogUnitsY(this, 10));
    row->AddSpacer(DialogUnitsX(this, 9));
    row->Add(AddLabel(this, sizes, {wxID_ANY, "ペルタン Version 1.0", 119, 8}), 0,
             wxALIGN_TOP | wxTOP, DialogUnitsY(this, 3));
    // Takes up the spare width, which keeps the OK button at the right edge.
    row->AddStretchSpacer();
    row->Add(AddButton(this, sizes, {wxID_OK, "OK", 50, 14}), 0, wxALIGN_TOP | wxLEFT,
             DialogUnitsX(this, 12));
    auto* all = new wxBoxSizer(wxVERTICAL);
    all->Add(row, 1, wxEXPAND | wxALL, DialogUnitsX(this, 7));
    SetSizer(all);
    // The size must be final before centring, which is worked out from it.
    sizes.Fit();
    CentreOnParent();
}
