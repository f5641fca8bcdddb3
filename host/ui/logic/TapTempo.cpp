#include "TapTempo.h"

#include <algorithm>
#include <chrono>

double TapTempo::Tap(std::uint32_t nowMs)
{
    const std::uint32_t interval = nowMs - lastTapTime;
    lastTapTime = nowMs;
    // Floating division: two taps in the same millisecond give infinity,
    // which the clamp turns into the fastest tempo.
    const double t = std::clamp(60000.0 / interval, kSlowest, kFastest);
    const double shown = tapTempo != 0.0 ? (t + tapTempo) * 0.5 : t;
    tapTempo = t;
    return shown;
}

std::uint32_t TapClockMs()
{
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}
