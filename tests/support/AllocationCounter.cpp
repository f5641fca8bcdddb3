/*
 * Replaces the global allocation functions with versions that can count and refuse requests. Each
 * form of new goes through Allocate or AllocateAligned, which first count the request, then test
 * it against the calling thread's limit, and only then ask the C library. AllocationCounter reads
 * the shared count as a difference, and AllocationLimit sets the thread's limit for its own
 * lifetime.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

// The replaced global allocation functions are seen by every library the
// test program loads, so allocations inside the engine are counted too.
// The counts are shared by all threads, since a render's parallel loops
// run on the OpenMP runtime's workers; the limit stays the calling
// thread's own.
namespace {

std::atomic<std::size_t> allocations{0};
std::atomic<int> openCounters{0};
// The largest size_t value, so nothing is refused until a limit is set.
thread_local std::size_t byteLimit = static_cast<std::size_t>(-1);
thread_local std::size_t largestRefused = 0;

bool Refused(std::size_t size)
{
    if (size <= byteLimit)
        return false;
    if (size > largestRefused)
        largestRefused = size;
    return true;
}

void Count()
{
    if (openCounters.load(std::memory_order_relaxed) > 0)
        allocations.fetch_add(1, std::memory_order_relaxed);
}

void* Allocate(std::size_t size)
{
    // Counting comes before the limit test, so a refused request counts as well.
    Count();
    if (Refused(size))
        return nullptr;
    // malloc(0) may return null, which operator new would take for a failure.
    return std::malloc(size == 0 ? 1 : size);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment)
{
    Count();
    if (Refused(size))
        return nullptr;
    const std::size_t a = static_cast<std::size_t>(alignment);
    // aligned_alloc expects a multiple of the alignment: 100 bytes at 64 become 163 / 64 * 64 =
    // 128.
    const std::size_t rounded = (size + a - 1) / a * a;
    return std::aligned_alloc(a, rounded == 0 ? a : rounded);
}

} // namespace

AllocationCounter::AllocationCounter()
{
    openCounters.fetch_add(1, std::memory_order_relaxed);
    // The total is never reset, so counters can overlap, each subtracting its own starting value.
    start = allocations.load(std::memory_order_relaxed);
}

AllocationCounter::~AllocationCounter()
{
    openCounters.fetch_sub(1, std::memory_order_relaxed);
}

std::size_t AllocationCounter::Count() const
{
    return allocations.load(std::memory_order_relaxed) - start;
}

AllocationLimit::AllocationLimit(std::size_t maxBytes) : previousLimit(byteLimit)
{
    byteLimit = maxBytes;
    largestRefused = 0;
}

AllocationLimit::~AllocationLimit()
{
    // Restoring the earlier value lets limits nest. They must end in reverse order and on the
    // thread that created them, because the limit is thread-local.
    byteLimit = previousLimit;
}

std::size_t AllocationLimit::LargestRefused() const
{
    return largestRefused;
}

void* operator new(std::size_t size)
{
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    if (void* p = AllocateAligned(size, alignment))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}

void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateAligned(size, alignment);
}

void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateAligned(size, alignment);
}

void operator delete(void* p) noexcept
{
    // Memory from malloc and from aligned_alloc is both released with free, so every form of
    // delete can be the same.
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(p);
}
