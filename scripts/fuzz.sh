#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and runs them for a bounded
# time: scripts/fuzz.sh [SECONDS (default 60)] [RUNS (default: no limit)].
# The seconds are shared: a quarter each for the WAV reader, the recorder,
# the settings store's file format and the plug-in's exports; RUNS bounds
# each. Seeds: the reader's test fixtures and files written by sox; for the
# settings, a small file of every kind of line and the machine scope's
# template; the recorder takes any bytes as a recording and starts from
# nothing; the plug-in's are a play run of every effect and the call orders
# of plugin_seed_corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
runs=${2:--1}
wav_seconds=$((seconds / 4))
recorder_seconds=$((seconds / 4))
settings_seconds=$((seconds / 4))
plugin_seconds=$((seconds - wav_seconds - recorder_seconds - settings_seconds))
cmake -S tests/fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-fuzz -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
seeds=build-fuzz/seeds
corpus=build-fuzz/corpus
mkdir -p "$seeds" "$corpus"
build-fuzz/wav_seed_corpus "$seeds"
for format in "-b 8 -e unsigned-integer -c 1" "-b 16 -c 2" "-b 24 -c 2" "-b 32 -e floating-point -c 1"; do
  # shellcheck disable=SC2086
  sox -n -r 44100 $format "$seeds/sox${format// /_}.wav" synth 0.002 sine 440
done
build-fuzz/wav_reader_fuzz -max_total_time="$wav_seconds" -runs="$runs" -max_len=8192 \
  -rss_limit_mb=2048 -artifact_prefix=build-fuzz/ -print_final_stats=1 "$corpus" "$seeds"

settings_seeds=build-fuzz/settings-seeds
settings_corpus=build-fuzz/settings-corpus
mkdir -p "$settings_seeds" "$settings_corpus"
cp resources/machine.reg.in "$settings_seeds/machine.reg"
printf '%s\n' '[Software\Ostralware2007\DORVE\AppInfo]' \
  '"AudioFile_Path"=sz:"/home/\xe5\xa5\x8f\\\"wav\"\t"' '"MainDlgL"=dword:fffffe0c' \
  '"AudioDeviceName"=sz:"MME\xe3\x83\x87\xe3\x83\x90\xe3\x82\xa4\xe3\x82\xb9"' \
  '"RecBufferSize"=dword:0000003c' '@=sz:""' '; a comment' '[Software\Other]' \
  '"ProcessingLoad"=dword:00000001' > "$settings_seeds/settings.reg"
build-fuzz/settings_file_fuzz -max_total_time="$settings_seconds" -runs="$runs" -max_len=4096 \
  -rss_limit_mb=2048 -artifact_prefix=build-fuzz/settings- -print_final_stats=1 \
  "$settings_corpus" "$settings_seeds"

recorder_corpus=build-fuzz/recorder-corpus
mkdir -p "$recorder_corpus"
build-fuzz/recorder_fuzz -max_total_time="$recorder_seconds" -runs="$runs" -max_len=512 \
  -rss_limit_mb=2048 -artifact_prefix=build-fuzz/recorder- -print_final_stats=1 "$recorder_corpus"

# The plug-in's target loads bin/DORVE.so and bin/EFFECT/VARNO1.so beside
# it, as the host does. Its scripts are short, and a seed is already a whole
# play run: their length is not grown step by step. The engine's parallel
# loops run on the calling thread alone: LeakSanitizer's check at exit fails
# (a signal in its tracer) while clang's OpenMP runtime keeps idle workers,
# and the results are the same with any team.
plugin_seeds=build-fuzz/plugin-seeds
plugin_corpus=build-fuzz/plugin-corpus
mkdir -p "$plugin_seeds" "$plugin_corpus"
build-fuzz/plugin_seed_corpus "$plugin_seeds"
OMP_NUM_THREADS=1 build-fuzz/bin/plugin_exports_fuzz -max_total_time="$plugin_seconds" \
  -runs="$runs" -max_len=256 -len_control=0 -rss_limit_mb=2048 \
  -artifact_prefix=build-fuzz/plugin- -print_final_stats=1 "$plugin_corpus" "$plugin_seeds"
