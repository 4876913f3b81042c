#!/usr/bin/env bash
# Installs what is missing (apt-get), builds the program and starts it from
# its build folder, build/app/src/ui/: that folder is its run directory,
# where the .rux files appear. Without a display the program says so; then
# start this script as `xvfb-run -a ./run.sh`.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh run
scripts/build-program.sh build/app
cd build/app/src/ui
exec ./tabulon-forge
