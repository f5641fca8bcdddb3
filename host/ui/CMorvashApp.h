#pragma once
// The application object: runs the main window and ends the program when it
// closes.

#include <wx/app.h>

#include <functional>
#include <memory>

class HostServices;

class CMorvashApp : public wxApp {
public:
    using ServicesFactory = std::function<std::unique_ptr<HostServices>()>;
    explicit CMorvashApp(ServicesFactory makeServices);
    ~CMorvashApp() override;
    bool OnInit() override;

private:
    ServicesFactory makeServices;
    std::unique_ptr<HostServices> services;
};

// Runs the program with the given services; the process's exit code.
int RunPeltan(int argc, char** argv, CMorvashApp::ServicesFactory makeServices);
