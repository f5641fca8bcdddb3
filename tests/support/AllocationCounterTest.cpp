// The allocation counter sees allocations on every thread, the OpenMP
// workers included, and only while it is open.

#include "support/AllocationCounter.h"
#include "support/TeamSize.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <atomic>

namespace {

// Where the test's allocations go, so that the compiler cannot drop them.
std::atomic<int*> sink{nullptr};

void AllocateOne()
{
    sink.store(new int(1));
    delete sink.exchange(nullptr);
}

TEST(AllocationCounter, CountsAllocationsOnTheOpenMPWorkers)
{
    const TeamSize team(2);
    int threads = 0;
    std::size_t counted = 0;
    {
        const AllocationCounter counter;
#pragma omp parallel num_threads(2)
        {
            if (omp_get_thread_num() == 1)
                AllocateOne();
#pragma omp single
            threads = omp_get_num_threads();
        }
        counted = counter.Count();
    }
    ASSERT_EQ(threads, 2);
    EXPECT_EQ(counted, 1u);
}

TEST(AllocationCounter, CountsOnlyWhileOpen)
{
    AllocateOne();
    const AllocationCounter counter;
    EXPECT_EQ(counter.Count(), 0u);
    AllocateOne();
    AllocateOne();
    EXPECT_EQ(counter.Count(), 2u);
}

} // namespace
