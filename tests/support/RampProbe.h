#pragma once
// An object whose cell comes right after every cell made before it: a
// DISTORTION that adds 0.25 to its own previous output, heard through an
// AUDIO_SEND of its own. It reads its cell before it writes it, so a step
// that writes past its own cells into the probe's breaks the ramp
// 0.25, 0.5, 0.75, 1, 1, ... (the distortion clips at 1).

#include "Network.h"

#include <vector>

class RampProbe {
public:
    // Makes the distortion and then its send; make it right after the
    // object whose last cell it guards.
    explicit RampProbe(Network& net);

    // The first `frames` values of the probe's output plane.
    static std::vector<float> Expected(int frames);
};
