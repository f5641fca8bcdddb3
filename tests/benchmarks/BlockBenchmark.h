#pragma once
// What the benchmark programs share: blocks of 256 frames rendered through
// the exports at 48000 Hz, and the counters that put their cost per sample
// and against real time.

#include "support/Network.h"

#include <benchmark/benchmark.h>

#include <vector>

inline constexpr int kBlock = 256;
inline constexpr int kRateHz = 48000;

// Counts kBlock samples per iteration: `perSampleName` gets nanoseconds per
// sample, or per step and sample where every sample runs several steps, and
// x_realtime_48k the real-time factor, both on the benchmark's own clock.
void ReportPerSample(benchmark::State& state, double stepsPerSample = 1.0,
                     const char* perSampleName = "ns_per_sample");

// Renders one block of kBlock frames of `in` into `out` and returns its
// time on the wall clock, in nanoseconds.
double TimedBlock(Network& net, const std::vector<float>& in, std::vector<float>& out);

struct BlockTimes {
    double totalNs;
    double worstNs;
};

// Renders kBlock frames of `in` per iteration into `outPlanes` planes and
// reports as ReportPerSample does, with worst_block_us, the slowest block.
// Every block is timed on the wall clock, since a thread team may share
// the work. `warmUpBlocks` render untimed first, for rates to glide to
// their targets and teams to start. Returns the blocks' times for figures
// of a file's own.
BlockTimes RenderBlocks(benchmark::State& state, Network& net, const std::vector<float>& in,
                        int outPlanes, int warmUpBlocks = 0,
                        const char* perSampleName = "ns_per_sample");

// Replaces the per-sample figures with ones from the blocks' wall-clock sum
// (the benchmark's own clock counts the calling thread alone, not a team
// sharing the work) and adds the share of one core, the slowest block
// against its own period, and the team size.
void ReportWallClock(benchmark::State& state, const BlockTimes& times);
