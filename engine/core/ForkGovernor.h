#pragma once
// Decides, region by region, between forking a team and the calling thread
// alone, from the time each took per iteration: every fork is timed, and
// the calling thread alone now and then. When a fork costs half as much
// again as the calling thread's estimate, or the running mean of forks
// more than it, the region runs on the calling thread for a while (a
// quarter of a second, doubling up to eight while forks keep losing,
// halving again while they win) and then tries again. Used by one thread at a time, the one that
// runs DoSample; the first call on each thread measures the calling thread alone and the second
// forks. Two clock reads per region: against the microseconds a region worth forking takes,
// nothing.

#include <atomic>
#include <chrono>
#include <cstdint>

class ForkGovernor {
public:
    constexpr ForkGovernor() noexcept = default;

    static std::int64_t NowNs() noexcept
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    // Every governor starts afresh at its next region: called when a
    // network is prepared and by the audio thread's warm-up, since a new
    // network or a new audio thread meets new conditions.
    static void StartAfresh() noexcept { epoch.fetch_add(1, std::memory_order_relaxed); }

    // Whether the region starting at `nowNs` should fork.
    bool ShouldFork(std::int64_t nowNs) noexcept
    {
        const unsigned current = epoch.load(std::memory_order_relaxed);
        if (current != seenEpoch) {
            *this = ForkGovernor();
            seenEpoch = current;
        }
        return nowNs >= serialUntilNs && serialNsPerIteration != 0.0f
               && (++forkCount & kSerialCheckMask) != 0;
    }

    void NoteSerial(std::int64_t start, std::int64_t end, int count) noexcept
    {
        const float perIteration = static_cast<float>(end - start) / static_cast<float>(count);
        if (serialNsPerIteration == 0.0f) {
            serialNsPerIteration = perIteration;
            return;
        }
        // A run that the scheduler interrupted says little of the work: no
        // sample counts for more than four times the estimate.
        const float capped = perIteration < 4.0f * serialNsPerIteration
                                 ? perIteration
                                 : 4.0f * serialNsPerIteration;
        serialNsPerIteration = 0.875f * serialNsPerIteration + 0.125f * capped;
    }

    void NoteFork(std::int64_t start, std::int64_t end, int count) noexcept
    {
        // Every fork counts in full, stalls included: they are what a
        // fork costs on a busy machine.
        const float perIteration = static_cast<float>(end - start) / static_cast<float>(count);
        forkedNsPerIteration = forkedNsPerIteration == 0.0f
                                   ? perIteration
                                   : 0.875f * forkedNsPerIteration + 0.125f * perIteration;
        if (perIteration > 1.5f * serialNsPerIteration
            || forkedNsPerIteration > serialNsPerIteration) {
            serialUntilNs = end + backOffNs;
            backOffNs = backOffNs < kLastBackOffNs / 2 ? 2 * backOffNs : kLastBackOffNs;
        } else if (backOffNs > kFirstBackOffNs) {
            backOffNs /= 2;
        }
    }

private:
    // A fork that loses on a busy machine has usually waited a scheduler
    // slice or more for a worker: back off long enough that such stalls
    // stay rare, whatever the machine does.
    static constexpr std::int64_t kFirstBackOffNs = 250'000'000;
    static constexpr std::int64_t kLastBackOffNs = 8'000'000'000;
    // One fork in this many runs on the calling thread instead, to keep its
    // estimate current.
    static constexpr unsigned kSerialCheckMask = 63;

    float serialNsPerIteration = 0.0f;
    float forkedNsPerIteration = 0.0f;
    std::int64_t serialUntilNs = 0;
    std::int64_t backOffNs = kFirstBackOffNs;
    unsigned forkCount = 0;
    unsigned seenEpoch = 0;

    static inline std::atomic<unsigned> epoch{0};
};
