#!/usr/bin/env bash
# Sets up and builds the program (PELTAN, the engine, the plug-in with its
# pictures and the JACK driver; the test command builds the rest), then
# starts it. At its first start the hardware dialog offers the JACK server's
# ports (the "JACK" driver) and the ALSA devices ("MMEデバイス"), ALSA's
# "default" first, which is PipeWire's or PulseAudio's device where one of
# them runs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target PELTAN
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "PELTAN is built (build/bin/PELTAN) but needs a graphical display, and neither DISPLAY nor WAYLAND_DISPLAY is set."
  echo "Run this command again from a desktop session, or start it under a virtual display: xvfb-run -a build/bin/PELTAN"
  exit 1
fi
# Where PipeWire serves JACK clients and no JACK server of its own runs,
# the JACK driver reaches PipeWire through its JACK library.
if ! JACK_NO_START_SERVER=1 jack_lsp > /dev/null 2>&1 && command -v pw-jack > /dev/null \
  && pw-jack true > /dev/null 2>&1 && pgrep -x -u "$(id -u)" pipewire > /dev/null; then
  exec pw-jack build/bin/PELTAN
fi
exec build/bin/PELTAN
