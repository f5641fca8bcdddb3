#pragma once
// Loops over independent channels, readers, voices or partitions that fork
// an OpenMP team only when it pays, and never make a block much slower
// than the calling thread alone would, whatever else the machine is doing.
//
// - The caller judges the work (`worthForking`, from measured figures): a
//   parallel region costs microseconds to start from the audio thread,
//   against 20.8 us for a whole sample at 48000 Hz. The decision is taken
//   before the region rather than with its `if` clause, since libgomp still
//   sets up a team of one for a region whose clause is false.
// - The team: the runtime's default size, but at most kMaxTeam threads.
//   Per-sample regions rarely gain from more, and every thread added is one
//   more that a busy machine may not be running when the region needs it:
//   with one thread per CPU and the CPUs busy, a region forked every sample
//   waited a scheduler slice for its slowest thread and the engine fell to
//   a hundredth of real time. Every region forks the same size, so the
//   runtime reuses its team instead of allocating another.
// - A governor per region (ForkGovernor.h) times each fork and, now and
//   then, the calling thread alone; while forks cost more, the region runs
//   on the calling thread, trying a fork again now and then.
// - Waiting: libgomp's default policy spins a little after a region (the
//   next fork of the same block finds the team awake) and then sleeps (the
//   team does not take CPUs between blocks); the engine does not change it.
// The results never depend on the team: each iteration touches only its
// own index's state.

#include "FloatingPointGuard.h"
#include "ForkGovernor.h"
#include "RegionHandOver.h"

#include <omp.h>
#include <pthread.h>
#include <sched.h>

#include <cstdint>

// The most threads a region forks, the calling thread included.
inline constexpr int kMaxTeam = 2;

// The team every region forks now: 1 means none.
inline int TeamSize() noexcept
{
    const int available = omp_get_max_threads();
    return available < kMaxTeam ? available : kMaxTeam;
}

// Forks an empty region of TeamSize() threads, so that this thread's team
// exists (its threads started, the runtime's records allocated) before a
// block needs it, and lets every governor start afresh on this thread.
// The workers take the calling thread's real-time scheduling: a real-time
// audio thread that waits for a worker any other program can preempt
// misses its deadline all the same. Sound servers start their threads with
// reset-on-fork, so workers started from them would not inherit it.
inline void WarmUpTeam() noexcept
{
    ForkGovernor::StartAfresh();
    const int team = TeamSize();
    if (team < 2)
        return;
    int policy = SCHED_OTHER;
    sched_param priority{};
    pthread_getschedparam(pthread_self(), &policy, &priority);
    policy &= ~SCHED_RESET_ON_FORK;
    const bool realTime = policy == SCHED_FIFO || policy == SCHED_RR;
#pragma omp parallel num_threads(team)
    {
        const FloatingPointGuard denormalsFlushed;
        // Refused where the machine grants no real-time scheduling: the
        // worker then runs as it was started.
        if (realTime && omp_get_thread_num() != 0)
            pthread_setschedparam(pthread_self(), policy, &priority);
    }
}

// Runs body(i) for i from begin to end - 1 on a team of `team` threads or
// on the calling thread, as the governor decides.
template <typename Body>
void RunGoverned(ForkGovernor& governor, int begin, int end, int team, const Body& body) noexcept
{
    const int count = end - begin;
    if (team < 2 || count < 2) {
        for (int i = begin; i < end; ++i)
            body(i);
        return;
    }
    const std::int64_t start = ForkGovernor::NowNs();
    if (!governor.ShouldFork(start)) {
        for (int i = begin; i < end; ++i)
            body(i);
        governor.NoteSerial(start, ForkGovernor::NowNs(), count);
        return;
    }
    const RegionHandOver handOver;
#pragma omp parallel num_threads(team)
    {
        const RegionHandOver::Member member(handOver);
        // Each worker has its own control word.
        const FloatingPointGuard denormalsFlushed;
#pragma omp for schedule(static)
        for (int i = begin; i < end; ++i)
            body(i);
    }
    governor.NoteFork(start, ForkGovernor::NowNs(), count);
}

// Runs body(i) for i from begin to end - 1, each iteration touching only
// its own index's state. `worthForking` is the caller's judgement of the
// work; each call site keeps its own governor.
template <typename Body>
[[gnu::always_inline]] inline void ForEachIndex(int begin, int end, bool worthForking,
                                                const Body& body) noexcept
{
    static constinit ForkGovernor governor;
    if (!worthForking) {
        for (int i = begin; i < end; ++i)
            body(i);
        return;
    }
    RunGoverned(governor, begin, end, TeamSize(), body);
}
