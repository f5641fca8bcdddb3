/*
 * Lets the user set the sample format and the buffer size for recordings. The constructor puts the
 * current values into the controls, and OnOk copies them back into the members once the number has
 * been accepted. The caller reads Format and BufferKBytes after ShowModal returns wxID_OK; after a
 * cancel they still hold the values passed in.
 */
#include "CWavoutPropDlg.h"

#include "ControlIds.h"
#include "NumberField.h"
#include "WindowKit.h"

#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {
constexpr int kSmallestBuffer = 1;
constexpr int kLargestBuffer = 2048;
} // namespace

CWavoutPropDlg::CWavoutPropDlg(wxWindow* parent, int format, int bufferKBytes)
    : format(format), bufferKBytes(bufferKBytes)
{
    Create(parent, wxID_ANY, wxString::FromUTF8("ファイルへのダイレクト録音の設定"));
    SetUpDialog(this);
    TemplateSizes sizes(this);
    wxStaticBoxSizer* group = AddGroupBox(this, {wxID_ANY, "出力フォーマット", 160, 52});
    wxStaticBox* box = group->GetStaticBox();
    auto* intButton = sizes.Add(new wxRadioButton(box, ids::kRecordInt16,
                                                  wxString::FromUTF8("16ビット整数値"),
                                                  wxDefaultPosition, wxDefaultSize, wxRB_GROUP),
                                57, 14);
    floatButton = sizes.Add(
        new wxRadioButton(box, ids::kRecordFloat, wxString::FromUTF8("32ビット浮動少数点値")), 103,
        14);
    StackInGroup(group, {intButton, floatButton}, 8);

    auto* buffer = new wxBoxSizer(wxHORIZONTAL);
    const int gap = DialogUnitsX(this, 3);
    buffer->Add(AddLabel(this, sizes, {wxID_ANY, "バッファサイズ:", 48, 16}), 0,
                wxALIGN_CENTER_VERTICAL);
    // The stored number is shown as it is; its range is tested when OK is pressed.
    bufferEdit = sizes.Add(
        new wxTextCtrl(this, ids::kRecordBuffer, wxString::Format("%d", bufferKBytes)), 58, 16);
    buffer->Add(bufferEdit, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, gap);
    buffer->Add(AddLabel(this, sizes, {wxID_ANY, "KByte", 48, 16}), 0, wxALIGN_CENTER_VERTICAL);

    auto* all = new wxBoxSizer(wxVERTICAL);
    const int border = DialogUnitsX(this, 7);
    all->Add(group, 0, wxEXPAND | wxALL, border);
    all->Add(buffer, 0, wxLEFT | wxRIGHT, border);
    all->Add(ButtonRow(this, sizes, {wxID_OK, "OK", 50, 14}, {wxID_CANCEL, "ｷｬﾝｾﾙ", 50, 14}), 0,
             wxEXPAND | wxALL, border);
    SetSizer(all);
    sizes.Fit();
    // Recordings are float for any value but 0, so that is the button shown.
    intButton->SetValue(format == 0);
    floatButton->SetValue(format != 0);
    // Takes the place of wxDialog's own OK handling, which would close the dialog without reading
    // these controls. Cancel is left to wxDialog.
    Bind(wxEVT_BUTTON, &CWavoutPropDlg::OnOk, this, wxID_OK);
    CentreOnParent();
}

void CWavoutPropDlg::OnOk(wxCommandEvent&)
{
    int kBytes = 0;
    // On failure the dialog stays open and neither member has changed.
    if (!ReadNumberField(this, bufferEdit, kSmallestBuffer, kLargestBuffer, kBytes))
        return;
    // The format comes back as 0 or 1 only: a stored 7 shows the float button and leaves as 1.
    format = floatButton->GetValue() ? 1 : 0;
    bufferKBytes = kBytes;
    EndModal(wxID_OK);
}
