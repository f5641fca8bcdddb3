#pragma once
// Counts the heap allocations made on every thread of the test program,
// the OpenMP workers that the engine forks included, in the program and in
// every library it loads, while a counter is open. The engine must not
// allocate while it renders.

#include <cstddef>

class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    // Allocations made on any thread since construction.
    std::size_t Count() const;

private:
    std::size_t start;
};

// Makes every allocation of the calling thread larger than `maxBytes` fail,
// as an allocator out of memory does, while it lives; remembers the largest
// size it refused, so a test can tell a true size from one that wrapped.
class AllocationLimit {
public:
    explicit AllocationLimit(std::size_t maxBytes);
    ~AllocationLimit();
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

    std::size_t LargestRefused() const;

private:
    std::size_t previousLimit;
};
