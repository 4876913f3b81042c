#!/usr/bin/env bash
# Times the restore job on the template file of a generated 100 MiB UTF-8
# text file (ASCII and Chinese, CR LF) against `base64 -d` of the same file,
# and reports the time ratio and the job's peak RSS; with --gib also the
# peak RSS of restoring a 1 GiB text's template. Targets: at most 0.6x on two
# processors or more; peak RSS at most 48 MiB at both sizes.
#
# Usage: bench/restore_compare.sh [--gib] [--runs N]
# Configures and builds its tools in build-bench/, or only builds them in an
# existing build folder given as BUILD_DIR (such as build/release). Works in
# a scratch folder under ${TMPDIR:-/tmp}, removed at the end; needs about
# 1 GiB of disk, --gib about 4 GiB.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/timing.sh
source "$root/bench/timing.sh"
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

build_tools convert_file generate_text restore_file

work=$(mktemp -d "${TMPDIR:-/tmp}/tabulon-restore-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/run" "$work/out"

# Restores the template file into a fresh output folder.
restore() {
  rm -rf "$work/out" && mkdir "$work/out"
  "$build/bench/restore_file" "$work/run/notes.rux" "$work/out" >/dev/null
}
decode() { base64 -d "$work/run/notes.rux" >"$work/document.xml"; }

# Prints the peak RSS of one restore, in MiB.
peak_rss_mib() {
  rm -rf "$work/out" && mkdir "$work/out"
  /usr/bin/time -v "$build/bench/restore_file" "$work/run/notes.rux" "$work/out" 2>&1 >/dev/null |
    awk -F': ' '/Maximum resident set size/ { printf "%.1f", $2 / 1024 }'
}

# report NAME VALUE UNIT TARGET
report() { printf '%-36s %8s%-2s (target <= %s)  %s\n' "$1" "$2" "$3" "$4" "$(verdict "$2" "$4")"; }

# Makes the template file of a generated UTF-8 text of `$1` MiB, and checks
# that converting what the restore gives makes the same template file.
make_template() {
  "$build/bench/generate_text" "$1" "$work/notes.txt" utf8
  "$build/bench/convert_file" "$work/notes.txt" "$work/run" >/dev/null
  rm -f "$work/notes.txt"
  restore
  mkdir -p "$work/back"
  "$build/bench/convert_file" "$work/out/notes.txt" "$work/back" >/dev/null
  cmp -s "$work/back/notes.rux" "$work/run/notes.rux" ||
    { echo "converting the restored text gives another template file" >&2 && exit 1; }
  rm -rf "$work/back"
}

make_template 100
job_times=() base64_times=()
# Alternating, so that both see the same load on the machine.
for ((i = 0; i < runs; i++)); do
  job_times+=("$(nanoseconds restore)")
  base64_times+=("$(nanoseconds decode)")
done
job=$(printf '%s\n' "${job_times[@]}" | median_seconds)
base64_time=$(printf '%s\n' "${base64_times[@]}" | median_seconds)
echo "utf8, 100 MiB; template file: $(stat -c %s "$work/run/notes.rux") bytes; median of $runs runs"
printf '%-36s %8s s\n' "restore job" "$job" "base64 -d of the template file" "$base64_time"
report "job time / base64 time" "$(ratio "$job" "$base64_time")" x 0.6
report "peak RSS" "$(peak_rss_mib)" MiB 48
rm -f "$work/document.xml"

if $gib; then
  make_template 1024
  echo "utf8, 1 GiB"
  report "peak RSS" "$(peak_rss_mib)" MiB 48
fi
