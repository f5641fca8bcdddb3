/*
 * Turns the flag into a CMmeOut or CASIOOut the caller owns.
 */
#include "AudioOutputFactory.h"

#include "CASIOOut.h"
#include "CMmeOut.h"

std::unique_ptr<CWaveAPI> MakeAudioOutput(bool waveDevices)
{
    if (waveDevices)
        return std::make_unique<CMmeOut>();
    return std::make_unique<CASIOOut>();
}
