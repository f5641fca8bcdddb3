#pragma once
// The motion objects' random generator: a 32-bit linear congruence stepped
// (state mod 4) + 1 times per draw, whose draw is the state over 2^32
// rounded to float, so 0 <= u <= 1. Each generator lives for the whole
// library and is never reset: a network prepared again goes on with the
// sequence. A draw may be taken from several workers of one parallel loop:
// it claims its steps with one compare-and-swap of the state, so two draws
// never interleave and the audio thread never waits on a lock.

#include <atomic>
#include <cstdint>

namespace MOTION_OBJECTS {

class MotionRandom {
public:
    static constexpr std::uint32_t kSeed = 928529388u;

    constexpr MotionRandom() noexcept : state(kSeed) { }
    MotionRandom(const MotionRandom&) = delete;
    MotionRandom& operator=(const MotionRandom&) = delete;

    float Draw() noexcept
    {
        std::uint32_t seen = state.load(std::memory_order_relaxed);
        std::uint32_t next = Advance(seen);
        while (!state.compare_exchange_weak(seen, next, std::memory_order_relaxed))
            next = Advance(seen);
        return static_cast<float>(static_cast<double>(next) / 4294967296.0);
    }

    // The state after one draw from `s`.
    static constexpr std::uint32_t Advance(std::uint32_t s) noexcept
    {
        const std::uint32_t steps = (s % 4u) + 1u;
        for (std::uint32_t i = 0; i < steps; ++i)
            s = s * 65529u - 116813153u;
        return s;
    }

private:
    std::atomic<std::uint32_t> state;
};

// The teleport zones' generator, shared by every particle world of the
// process.
MotionRandom& GrainRandom() noexcept;
// The evolutionary world's starting genes, drawn while a network is
// prepared.
MotionRandom& EvoGeneRandom() noexcept;
// The evolutionary world's evaluation, shared by every world of the
// process.
MotionRandom& EvoRandom() noexcept;

} // namespace MOTION_OBJECTS
