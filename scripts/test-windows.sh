#!/usr/bin/env bash
# Cross-compiles the Windows programs and their tests with mingw-w64, checks
# that both programs are linked for ASLR and DEP, and runs the tests under
# wine: on an Xvfb display of their own, in a fresh wine prefix
# set up like a Chinese Windows (scripts/wine-prefix.sh) in a temporary
# folder; then compares the .rux files that it writes with the Linux
# program's (scripts/compare-windows-output.sh). BUILD_DIR picks the build
# folder (default build/windows).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/windows}
jobs=$(nproc)

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DTABULON_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$build" -j "$jobs"

# Both programs keep address space layout randomisation (high-entropy) and
# data execution prevention.
for program in "$build/src/ui/tabulon-forge.exe" "$build/src/cli/tabulon-forge-convert.exe"; do
  characteristics=$(x86_64-w64-mingw32-objdump -p "$program" |
    sed -n '/^DllCharacteristics/,/^SizeOfStackReserve/p')
  for flag in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT; do
    grep -qw "$flag" <<<"$characteristics" || {
      echo "$program lacks $flag" >&2
      exit 1
    }
  done
done

source scripts/wine-session.sh
trap wine_session_end EXIT
wine_session_start 1024x768x24

# A drive T: with a volume label, for the test of the names of drive roots.
# wine reads a drive's label from the file .windows-label in its root when its
# services start, so this comes before they do.
mkdir -p "$wine_scratch/labelled"
printf '学习资料' >"$wine_scratch/labelled/.windows-label"
ln -s "$wine_scratch/labelled" "$WINEPREFIX/dosdevices/t:"
wineserver -k 2>/dev/null || true

# wine's background services, started by the first program, would inherit
# CTest's output and keep it open, so that CTest never ends: start them now,
# detached, with a server that stays until the cleanup.
wineserver -p </dev/null >/dev/null 2>&1
wine cmd /c exit </dev/null >/dev/null 2>&1
# The first window in a fresh prefix can be slow to open (once a minute on
# CI, as wine starts its desktop): one window here, without a time limit,
# keeps that out of the tests' limits.
wine "$build/tests/ui/win32_toolkit_test.exe" \
  --gtest_filter=Win32ToolkitTest.TheWindowIsFixedCentredAndOfTheDefinedSize \
  </dev/null >/dev/null 2>&1 || true
ctest --test-dir "$build" --output-on-failure --timeout 120 -j "$jobs"
# The same .rux bytes as the Linux program (build/release, or LINUX_BUILD)
# for every input of the property test and the fuzzer's seed corpus.
WINDOWS_BUILD=$build scripts/compare-windows-output.sh
