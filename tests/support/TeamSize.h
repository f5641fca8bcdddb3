#pragma once
// Sets the OpenMP team size for the engine's parallel loops while it lives
// and restores the size it found. The engine forks from the thread that
// calls DoSample, the test's own, and the test program and DORVE.so share
// one OpenMP runtime: the size set here is the one the engine's regions get.

#include <omp.h>

class TeamSize {
public:
    explicit TeamSize(int threads) : saved(omp_get_max_threads()) { omp_set_num_threads(threads); }
    ~TeamSize() { omp_set_num_threads(saved); }
    TeamSize(const TeamSize&) = delete;
    TeamSize& operator=(const TeamSize&) = delete;

private:
    int saved;
};
