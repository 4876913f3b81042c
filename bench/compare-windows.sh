#!/usr/bin/env bash
# Times the conversion of a generated 100 MiB text file by the Linux program
# (convert_file) and by the Windows program under wine (convert_file.exe), on
# the same machine, and reports the ratio; target: Windows at most 1.5x. Each
# takes the best of N runs; the .rux files must be equal. Starting a program
# under wine takes about half a second here, where Windows takes a few
# milliseconds: the ratio is given as measured and without that start (the
# time of the same program converting a one-byte file). Needs a wine prefix in
# WINEPREFIX (scripts/wine-prefix.sh).
#   LINUX_BUILD=build/release WINDOWS_BUILD=build/windows bench/compare-windows.sh [--runs N]
set -euo pipefail
cd "$(dirname "$0")/.."
linux_build=${LINUX_BUILD:-build/release}
windows_build=${WINDOWS_BUILD:-build/windows}
runs=3
[[ ${1:-} == --runs ]] && runs=$2

cmake -S . -B "$linux_build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$linux_build" -j "$(nproc)" --target convert_file generate_text
cmake -S . -B "$windows_build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$windows_build" -j "$(nproc)" --target convert_file

export WINEDEBUG=-all
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/linux" "$work/windows" "$work/start"
"$linux_build/bench/generate_text" 100 "$work/big.txt"
printf x >"$work/tiny.txt"
# A wine server that stays between the runs (10 s after the last program),
# and wine's first start in the prefix, which is slow: not part of the
# measurement.
wineserver -p10 </dev/null >/dev/null 2>&1 || true  # one that runs already does too
wine cmd /c exit </dev/null >/dev/null 2>&1

# best_of FOLDER COMMAND...: prints the best wall time of $runs runs of the
# command, which writes into FOLDER, in seconds. FOLDER is emptied before
# every run: the Linux program drops the cached pages of a .rux that it
# replaces, so that the new one gets memory just in use (much cheaper than
# fresh memory on a virtual machine), which Windows has no call for; with the
# .rux of the run before left in place the two would not start alike.
best_of() {
  local folder=$1 best=
  shift
  for ((run = 0; run < runs; run++)); do
    local start end
    rm -f "$folder"/*
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 </dev/null
    end=$(date +%s.%N)
    best=$(awk -v s="$start" -v e="$end" -v b="$best" 'BEGIN {t = e - s; print (b == "" || t < b) ? t : b}')
  done
  echo "$best"
}
linux=$(best_of "$work/linux" "$linux_build/bench/convert_file" "$work/big.txt" "$work/linux")
windows=$(best_of "$work/windows" wine "$windows_build/bench/convert_file.exe" \
  "$(winepath -w "$work/big.txt" 2>/dev/null)" "$(winepath -w "$work/windows" 2>/dev/null)")
start=$(best_of "$work/start" wine "$windows_build/bench/convert_file.exe" \
  "$(winepath -w "$work/tiny.txt" 2>/dev/null)" "$(winepath -w "$work/start" 2>/dev/null)")
cmp -s "$work/linux/big.rux" "$work/windows/big.rux" || { echo "the .rux files differ" >&2; exit 1; }
awk -v w="$windows" -v l="$linux" -v s="$start" 'BEGIN {
  printf "Linux %.2f s, Windows under wine %.2f s: %.2fx; without wine'"'"'s start (%.2f s): %.2fx (target at most 1.5x)\n", l, w, w / l, s, (w - s) / l
}'
