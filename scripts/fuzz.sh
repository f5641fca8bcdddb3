#!/usr/bin/env bash
# Builds the fuzz targets of the WAV reader and the recorder with clang's
# libFuzzer and runs each for a bounded time: scripts/fuzz.sh [SECONDS
# (default 60)] [RUNS (default: no limit)]. The reader's seeds: its test
# fixtures and files written by sox; the recorder takes any bytes as a
# recording and starts from nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
runs=${2:--1}
cmake -S tests/fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-fuzz
seeds=build-fuzz/seeds
corpus=build-fuzz/corpus
mkdir -p "$seeds" "$corpus"
build-fuzz/wav_seed_corpus "$seeds"
for format in "-b 8 -e unsigned-integer -c 1" "-b 16 -c 2" "-b 24 -c 2" "-b 32 -e floating-point -c 1"; do
  # shellcheck disable=SC2086
  sox -n -r 44100 $format "$seeds/sox${format// /_}.wav" synth 0.002 sine 440
done
build-fuzz/wav_reader_fuzz -max_total_time="$seconds" -runs="$runs" -max_len=8192 \
  -rss_limit_mb=2048 -artifact_prefix=build-fuzz/ -print_final_stats=1 "$corpus" "$seeds"
recorder_corpus=build-fuzz/recorder-corpus
mkdir -p "$recorder_corpus"
build-fuzz/recorder_fuzz -max_total_time="$seconds" -runs="$runs" -max_len=512 \
  -rss_limit_mb=2048 -artifact_prefix=build-fuzz/recorder- -print_final_stats=1 "$recorder_corpus"
