#pragma once
// Tap tempo of the main dialog: each press of TAP turns the time since the
// previous press into beats per minute and shows the mean of the last two
// taps, so a single stray tap only moves the field halfway.

#include <cstdint>

class TapTempo {
public:
    static constexpr double kStartTempo = 100.0;
    static constexpr double kSlowest = 30.0;
    static constexpr double kFastest = 300.0;

    // `nowMs` is the millisecond clock at start-up.
    explicit TapTempo(std::uint32_t nowMs) : lastTapTime(nowMs) { }

    // A tap at `nowMs`; the tempo the field shows. The clock may wrap: the
    // interval is the unsigned 32-bit difference.
    double Tap(std::uint32_t nowMs);

private:
    double tapTempo = kStartTempo; // clamped tempo of the last tap
    std::uint32_t lastTapTime;
};

// The millisecond clock the taps are measured with (steady, wraps at 2^32).
std::uint32_t TapClockMs();
