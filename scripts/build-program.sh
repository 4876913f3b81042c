#!/usr/bin/env bash
# Configures and builds the programs as a user gets them: a Release build without
# the tests, whose warnings are not errors. ./run.sh builds it this way, and so
# do the checks of the run command and of the Debian package in ./test.sh.
#   scripts/build-program.sh BUILD_DIR [CMAKE_OPTION...]
# BUILD_DIR is relative to the top of the source tree.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$1
shift
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "$@" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
