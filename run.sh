#!/usr/bin/env bash
# Installs what is missing (apt-get), builds the program and starts it from
# its build folder, build/app/src/ui/: that folder is its run directory,
# where the .rux files appear. Without a display the program says so; then
# start this script as `xvfb-run -a ./run.sh`.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh run
cmake -S . -B build/app -DCMAKE_BUILD_TYPE=Release -DTABULON_BUILD_BENCH=OFF >/dev/null
cmake --build build/app -j "$(nproc)" --target tabulon-forge
cd build/app/src/ui
exec ./tabulon-forge
