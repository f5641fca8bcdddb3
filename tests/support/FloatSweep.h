#pragma once
// What the exhaustive tests of the single-precision functions share: floats
// by their bits, the float nearest to a true value, the first argument found
// wrong, and a sweep of a range of bit patterns split across the machine's
// threads.

#include <gtest/gtest.h>
#include <quadmath.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

inline float FromBits(std::uint32_t bits)
{
    float x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

inline std::uint32_t Bits(float x)
{
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// Distance in floats between two finite values of one sign.
inline std::uint32_t UlpDistance(float a, float b)
{
    const std::uint32_t x = Bits(a) & 0x7fffffffu;
    const std::uint32_t y = Bits(b) & 0x7fffffffu;
    return x > y ? x - y : y - x;
}

// The smallest argument a sweep found wrong, kept across its blocks and
// threads, so that a failure names a float to look at.
struct FirstWrong {
    std::uint32_t bits = 0;
    bool any = false;

    void Note(std::uint32_t argumentBits)
    {
        if (!any || argumentBits < bits) {
            bits = argumentBits;
            any = true;
        }
    }
    void Add(const FirstWrong& other)
    {
        if (other.any)
            Note(other.bits);
    }
    void Report() const
    {
        if (any)
            ADD_FAILURE() << "first wrong argument " << FromBits(bits) << " (bits 0x" << std::hex
                          << bits << ")";
    }
};

// The float nearest to f(x): libm's double rounds safely unless it lies
// within a few units of 2^-53 of a midpoint between floats, where
// quadruple precision settles it.
template <typename Double, typename Quad>
float Nearest(float x, Double doubleFunction, Quad quadFunction)
{
    const double y = doubleFunction(static_cast<double>(x));
    std::uint64_t bits;
    std::memcpy(&bits, &y, sizeof bits);
    const std::int64_t low = static_cast<std::int64_t>(bits & 0x1fffffffu);
    if (std::llabs(low - (1 << 28)) > 16)
        return static_cast<float>(y);
    return static_cast<float>(quadFunction(static_cast<__float128>(x)));
}

// Calls check(first, end, tally) for chunks of [0, endBits) on every thread
// of the machine (at most 16), each thread with a tally of its own, and
// returns the tallies.
template <typename Tally, typename Check>
std::vector<Tally> SweepFloats(std::uint32_t endBits, const Check& check)
{
    constexpr std::uint32_t kChunk = 1u << 16;
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
    std::atomic<std::uint32_t> next{0};
    std::vector<Tally> tallies(threads);
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < threads; ++w)
        workers.emplace_back([&, w] {
            for (;;) {
                const std::uint32_t first = next.fetch_add(kChunk);
                if (first >= endBits)
                    return;
                check(first, std::min(first + kChunk, endBits), tallies[w]);
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    return tallies;
}
