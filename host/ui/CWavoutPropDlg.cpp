#include "CWavoutPropDlg.h"

#include "ControlIds.h"
#include "NumberField.h"
#include "WindowKit.h"

#include <wx/radiobut.h>
#include <wx/textctrl.h>

namespace {
constexpr int kSmallestBuffer = 1;
constexpr int kLargestBuffer = 2048;
} // namespace

CWavoutPropDlg::CWavoutPropDlg(wxWindow* parent, int format, int bufferKBytes)
    : format(format), bufferKBytes(bufferKBytes)
{
    Create(parent, wxID_ANY, wxString::FromUTF8("ファイルへのダイレクト録音の設定"));
    SetUpDialog(this, 174, 128);
    AddLabel(this, {wxID_ANY, "出力フォーマット", 7, 7, 160, 52}, true);
    const wxRect intRect = DialogRect(this, 17, 20, 57, 14);
    auto* intButton = new wxRadioButton(this, ids::kRecordInt16,
                                        wxString::FromUTF8("16ビット整数値"), intRect.GetPosition(),
                                        intRect.GetSize(), wxRB_GROUP);
    const wxRect floatRect = DialogRect(this, 17, 37, 103, 14);
    floatButton = new wxRadioButton(this, ids::kRecordFloat,
                                    wxString::FromUTF8("32ビット浮動少数点値"),
                                    floatRect.GetPosition(), floatRect.GetSize());
    AddLabel(this, {wxID_ANY, "バッファサイズ:", 7, 72, 48, 16});
    const wxRect editRect = DialogRect(this, 58, 68, 58, 16);
    bufferEdit = new wxTextCtrl(this, ids::kRecordBuffer, wxString::Format("%d", bufferKBytes),
                                editRect.GetPosition(), editRect.GetSize());
    AddLabel(this, {wxID_ANY, "KByte", 119, 74, 48, 16});
    AddButton(this, {wxID_OK, "OK", 61, 105, 50, 14});
    AddButton(this, {wxID_CANCEL, "ｷｬﾝｾﾙ", 117, 105, 50, 14});
    // Recordings are float for any value but 0, so that is the button shown.
    intButton->SetValue(format == 0);
    floatButton->SetValue(format != 0);
    Bind(wxEVT_BUTTON, &CWavoutPropDlg::OnOk, this, wxID_OK);
    CentreOnParent();
}

void CWavoutPropDlg::OnOk(wxCommandEvent&)
{
    int kBytes = 0;
    if (!ReadNumberField(this, bufferEdit, kSmallestBuffer, kLargestBuffer, kBytes))
        return;
    format = floatButton->GetValue() ? 1 : 0;
    bufferKBytes = kBytes;
    EndModal(wxID_OK);
}
