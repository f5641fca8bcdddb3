#pragma once
// Sets flush-to-zero and denormals-are-zero for its lifetime and restores
// the caller's control word afterwards: a value that decays below the
// normal range becomes 0 instead of costing a hundred times more per
// operation. Each thread has its own control word, so parallel regions set
// it again in every worker.

#include <xmmintrin.h>

class FloatingPointGuard {
public:
    FloatingPointGuard() noexcept : saved(_mm_getcsr())
    {
        _mm_setcsr(saved | kFlushToZero | kDenormalsAreZero);
    }
    ~FloatingPointGuard() { _mm_setcsr(saved); }
    FloatingPointGuard(const FloatingPointGuard&) = delete;
    FloatingPointGuard& operator=(const FloatingPointGuard&) = delete;

private:
    static constexpr unsigned kFlushToZero = 0x8000;
    static constexpr unsigned kDenormalsAreZero = 0x0040;
    unsigned saved;
};
