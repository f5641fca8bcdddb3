// PELTAN: the performer's program. The windows (host/ui) run over the host
// core, the audio devices and the plug-ins in the program's EFFECT/ folder.

#include "PeltanServices.h"
#include "host/ui/CMorvashApp.h"

int main(int argc, char** argv)
{
    return RunPeltan(argc, argv, [] { return std::make_unique<PeltanServices>(); });
}
