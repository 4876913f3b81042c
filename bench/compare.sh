#!/usr/bin/env bash
# Times the whole conversion job on generated 100 MiB text files, one in UTF-8
# and one in GBK (ASCII and Chinese, CR LF), each against `base64 -w0` of its
# own template document, and reports the time ratios and the job's peak RSS.
# With --gib it also converts a 1 GiB UTF-8 file and reports its time as a
# multiple of the 100 MiB time, and its peak RSS. Targets: on two processors
# or more UTF-8 at most 0.6x and GBK at most 0.7x, on one (or with one
# worker) 0.8x and 1.0x; peak RSS at most 48 MiB at every size; 1 GiB at
# most 10.5x the 100 MiB time.
#
# Usage: bench/compare.sh [--gib] [--runs N] [--workers N]
# --workers: the job's worker threads (1: one decodes while another reads); by
# default one per processor. Run it under `taskset -c 0` to confine it to
# one processor.
# Configures and builds convert_file and generate_text in build-bench/, or
# only builds them in an existing build folder given as BUILD_DIR (such as
# build/release). Works in a scratch folder under ${TMPDIR:-/tmp}, removed at
# the end; needs about 1 GiB of disk, --gib about 5 GiB.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/timing.sh
source "$root/bench/timing.sh"
gib=false
runs=5
workers=0
while (($#)); do
  case $1 in
    --gib) gib=true ;;
    --runs) runs=$2 && shift ;;
    --workers) workers=$2 && shift ;;
    *) echo "usage: $0 [--gib] [--runs N] [--workers N]" >&2 && exit 2 ;;
  esac
  shift
done

build_tools convert_file generate_text

work=$(mktemp -d "${TMPDIR:-/tmp}/tabulon-compare-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/run"

# Fails unless the scratch folder has `$1` MiB of disk free.
require_disk() {
  local disk
  disk=$(df -Pm "$work" | awk 'NR == 2 { print $4 }')
  if ((disk < $1)); then
    echo "needs $1 MiB of disk (has $disk)" >&2
    return 1
  fi
}

convert() { "$build/bench/convert_file" "$1" "$work/run" "$workers" >/dev/null; }
encode_document() { base64 -w0 "$work/document.xml" >"$work/document.b64"; }
copy_template() { cp "$work/run/notes.rux" "$work/copy.rux"; }

# Prints the nanosecond figures given as arguments in seconds, on one line.
seconds() { printf '%s\n' "$@" | awk '{ printf "%s%.3f", (NR > 1 ? " " : ""), $1 / 1e9 } END { print "" }'; }

# Prints the peak RSS of one conversion of `$1`, in MiB.
peak_rss_mib() {
  /usr/bin/time -v "$build/bench/convert_file" "$1" "$work/run" "$workers" 2>&1 >/dev/null |
    awk -F': ' '/Maximum resident set size/ { printf "%.1f", $2 / 1024 }'
}

# report NAME VALUE UNIT TARGET
report() { printf '%-36s %8s%-2s (target <= %s)  %s\n' "$1" "$2" "$3" "$4" "$(verdict "$2" "$4")"; }

# Converts the 100 MiB text file of encoding `$1` (utf8 or gbk) against
# base64 -w0 of its document, and reports against the time target `$2`;
# reports `cp` of the template file as the floor. Leaves the median job
# time in `job`.
compare_100_mib() {
  local input=$work/notes.txt
  "$build/bench/generate_text" 100 "$input" "$1"
  convert "$input" # also warms the page cache
  base64 -d "$work/run/notes.rux" >"$work/document.xml"
  encode_document
  cmp -s "$work/document.b64" "$work/run/notes.rux" ||
    { echo "the template file differs from base64 -w0 of its document" >&2 && exit 1; }
  # Alternating, so that both see the same load on the machine.
  local job_times=() base64_times=() copy_times=() i
  for ((i = 0; i < runs; i++)); do
    job_times+=("$(nanoseconds convert "$input")")
    base64_times+=("$(nanoseconds encode_document)")
    copy_times+=("$(nanoseconds copy_template)")
  done
  job=$(printf '%s\n' "${job_times[@]}" | median_seconds)
  local base64_time copy_time
  base64_time=$(printf '%s\n' "${base64_times[@]}" | median_seconds)
  copy_time=$(printf '%s\n' "${copy_times[@]}" | median_seconds)
  echo "$1, 100 MiB; document: $(stat -c %s "$work/document.xml") bytes; median of $runs runs"
  printf '%-36s %8s s   (runs: %s)\n' "conversion job" "$job" "$(seconds "${job_times[@]}")" \
    "base64 -w0 of the document" "$base64_time" "$(seconds "${base64_times[@]}")" \
    "cp of the template file (floor)" "$copy_time" "$(seconds "${copy_times[@]}")"
  report "job time / base64 time" "$(ratio "$job" "$base64_time")" x "$2"
  printf '%-36s %8sx\n' "cp time / base64 time" "$(ratio "$copy_time" "$base64_time")"
  report "peak RSS" "$(peak_rss_mib "$input")" MiB 48
  rm -f "$work/document.xml" "$work/document.b64" "$work/copy.rux"
}

require_disk 1024
if (($(nproc) > 1 && workers != 1)); then
  compare_100_mib gbk 0.7
  compare_100_mib utf8 0.6
else
  compare_100_mib gbk 1.0
  compare_100_mib utf8 0.8
fi

if $gib; then
  require_disk $((5 * 1024))
  "$build/bench/generate_text" 1024 "$work/notes.txt"
  convert "$work/notes.txt"
  gib_times=()
  for ((i = 0; i < (runs + 1) / 2; i++)); do
    gib_times+=("$(nanoseconds convert "$work/notes.txt")")
  done
  gib_job=$(printf '%s\n' "${gib_times[@]}" | median_seconds)
  echo "utf8, 1 GiB; median of ${#gib_times[@]} runs"
  printf '%-36s %8s s   (runs: %s)\n' "conversion job" "$gib_job" "$(seconds "${gib_times[@]}")"
  report "1 GiB time / 100 MiB time" "$(ratio "$gib_job" "$job")" x 10.5
  report "peak RSS" "$(peak_rss_mib "$work/notes.txt")" MiB 48
fi
