#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build, then the build
# with AddressSanitizer and UndefinedBehaviorSanitizer, then the tests that
# run threads of ours handing data over (labels "devices" and "threads")
# with ThreadSanitizer. The tests labelled "pipewire" start a private
# PipeWire session of their own, in both of the first two builds. The tests
# that start sound servers run apart from the machine's own, which they
# neither see nor disturb (tests/support/sound_sandbox.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build -DDORVE_WERROR=ON
(cd build && ctest --output-on-failure -j"$(nproc)")
bash scripts/build.sh build-asan -DDORVE_WERROR=ON -DDORVE_SANITIZE=ON -DDORVE_BENCHMARKS=OFF
(cd build-asan && ctest --output-on-failure -j"$(nproc)")
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDORVE_WERROR=ON -DDORVE_TSAN=ON \
  -DDORVE_BENCHMARKS=OFF
cmake --build build-tsan -j"$(nproc)" --target device_tests thread_tests
(cd build-tsan && ctest --output-on-failure -L 'devices|threads' -j"$(nproc)")
bash scripts/fuzz.sh 60
