#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and runs each for a bounded
# time: scripts/fuzz.sh [SECONDS (default 60), shared by the targets]
# [RUNS (default: no limit), per target].
#   wav_reader_fuzz      seeds: the reader's test fixtures and files written
#                        by sox
#   plugin_exports_fuzz  seeds: a play run of every effect and the call
#                        orders of plugin_seed_corpus
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
runs=${2:--1}
cmake -S tests/fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-fuzz -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
wavSeconds=$((seconds / 2))

seeds=build-fuzz/seeds
corpus=build-fuzz/corpus
mkdir -p "$seeds" "$corpus"
build-fuzz/wav_seed_corpus "$seeds"
for format in "-b 8 -e unsigned-integer -c 1" "-b 16 -c 2" "-b 24 -c 2" "-b 32 -e floating-point -c 1"; do
  # shellcheck disable=SC2086
  sox -n -r 44100 $format "$seeds/sox${format// /_}.wav" synth 0.002 sine 440
done
build-fuzz/wav_reader_fuzz -max_total_time="$wavSeconds" -runs="$runs" -max_len=8192 \
  -rss_limit_mb=2048 -artifact_prefix=build-fuzz/ -print_final_stats=1 "$corpus" "$seeds"

# The plug-in's target loads bin/DORVE.so and bin/EFFECT/VARNO1.so beside
# it, as the host does. Its scripts are short, and a seed is already a whole
# play run: their length is not grown step by step. The engine's parallel
# loops run on the calling thread alone: LeakSanitizer's check at exit fails
# (a signal in its tracer) while clang's OpenMP runtime keeps idle workers,
# and the results are the same with any team.
pluginSeeds=build-fuzz/plugin-seeds
pluginCorpus=build-fuzz/plugin-corpus
mkdir -p "$pluginSeeds" "$pluginCorpus"
build-fuzz/plugin_seed_corpus "$pluginSeeds"
OMP_NUM_THREADS=1 build-fuzz/bin/plugin_exports_fuzz -max_total_time=$((seconds - wavSeconds)) \
  -runs="$runs" -max_len=256 -len_control=0 -rss_limit_mb=2048 \
  -artifact_prefix=build-fuzz/plugin- -print_final_stats=1 "$pluginCorpus" "$pluginSeeds"
