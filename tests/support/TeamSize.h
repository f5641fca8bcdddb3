#pragma once
// Sets the OpenMP team size for the engine's parallel loops while it lives
// and restores the size it found; 0 leaves the runtime's default. The
// engine forks from the thread that calls DoSample, the program's own, and
// the program and DORVE.so share one OpenMP runtime: the size set here is
// the one the engine's regions get.

#include <omp.h>

class TeamSize {
public:
    explicit TeamSize(int threads) : saved(omp_get_max_threads())
    {
        if (threads > 0)
            omp_set_num_threads(threads);
    }
    ~TeamSize() { omp_set_num_threads(saved); }
    TeamSize(const TeamSize&) = delete;
    TeamSize& operator=(const TeamSize&) = delete;

private:
    int saved;
};
