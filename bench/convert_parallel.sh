#!/usr/bin/env bash
# Times the console converter on 1,000 generated text files of 100 KiB given
# as 1,000 paths, with -j 2 against -j 1, and reports the ratio (target: at
# most 0.6 on a machine with two processors or more). Then reports the peak
# RSS of -j 8 on the same paths as a multiple of -j 1's, one job at a time
# (target: at most 8).
#
# Usage: bench/convert_parallel.sh [--runs N]
# Configures and builds the tools in build-bench/, or only builds them in an
# existing build folder given as BUILD_DIR (such as build/release). Works in a
# scratch folder under ${TMPDIR:-/tmp}, removed at the end; needs about
# 250 MiB of disk.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/timing.sh
source "$root/bench/timing.sh"
runs=5
while (($#)); do
  case $1 in
    --runs) runs=$2 && shift ;;
    *) echo "usage: $0 [--runs N]" >&2 && exit 2 ;;
  esac
  shift
done

build_tools tabulon-forge-convert generate_folder
converter=$build/src/cli/tabulon-forge-convert

work=$(mktemp -d "${TMPDIR:-/tmp}/tabulon-convert-parallel-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/texts" "$work/run"
"$build/bench/generate_folder" 1000 100 "$work/texts" "$work/all.txt"
rm "$work/all.txt"
paths=("$work"/texts/*.txt)

convert() { "$converter" -q -o "$work/run" -j "$1" "${paths[@]}"; }

# Prints the peak RSS in bytes of one run with -j $1.
peak_rss() {
  /usr/bin/time -v "$converter" -q -o "$work/run" -j "$1" "${paths[@]}" 2>&1 >/dev/null |
    awk -F': ' '/Maximum resident set size/ { print $2 * 1024 }'
}

mib() { awk -v b="$1" 'BEGIN { printf "%.1f MiB", b / 1048576 }'; }

convert 2 # warms the page cache
one_times=() two_times=()
for ((i = 0; i < runs; i++)); do # alternating, so that both see the same load
  one_times+=("$(nanoseconds convert 1)")
  two_times+=("$(nanoseconds convert 2)")
done
one_time=$(printf '%s\n' "${one_times[@]}" | median_seconds)
two_time=$(printf '%s\n' "${two_times[@]}" | median_seconds)
time_ratio=$(ratio "$two_time" "$one_time")
echo "input: 1,000 paths of 100 KiB of generated text; $(nproc) processors;" \
  "median of $runs runs"
printf '%-34s %8s s\n' "-j 1" "$one_time" "-j 2" "$two_time"
printf '%-34s %8sx  (target <= 0.6)  %s\n' "-j 2 time / -j 1 time" "$time_ratio" \
  "$(verdict "$time_ratio" 0.6)"

one_rss=$(peak_rss 1)
eight_rss=$(peak_rss 8)
rss_ratio=$(ratio "$eight_rss" "$one_rss")
printf '%-34s %8s\n' "peak RSS, -j 1" "$(mib "$one_rss")" "peak RSS, -j 8" "$(mib "$eight_rss")"
printf '%-34s %8sx  (target <= 8)  %s\n' "-j 8 RSS / -j 1 RSS" "$rss_ratio" \
  "$(verdict "$rss_ratio" 8)"
