#pragma once
// ThreadSanitizer cannot see the barriers of GCC's OpenMP runtime, which is
// not built with it, so it would report every hand-over of data between the
// thread that forks a parallel region and the region's team as a race. In
// the ThreadSanitizer build a region announces its fork and its join on one
// token instead: the forking thread before the region and after it, each
// member of the team at the start and the end of its part. In every other
// build these compile to nothing.
//
//     const RegionHandOver handOver;
//     #pragma omp parallel
//     {
//         const RegionHandOver::Member member(handOver);
//         ...
//     }

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

class RegionHandOver {
public:
    // Before the fork: what the forking thread wrote is the team's to read.
    RegionHandOver() noexcept { Release(); }
    // After the join: what the team wrote is the forking thread's to read.
    ~RegionHandOver() { Acquire(); }
    RegionHandOver(const RegionHandOver&) = delete;
    RegionHandOver& operator=(const RegionHandOver&) = delete;

    class Member {
    public:
        explicit Member(const RegionHandOver& region) noexcept : region(region)
        {
            region.Acquire();
        }
        ~Member() { region.Release(); }
        Member(const Member&) = delete;
        Member& operator=(const Member&) = delete;

    private:
        const RegionHandOver& region;
    };

private:
    void Release() const noexcept
    {
#if defined(__SANITIZE_THREAD__)
        __tsan_release(const_cast<RegionHandOver*>(this));
#endif
    }
    void Acquire() const noexcept
    {
#if defined(__SANITIZE_THREAD__)
        __tsan_acquire(const_cast<RegionHandOver*>(this));
#endif
    }
};
