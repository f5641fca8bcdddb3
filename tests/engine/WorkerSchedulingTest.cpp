// The engine's worker team on a real-time audio thread.

#include "engine/core/ParallelLoop.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// The policy of every thread of the calling thread's team, the caller first.
std::vector<int> TeamPolicies()
{
    std::vector<int> policies(static_cast<std::size_t>(TeamSize()), -1);
#pragma omp parallel num_threads(TeamSize())
    policies[static_cast<std::size_t>(omp_get_thread_num())] = sched_getscheduler(0);
    return policies;
}

// An audio thread as a sound server starts it: real-time, with
// reset-on-fork, so that threads it starts run as ordinary ones unless the
// engine gives them its scheduling.
TEST(WorkerScheduling, TheTeamOfARealTimeThreadRunsInRealTime)
{
    if (TeamSize() < 2)
        GTEST_SKIP() << "a team of one thread: nothing to schedule";
    std::string refused;
    std::vector<int> before, after;
    std::thread audio([&] {
        sched_param priority{};
        priority.sched_priority = 10;
        if (sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &priority) != 0) {
            refused = std::strerror(errno);
            return;
        }
        before = TeamPolicies();
        WarmUpTeam();
        after = TeamPolicies();
    });
    audio.join();
    if (!refused.empty())
        GTEST_SKIP() << "this machine grants no real-time scheduling: " << refused;
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(before[1], SCHED_OTHER) << "workers started from the thread run as ordinary ones";
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i] & ~SCHED_RESET_ON_FORK, SCHED_FIFO) << "thread " << i;
}

TEST(WorkerScheduling, TheTeamOfAnOrdinaryThreadStaysOrdinary)
{
    std::vector<int> policies;
    std::thread ordinary([&] {
        WarmUpTeam();
        policies = TeamPolicies();
    });
    ordinary.join();
    for (int policy : policies)
        EXPECT_EQ(policy, SCHED_OTHER);
}

} // namespace
