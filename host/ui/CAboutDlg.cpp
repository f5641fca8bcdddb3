#include "CAboutDlg.h"

#include "WindowKit.h"

CAboutDlg::CAboutDlg(wxWindow* parent)
{
    Create(parent, wxID_ANY, wxString::FromUTF8("ペルタンのﾊﾞｰｼﾞｮﾝ情報"));
    SetUpDialog(this, 235, 55);
    AddLabel(this, {wxID_ANY, "ペルタン Version 1.0", 40, 10, 119, 8});
    AddButton(this, {wxID_OK, "OK", 178, 7, 50, 14});
    CentreOnParent();
}
