/*
 * Patches a distortion's output back to its input and, in Expected, computes the ramp this gives.
 * Multiples of 0.25 up to 1 are exact as floats, so equality can be tested.
 */
#include "RampProbe.h"

#include <algorithm>

RampProbe::RampProbe(Network& net)
{
    const int dist = net.Make(L"DISTORTION");
    net.Patch(dist, L"OUTPUT", dist, L"INPUT");
    net.Base(dist, L"INPUT", 0.25f);
    net.Base(dist, L"GAIN", 1.0f);
    const int send = net.Make(L"AUDIO_SEND");
    net.Patch(dist, L"OUTPUT", send, L"SEND");
}

std::vector<float> RampProbe::Expected(int frames)
{
    std::vector<float> ramp(static_cast<std::size_t>(frames));
    for (std::size_t n = 0; n < ramp.size(); ++n)
        ramp[n] = std::min(0.25f * static_cast<float>(n + 1), 1.0f);
    return ramp;
}
