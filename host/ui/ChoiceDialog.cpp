#include "ChoiceDialog.h"

#include "ControlIds.h"
#include "WindowKit.h"

#include <wx/radiobut.h>

namespace {

constexpr ChoiceDialogTemplate kProcessingLoad{
    "処理負荷の選択",
    134,
    113,
    {wxID_ANY, "処理負荷", 7, 7, 120, 69},
    {{ids::kFirstChoice, "軽い", 29, 23, 70, 12},
     {ids::kLoadMiddle, "中間", 29, 36, 54, 13},
     {ids::kLoadHeavy, "重い", 29, 49, 56, 20}},
    {wxID_OK, "OK", 22, 92, 50, 14},
    {wxID_CANCEL, "キャンセル", 77, 92, 50, 14},
};

constexpr ChoiceDialogTemplate kPerformanceScreen{
    "演奏画面の設定",
    165,
    118,
    {wxID_ANY, "サイズ", 7, 7, 151, 73},
    {{ids::kFirstChoice, "全画面", 15, 23, 78, 11},
     {ids::kSizeNormal, "ノーマルサイズ", 15, 36, 137, 17},
     {ids::kSizeHalf, "ハーフサイズ", 15, 57, 76, 8}},
    {wxID_OK, "OK", 51, 97, 50, 14},
    {wxID_CANCEL, "キャンセル", 108, 97, 50, 14},
};

} // namespace

ChoiceDialog::ChoiceDialog(wxWindow* parent, const ChoiceDialogTemplate& layout, int value)
{
    Create(parent, wxID_ANY, wxString::FromUTF8(layout.title));
    SetUpDialog(this, layout.width, layout.height);
    AddLabel(this, layout.group, true);
    for (int i = 0; i < 3; ++i) {
        const DialogItem& item = layout.choices[i];
        const wxRect r = DialogRect(this, item);
        buttons[i] = new wxRadioButton(this, item.id, wxString::FromUTF8(item.caption),
                                       r.GetPosition(), r.GetSize(), i == 0 ? wxRB_GROUP : 0);
    }
    AddButton(this, layout.ok);
    AddButton(this, layout.cancel);
    buttons[value == 0 ? 0 : value == 1 ? 1 : 2]->SetValue(true);
    CentreOnParent();
}

int ChoiceDialog::Value() const
{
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
