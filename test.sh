#!/usr/bin/env bash
# Installs what is missing, then proves the run command and runs every test:
# - ./run.sh as a user runs it, without a display: it must build the program
#   (build/app/) and say so in one line, and fail; then the end-to-end test
#   against the program that it built;
# - every test twice, with warnings as errors: a plain build, and one under
#   AddressSanitizer and UndefinedBehaviorSanitizer;
# - the Debian package, built, installed and used (tests/package/);
# - the Windows program's tests, cross-compiled and run under wine;
# - a bounded fuzzing run of the conversion job and of the template reader.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh test

jobs=$(nproc)
xvfb=(xvfb-run -a -s "-screen 0 1024x768x24 -noreset")

check_run_command() {
  mkdir -p build
  local log=build/run.log status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ./run.sh >"$log" 2>&1 || status=$?
  if ((status == 0)) || ! tail -n 1 "$log" | grep -q '^tabulon-forge：.*xvfb-run -a'; then
    cat "$log"
    echo "test.sh: without a display, ./run.sh must build the program, which says so" \
      "in one line and fails; it ended with status $status" >&2
    return 1
  fi
  if grep -q 'warning:' "$log"; then
    cat "$log"
    echo "test.sh: the build of ./run.sh warns" >&2
    return 1
  fi
  tail -n 1 "$log"
  "${xvfb[@]}" tests/ui/end_to_end_test.sh build/app/src/ui/tabulon-forge
}

build_and_test() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DTABULON_WARNINGS_AS_ERRORS=ON "$@"
  cmake --build "$dir" -j "$jobs"
  QT_QPA_PLATFORM=offscreen ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

check_run_command
build_and_test build/release
build_and_test build/sanitize -DTABULON_SANITIZE=ON -DTABULON_BUILD_BENCH=OFF
tests/package/package_test.sh

# The Windows program and its tests, cross-compiled and run under wine.
scripts/test-windows.sh

# Bounded fuzzing runs (clang's libFuzzer under the sanitizers), each for
# half a minute on inputs of up to 4 KiB, from its seed corpus and with its
# dictionary: the conversion job (tests/fuzz/corpus, conversion.dict) and the
# template reader (tests/fuzz/restore_corpus, restore.dict). The fuzzers keep
# their files in memory. A finding fails the run; its input is kept as
# build/fuzz/<name>-crash-*.
run_fuzzer() {
  local name=$1 corpus=$2 dict=$3
  mkdir -p "build/fuzz/$name-corpus"
  if ! "build/fuzz/tests/fuzz/${name}_fuzzer" -max_total_time=30 -timeout=10 -max_len=4096 \
    -dict="$dict" -artifact_prefix="build/fuzz/$name-" \
    "build/fuzz/$name-corpus" "$corpus" >"build/fuzz/$name.log" 2>&1; then
    cat "build/fuzz/$name.log"
    return 1
  fi
  grep -E "^(#[0-9]+|Done)" "build/fuzz/$name.log" | tail -n 2
}
fuzz() {
  cmake -S . -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ -DTABULON_FUZZ=ON \
    -DTABULON_WARNINGS_AS_ERRORS=ON -DTABULON_BUILD_UI=OFF -DTABULON_BUILD_BENCH=OFF
  cmake --build build/fuzz -j "$jobs" --target conversion_fuzzer restore_fuzzer
  run_fuzzer conversion tests/fuzz/corpus tests/fuzz/conversion.dict
  run_fuzzer restore tests/fuzz/restore_corpus tests/fuzz/restore.dict
}
fuzz
