#pragma once
// Sets the engine's OpenMP team size while it lives and restores the
// earlier one: the test and benchmark programs share one OpenMP runtime
// with the engine library they load.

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
