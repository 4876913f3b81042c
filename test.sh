#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a plain
# build, and one under AddressSanitizer and UndefinedBehaviorSanitizer; then
# the Windows build's tests under wine.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh test

jobs=$(nproc)
build_and_test() {
  local dir=$1
  shift
  cmake -S . -B "$dir" "$@"
  cmake --build "$dir" -j "$jobs"
  QT_QPA_PLATFORM=offscreen ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

build_and_test build/release
build_and_test build/sanitize -DTABULON_SANITIZE=ON -DTABULON_BUILD_BENCH=OFF

# The Windows program and its tests, cross-compiled and run under wine.
scripts/test-windows.sh

# A bounded fuzzing run of the conversion job (clang's libFuzzer under the
# sanitizers) from the seed corpus in tests/fuzz/corpus, for one minute. A
# finding fails the run; its input is kept as build/fuzz/crash-*.
fuzz_conversion() {
  cmake -S . -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ -DTABULON_FUZZ=ON \
    -DTABULON_BUILD_UI=OFF -DTABULON_BUILD_BENCH=OFF
  cmake --build build/fuzz -j "$jobs" --target conversion_fuzzer
  mkdir -p build/fuzz/corpus
  # Every template file is flushed to disk; in memory that costs nothing.
  local scratch=/tmp
  [[ -d /dev/shm && -w /dev/shm ]] && scratch=/dev/shm
  if ! TMPDIR=$scratch build/fuzz/tests/fuzz/conversion_fuzzer -max_total_time=60 -timeout=10 \
    -artifact_prefix=build/fuzz/ build/fuzz/corpus tests/fuzz/corpus >build/fuzz/fuzz.log 2>&1; then
    cat build/fuzz/fuzz.log
    return 1
  fi
  tail -n 1 build/fuzz/fuzz.log
}
fuzz_conversion
