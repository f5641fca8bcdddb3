#!/usr/bin/env bash
# Sets up and builds everything, then starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build
if [ ! -x build/bin/PELTAN ]; then
  echo "Built the engine library build/bin/DORVE.so and the window tests; the program PELTAN is not part of this build yet."
  exit 0
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "PELTAN is built (build/bin/PELTAN) but needs a graphical display, and neither DISPLAY nor WAYLAND_DISPLAY is set."
  echo "Run this command again from a desktop session, or start it under a virtual display: xvfb-run -a build/bin/PELTAN"
  exit 1
fi
exec build/bin/PELTAN
