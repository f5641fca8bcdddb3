#pragma once
// Counts the heap allocations made by the calling thread, in the test
// program and in every library it loads, while a scope is open. The engine
// must not allocate while it renders.

#include <cstddef>

class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    // Allocations made by this thread since construction.
    std::size_t Count() const;

private:
    std::size_t start;
};
