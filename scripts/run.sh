#!/usr/bin/env bash
# Sets up and builds everything, then starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build
if [ -x build/bin/PELTAN ]; then
  exec build/bin/PELTAN
fi
echo "Built the engine library build/bin/DORVE.so; the host program PELTAN is not part of this build yet."
