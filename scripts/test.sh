#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build, then the build
# with AddressSanitizer and UndefinedBehaviorSanitizer, then the tests that
# run threads of ours handing data over (labels "devices" and "threads")
# with ThreadSanitizer. The tests labelled "pipewire" start a private
# PipeWire session of their own, in both of the first two builds.
set -euo pipefail
cd "$(dirname "$0")/.."
# JACK's machine-wide table holds 8 servers and keeps the entries of servers
# that were killed (a test run cut short); with no server running, every
# entry in it is stale, and a table left full lets no test server start.
forget_dead_jack_servers() {
    pgrep -x jackd > /dev/null || rm -f /dev/shm/jack-shm-registry
}
bash scripts/setup.sh
bash scripts/build.sh build -DDORVE_WERROR=ON
forget_dead_jack_servers
(cd build && ctest --output-on-failure -j"$(nproc)")
bash scripts/build.sh build-asan -DDORVE_WERROR=ON -DDORVE_SANITIZE=ON -DDORVE_BENCHMARKS=OFF
forget_dead_jack_servers
(cd build-asan && ctest --output-on-failure -j"$(nproc)")
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDORVE_WERROR=ON -DDORVE_TSAN=ON \
  -DDORVE_BENCHMARKS=OFF
cmake --build build-tsan -j"$(nproc)" --target device_tests thread_tests
forget_dead_jack_servers
(cd build-tsan && ctest --output-on-failure -L 'devices|threads' -j"$(nproc)")
bash scripts/fuzz.sh 60
