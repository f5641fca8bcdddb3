#!/usr/bin/env bash
# Runs the forking benchmarks (default team and one thread: convolvers,
# sinc readers, a resampler of 16 channels) while busy loops keep every CPU
# occupied, as a performer's desktop busy with other work would. Starts its
# loops, runs, and stops exactly the loops it started. Usage: scripts/bench-under-load.sh [build dir] [extra
# benchmark arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
loops=()
stop_loops() {
  for pid in "${loops[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
}
trap stop_loops EXIT
for _ in $(seq "$(nproc)"); do
  (while :; do :; done) &
  loops+=($!)
done
# Measure the machine as it runs busy, not while the scheduler is still
# spreading the loops it was just given.
sleep 2
"$dir/bin/speed_benchmarks" --benchmark_filter='BM_Forking' "$@"
"$dir/bin/resampler_benchmarks" --benchmark_filter='BM_WideLatency10/channels:16/threads:[01]$' "$@"
