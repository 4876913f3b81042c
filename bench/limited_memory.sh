#!/usr/bin/env bash
# Converts a generated 2 GiB UTF-8 text file twice: once as it is, and once
# in a process that may use only 256 MiB of address space (ulimit -v 262144),
# far less than the file. Both runs must succeed and write the same template
# file: the job streams, so its memory does not grow with the file.
#
# Usage: bench/limited_memory.sh [MEBIBYTES]   (default 2048)
# Builds like bench/compare.sh (BUILD_DIR or build-bench/). Works in a scratch
# folder under ${TMPDIR:-/tmp}, removed at the end; needs about 3.5 times the
# file size of disk.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/timing.sh
source "$root/bench/timing.sh"
size=${1:-2048}
build_tools convert_file generate_text

work=$(mktemp -d "${TMPDIR:-/tmp}/tabulon-limited-XXXXXX")
trap 'rm -rf "$work"' EXIT
needed=$((size * 7 / 2))
free=$(df -Pm "$work" | awk 'NR == 2 { print $4 }')
if ((free < needed)); then
  echo "needs $needed MiB of disk (has $free)" >&2
  exit 1
fi
mkdir "$work/unlimited" "$work/limited"

"$build/bench/generate_text" "$size" "$work/notes.txt"
"$build/bench/convert_file" "$work/notes.txt" "$work/unlimited" >/dev/null
start=$(date +%s%N)
if ! (ulimit -v 262144 && "$build/bench/convert_file" "$work/notes.txt" "$work/limited" >/dev/null); then
  echo "the conversion failed under ulimit -v 262144" >&2
  exit 1
fi
seconds=$(awk -v ns=$(($(date +%s%N) - start)) 'BEGIN { printf "%.2f", ns / 1e9 }')
rux_bytes=$(stat -c %s "$work/limited/notes.rux")
if cmp -s "$work/unlimited/notes.rux" "$work/limited/notes.rux"; then
  echo "$size MiB of text under ulimit -v 262144: ${seconds} s, $rux_bytes bytes of template file," \
    "identical to the unlimited run: ok"
else
  echo "$size MiB of text under ulimit -v 262144: the template file differs: MISSED" >&2
  exit 1
fi
