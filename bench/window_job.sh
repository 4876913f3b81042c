#!/usr/bin/env bash
# Converts a generated 1 GiB text file through the real window, with the
# window shown, its timer ticking and the progress shown, and alone; reports
# how much longer it takes through the window (target: at most 1.05x) and the
# longest gap between two timer events meanwhile (target: at most 300 ms),
# and the largest share of a conversion's time that the window's thread was
# busy.
# Each time is the median of N runs (default 9), the two ways taken in turns:
# on a virtual machine the time of writing the 1.9 GB output varies by a
# second or more from run to run. The Qt window runs under Xvfb;
# with --windows the Win32 window runs under wine, in a wine session of its
# own (scripts/wine-session.sh).
#   BUILD_DIR=build/release bench/window_job.sh [--windows] [--runs N] [--mib M]
set -euo pipefail
cd "$(dirname "$0")/.."
windows=false
runs=9
mib=1024
while (($#)); do
  case $1 in
    --windows) windows=true; shift ;;
    --runs) runs=$2; shift 2 ;;
    --mib) mib=$2; shift 2 ;;
    *) echo "usage: $0 [--windows] [--runs N] [--mib M]" >&2; exit 2 ;;
  esac
done
linux_build=${BUILD_DIR:-build/release}
windows_build=${WINDOWS_BUILD:-build/windows}
jobs=${JOBS:-2}

cmake -S . -B "$linux_build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$linux_build" -j "$jobs" --target generate_text window_job_bench
if $windows; then
  cmake -S . -B "$windows_build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$windows_build" -j "$jobs" --target window_job_bench
fi

work=$(mktemp -d)
cleanup() { rm -rf "$work"; }
trap cleanup EXIT
mkdir -p "$work/run"
"$linux_build/bench/generate_text" "$mib" "$work/big.txt"

if $windows; then
  source scripts/wine-session.sh
  trap 'wine_session_end; cleanup' EXIT
  wine_session_start 1024x768x24
  export WINEDEBUG=-all
  wineserver -p </dev/null >/dev/null 2>&1
  wine cmd /c exit </dev/null >/dev/null 2>&1
  wine "$windows_build/bench/window_job_bench.exe" "$(winepath -w "$work/big.txt" 2>/dev/null)" \
    "$(winepath -w "$work/run" 2>/dev/null)" "$runs" </dev/null
else
  xvfb-run -a -s "-screen 0 1024x768x24 -noreset" \
    "$linux_build/bench/window_job_bench" "$work/big.txt" "$work/run" "$runs"
fi
