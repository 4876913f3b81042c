#!/usr/bin/env bash
# Times the folder job on a folder of 1,000 generated text files of 100 KiB
# each against the single-file job on one file holding their concatenation,
# and reports the time ratio (target: at most 1.3x). Then converts the same
# 100,000 KiB as 10, 1,000 and 10,000 files and reports each peak RSS as a
# multiple of the single file's (target: no growth with the number of files).
#
# Usage: bench/folder_compare.sh [--runs N]
# Configures and builds the tools in build-bench/, or only builds them in an
# existing build folder given as BUILD_DIR (such as build/release). Works in a
# scratch folder under ${TMPDIR:-/tmp}, removed at the end; needs about 1 GiB
# of disk.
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

build_tools convert_file convert_folder generate_folder

work=$(mktemp -d "${TMPDIR:-/tmp}/tabulon-folder-compare-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/run"
total_kib=100000

# Makes $work/texts with $1 files of equal size and $work/texts.txt holding
# their concatenation.
make_folder() {
  rm -rf "$work/texts" "$work/texts.txt"
  mkdir "$work/texts"
  "$build/bench/generate_folder" "$1" $((total_kib / $1)) "$work/texts" "$work/texts.txt"
}

convert_folder() { "$build/bench/convert_folder" "$work/texts" "$work/run" >/dev/null; }
convert_file() { "$build/bench/convert_file" "$work/texts.txt" "$work/run" >/dev/null; }

# Prints the peak RSS in bytes of one run of the tool $1 on $2.
peak_rss() {
  /usr/bin/time -v "$build/bench/$1" "$2" "$work/run" 2>&1 >/dev/null |
    awk -F': ' '/Maximum resident set size/ { print $2 * 1024 }'
}

mib() { awk -v b="$1" 'BEGIN { printf "%.0f MiB", b / 1048576 }'; }

make_folder 1000
convert_folder # also warms the page cache
convert_file
folder_times=() file_times=()
for ((i = 0; i < runs; i++)); do # alternating, so that both see the same load
  folder_times+=("$(nanoseconds convert_folder)")
  file_times+=("$(nanoseconds convert_file)")
done
folder_time=$(printf '%s\n' "${folder_times[@]}" | median_seconds)
file_time=$(printf '%s\n' "${file_times[@]}" | median_seconds)
time_ratio=$(ratio "$folder_time" "$file_time")
echo "input: $total_kib KiB of generated text; median of $runs runs"
printf '%-40s %8s s\n' "folder job, 1,000 files of 100 KiB" "$folder_time" \
  "single-file job, their concatenation" "$file_time"
printf '%-40s %8sx  (target <= 1.3)  %s\n' "folder time / single-file time" "$time_ratio" \
  "$(verdict "$time_ratio" 1.3)"

file_rss=$(peak_rss convert_file "$work/texts.txt")
printf '%-40s %8s\n' "peak RSS, single-file job" "$(mib "$file_rss")"
for files in 10 1000 10000; do
  make_folder "$files"
  rss=$(peak_rss convert_folder "$work/texts")
  printf '%-40s %8s  (%sx the single-file job)\n' "peak RSS, folder job, $files files" \
    "$(mib "$rss")" "$(ratio "$rss" "$file_rss")"
done
