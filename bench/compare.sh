#!/usr/bin/env bash
# Times the whole conversion job on a generated 100 MiB text file (ASCII and
# Chinese UTF-8, CR LF) against `base64 -w0` of the same template document,
# and reports the time ratio and the job's peak RSS as a multiple of the input
# size. With --gib it also converts a 1 GiB file and reports its time as a
# multiple of the 100 MiB time. Targets: at most 2.0x, 4.5x and 12x.
#
# Usage: bench/compare.sh [--gib] [--runs N]
# Configures and builds convert_file and generate_text in build-bench/, or
# only builds them in an existing build folder given as BUILD_DIR (such as
# build/release). Works in a scratch folder under ${TMPDIR:-/tmp}, removed at
# the end; the 100 MiB step needs about 1 GiB of disk, --gib about 5 GiB of
# disk and 5 GiB of memory.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-}
gib=false
runs=5
while (($#)); do
  case $1 in
    --gib) gib=true ;;
    --runs) runs=$2 && shift ;;
    *) echo "usage: $0 [--gib] [--runs N]" >&2 && exit 2 ;;
  esac
  shift
done

if [[ -z $build ]]; then
  build=$root/build-bench
  cmake -S "$root" -B "$build" -DTABULON_BUILD_UI=OFF -DTABULON_BUILD_BENCH=ON >/dev/null
fi
cmake --build "$build" -j 2 --target convert_file generate_text >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/tabulon-compare-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/run"

# Fails unless the scratch folder has `$1` MiB of disk and the machine `$2` MiB
# of memory free.
require_space() {
  local disk memory
  disk=$(df -Pm "$work" | awk 'NR == 2 { print $4 }')
  memory=$(awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo)
  if ((disk < $1 || memory < $2)); then
    echo "needs $1 MiB of disk (has $disk) and $2 MiB of memory (has $memory)" >&2
    return 1
  fi
}

convert() { "$build/bench/convert_file" "$1" "$work/run" >/dev/null; }
encode_document() { base64 -w0 "$work/document.xml" >"$work/document.b64"; }

# Prints the wall time of the command, in nanoseconds.
nanoseconds() {
  local start
  start=$(date +%s%N)
  "$@"
  echo $(($(date +%s%N) - start))
}

# Prints the median of the nanosecond figures on stdin, in seconds.
median_seconds() { sort -n | awk '{ t[NR] = $1 } END { printf "%.3f", t[int((NR + 1) / 2)] / 1e9 }'; }

# Prints the nanosecond figures given as arguments in seconds, on one line.
seconds() { printf '%s\n' "$@" | awk '{ printf "%s%.3f", (NR > 1 ? " " : ""), $1 / 1e9 } END { print "" }'; }

# Prints, for one conversion of `$1`, its peak RSS in bytes, its user CPU
# time in seconds and its page faults (which grow with the memory touched).
process_figures() {
  /usr/bin/time -v "$build/bench/convert_file" "$1" "$work/run" 2>&1 >/dev/null | awk -F': ' '
    /Maximum resident set size/ { rss = $2 * 1024 }
    /User time/ { user = $2 }
    /Minor .*page faults/ { faults = $2 }
    END { print rss, user, faults }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v v="$1" -v max="$2" 'BEGIN { print (v <= max ? "ok" : "MISSED") }'; }

require_space 1024 1024
"$build/bench/generate_text" 100 "$work/notes.txt"
input_bytes=$(stat -c %s "$work/notes.txt")
convert "$work/notes.txt" # also warms the page cache
base64 -d "$work/run/notes.rux" >"$work/document.xml"
encode_document
cmp -s "$work/document.b64" "$work/run/notes.rux" ||
  { echo "the template file differs from base64 -w0 of its document" >&2 && exit 1; }

# Alternating, so that both see the same load on the machine.
job_times=() base64_times=()
for ((i = 0; i < runs; i++)); do
  job_times+=("$(nanoseconds convert "$work/notes.txt")")
  base64_times+=("$(nanoseconds encode_document)")
done
job=$(printf '%s\n' "${job_times[@]}" | median_seconds)
base64_time=$(printf '%s\n' "${base64_times[@]}" | median_seconds)
read -r rss user faults < <(process_figures "$work/notes.txt")
time_ratio=$(ratio "$job" "$base64_time")
rss_ratio=$(ratio "$rss" "$input_bytes")

echo "input: 100 MiB; document: $(stat -c %s "$work/document.xml") bytes; median of $runs runs"
printf '%-34s %8s s   (runs: %s)\n' "conversion job" "$job" "$(seconds "${job_times[@]}")" \
  "base64 -w0 of the document" "$base64_time" "$(seconds "${base64_times[@]}")"
printf '%-34s %8sx  (target <= 2.0)  %s\n' "job time / base64 time" "$time_ratio" \
  "$(verdict "$time_ratio" 2.0)"
printf '%-34s %8sx  (target <= 4.5)  %s\n' "peak RSS / input size" "$rss_ratio" \
  "$(verdict "$rss_ratio" 4.5)"

if $gib; then
  rm -f "$work/document.xml" "$work/document.b64"
  require_space $((5 * 1024)) $((5 * 1024))
  "$build/bench/generate_text" 1024 "$work/notes.txt"
  convert "$work/notes.txt"
  gib_times=()
  for ((i = 0; i < (runs + 1) / 2; i++)); do
    gib_times+=("$(nanoseconds convert "$work/notes.txt")")
  done
  gib_job=$(printf '%s\n' "${gib_times[@]}" | median_seconds)
  gib_ratio=$(ratio "$gib_job" "$job")
  printf '%-34s %8s s   (runs: %s)\n' "conversion job, 1 GiB" "$gib_job" "$(seconds "${gib_times[@]}")"
  printf '%-34s %8sx  (target <= 12)   %s\n' "1 GiB time / 100 MiB time" "$gib_ratio" \
    "$(verdict "$gib_ratio" 12)"
  # The work itself: where these stay near 10.24, the time grows with the
  # size, and the rest is what memory costs the machine at that size.
  read -r _ gib_user gib_faults < <(process_figures "$work/notes.txt")
  printf '%-34s %8sx\n' "1 GiB / 100 MiB user CPU time" "$(ratio "$gib_user" "$user")" \
    "1 GiB / 100 MiB page faults" "$(ratio "$gib_faults" "$faults")"
fi
