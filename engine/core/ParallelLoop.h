#pragma once
// A loop over independent channels, readers, voices or partitions that
// forks an OpenMP team only when its work pays for the fork: a parallel
// region costs microseconds to start from the audio thread, against 20.8 µs
// for a whole sample at 48000 Hz. The decision is taken here rather than
// with the region's `if` clause because libgomp still sets up a team of one
// for a region whose clause is false: measured at about 1 µs, against
// 2.5 µs for a real fork of two threads and 5 ns for a loop of one reader
// on the calling thread.

#include "FloatingPointGuard.h"

#include <omp.h>

// Runs body(i) for i from begin to end - 1, each iteration touching only
// its own index's state, so the results do not depend on the team size.
// `worthForking` is the caller's judgement of the work; a team of one never
// enters a region.
template <typename Body>
[[gnu::always_inline]] inline void ForEachIndex(int begin, int end, bool worthForking,
                                                const Body& body) noexcept
{
    if (worthForking && end - begin > 1 && omp_get_max_threads() > 1) {
#pragma omp parallel
        {
            // Each worker has its own control word.
            const FloatingPointGuard denormalsFlushed;
#pragma omp for schedule(static)
            for (int i = begin; i < end; ++i)
                body(i);
        }
        return;
    }
    for (int i = begin; i < end; ++i)
        body(i);
}
