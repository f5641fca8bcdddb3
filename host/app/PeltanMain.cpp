// PELTAN: the performer's program. The windows (host/ui) run over the play
// run and the services they call (host/playrun), which get the audio
// devices (host/) and the windows' picture loader from here.

#include "DriverCatalog.h"
#include "host/devices/AudioOutputFactory.h"
#include "host/playrun/PeltanServices.h"
#include "host/ui/CMorvashApp.h"
#include "host/ui/WxEffectPicture.h"

int main(int argc, char** argv)
{
    return RunPeltan(argc, argv, [] {
        return std::make_unique<PeltanServices>(std::make_unique<DriverCatalog>(),
                                                LoadEffectPicture, MakeAudioOutput);
    });
}
