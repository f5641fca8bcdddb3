/*
 * Builds a dialog of three radio buttons from a constant template and translates between the
 * button that is on and a number from 0 to 2. Two thin subclasses supply the templates. An entry's
 * position in the template is its value, so reordering the entries would change what a stored
 * setting means.
 */
#include "ChoiceDialog.h"

#include "ControlIds.h"
#include "WindowKit.h"

#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace {

constexpr ChoiceDialogTemplate kProcessingLoad{
    "処理負荷の選択",
    {wxID_ANY, "処理負荷", 120, 69},
    22,
    {{ids::kFirstChoice, "軽い", 70, 12},
     {ids::kLoadMiddle, "中間", 54, 13},
     {ids::kLoadHeavy, "重い", 56, 20}},
    {wxID_OK, "OK", 50, 14},
    {wxID_CANCEL, "キャンセル", 50, 14},
};

// The order gives 0 for full screen and 2 for half size, matching kFullScreen and kHalfSize in
// CEnsouWindow.
constexpr ChoiceDialogTemplate kPerformanceScreen{
    "演奏画面の設定",
    {wxID_ANY, "サイズ", 151, 73},
    8,
    {{ids::kFirstChoice, "全画面", 78, 11},
     {ids::kSizeNormal, "ノーマルサイズ", 137, 17},
     {ids::kSizeHalf, "ハーフサイズ", 76, 8}},
    {wxID_OK, "OK", 50, 14},
    {wxID_CANCEL, "キャンセル", 50, 14},
};

} // namespace

ChoiceDialog::ChoiceDialog(wxWindow* parent, const ChoiceDialogTemplate& layout, int value)
{
    Create(parent, wxID_ANY, wxString::FromUTF8(layout.title));
    SetUpDialog(this);
    TemplateSizes sizes(this);
    wxStaticBoxSizer* group = AddGroupBox(this, layout.group);
    for (int i = 0; i < 3; ++i) {
        const DialogItem& item = layout.choices[i];
        buttons[i] = sizes.Add(
            new wxRadioButton(group->GetStaticBox(), item.id, wxString::FromUTF8(item.caption),
                              wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0),
            item.w, item.h);
    }
    StackInGroup(group, {buttons[0], buttons[1], buttons[2]}, layout.indent);
    auto* all = new wxBoxSizer(wxVERTICAL);
    const int border = DialogUnitsX(this, 7);
    all->Add(group, 0, wxEXPAND | wxALL, border);
    all->Add(ButtonRow(this, sizes, layout.ok, layout.cancel), 0,
             wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    SetSizer(all);
    sizes.Fit();
    // Any value other than 0 and 1 turns on the third button: a stored 7 shows it, and Value then
    // returns 2.
    buttons[value == 0 ? 0 : value == 1 ? 1 : 2]->SetValue(true);
    CentreOnParent();
}

int ChoiceDialog::Value() const
{
    // The constructor turns one button on, so if neither of the first two is on, it is the third.
    if (buttons[0]->GetValue())
        return 0;
    return buttons[1]->GetValue() ? 1 : 2;
}

CProcessingLoadDlg::CProcessingLoadDlg(wxWindow* parent, int load)
    : ChoiceDialog(parent, kProcessingLoad, load)
{
}

CEnsouPropDlg::CEnsouPropDlg(wxWindow* parent, int sizeMode)
    : ChoiceDialog(parent, kPerformanceScreen, sizeMode)
{
}
