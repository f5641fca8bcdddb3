// The audio thread's warm-up: DoSample with 0 frames on a fresh thread
// creates what that thread's first forking block would otherwise set up,
// so the first block allocates nothing. The runtime allocates with malloc,
// not operator new, so this program counts malloc too, per thread (not in
// the sanitizer build, whose allocator the counter cannot wrap).

#include "support/AllocationCounter.h"
#include "support/HeavyNetworks.h"
#include "support/Network.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cstddef>
#include <cstdlib>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define DORVE_COUNTS_MALLOC 0
#else
#define DORVE_COUNTS_MALLOC 1
#endif

#if DORVE_COUNTS_MALLOC
namespace {
thread_local std::size_t mallocCalls = 0;
}

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);

void* malloc(std::size_t size)
{
    ++mallocCalls;
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size)
{
    ++mallocCalls;
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size)
{
    ++mallocCalls;
    return __libc_realloc(p, size);
}
void* memalign(std::size_t alignment, std::size_t size)
{
    ++mallocCalls;
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    ++mallocCalls;
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** p, std::size_t alignment, std::size_t size)
{
    ++mallocCalls;
    *p = __libc_memalign(alignment, size);
    return *p == nullptr ? 12 : 0;
}
}
#endif

namespace {

struct FirstBlock {
    int warmUpResult = -2;
    bool outputUntouched = false;
    std::size_t allocations = 0;
};

// On a thread of its own, as a host's audio thread: the warm-up (or not),
// then the first block, counting what it allocates.
FirstBlock RenderOnFreshThread(Network& net, bool warmUp)
{
    FirstBlock result;
    std::thread audio([&] {
        std::vector<float> in(256, 0.25f);
        std::vector<float> out(256, 7.0f);
        if (warmUp) {
            result.warmUpResult = net.Api().DoSample(in.data(), out.data(), 0);
            result.outputUntouched = out == std::vector<float>(256, 7.0f);
        }
        const AllocationCounter counter;
#if DORVE_COUNTS_MALLOC
        const std::size_t mallocBefore = mallocCalls;
#endif
        net.Api().DoSample(in.data(), out.data(), 256);
        result.allocations = counter.Count();
#if DORVE_COUNTS_MALLOC
        result.allocations += mallocCalls - mallocBefore;
#endif
    });
    audio.join();
    return result;
}

TEST(WarmUp, TheFirstBlockOfAFreshAudioThreadAllocatesNothing)
{
    if (!DORVE_COUNTS_MALLOC)
        GTEST_SKIP() << "malloc cannot be counted under the sanitizers";
    // A fresh thread starts from the runtime's default team size.
    if (omp_get_num_procs() < 2)
        GTEST_SKIP() << "one CPU: the engine never forks";
    Network net;
    // 400 windowed-sinc readers: a region forked every sample.
    AddRecordingTableReaders(net, 400, 1);
    ASSERT_EQ(net.Prepare(), 0) << net.LastErrorText();

    // Without it, the first forking block on a new thread sets up that
    // thread's team: what the warm-up is for. (Preparation lets the fork
    // governors start afresh, so the block forks.)
    const FirstBlock cold = RenderOnFreshThread(net, false);
    EXPECT_GT(cold.allocations, 0u);

    const FirstBlock warmed = RenderOnFreshThread(net, true);
    EXPECT_EQ(warmed.warmUpResult, 0);
    EXPECT_TRUE(warmed.outputUntouched);
    EXPECT_EQ(warmed.allocations, 0u);
}

} // namespace
