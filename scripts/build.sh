#!/usr/bin/env bash
# Configures and builds everything into build/ (or the folder given), with
# CMAKE_BUILD_PARALLEL_LEVEL jobs when it is set, else one per CPU.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$dir" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
