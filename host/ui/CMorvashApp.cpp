/*
 * Starts the wxWidgets program: RunPeltan refuses to run without a display and otherwise gives
 * wxEntry an application object, whose OnInit builds the services and then the main window that
 * borrows them.
 */
#include "CMorvashApp.h"

#include "CMorvashDlg.h"
#include "HostServices.h"

#include <wx/image.h>

#include <cstdio>
#include <cstdlib>

CMorvashApp::CMorvashApp(ServicesFactory makeServices) : makeServices(std::move(makeServices))
{
}

// Defined here because deleting the services needs the full HostServices type, which the header
// only declares.
CMorvashApp::~CMorvashApp() = default;

bool CMorvashApp::OnInit()
{
    wxInitAllImageHandlers();
    services = makeServices();
    auto* dialog = new CMorvashDlg(*services);
    SetTopWindow(dialog);
    // A false result from OnInit makes wxEntry return without an event loop, so the window, not
    // yet shown, is destroyed first.
    if (!dialog->Start()) {
        dialog->Destroy();
        return false;
    }
    return true;
}

int RunPeltan(int argc, char** argv, CMorvashApp::ServicesFactory makeServices)
{
    // GTK aborts with a terse line when there is no display; say it plainly.
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        std::fputs("ペルタンの起動には画面が必要です（DISPLAYもWAYLAND_DISPLAYも設定されていません）。"
                   "デスクトップのセッション（またはXvfb）から起動してください。\n",
                   stderr);
        return 2;
    }
    wxApp::SetInstance(new CMorvashApp(std::move(makeServices)));
    return wxEntry(argc, argv);
}
