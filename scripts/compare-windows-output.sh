#!/usr/bin/env bash
# Shows that the Windows program writes the same .rux bytes as the Linux one:
# converts every input that the property test generates (it writes them out
# when TABULON_PROPERTY_INPUTS names a folder: text files and folders, whose
# files have names in many scripts), the fuzzer's seed corpus and a few texts
# in every encoding the program reads, with the Linux program (convert_inputs)
# and with the Windows one under wine, and compares the outputs byte for byte.
# Needs a wine prefix in WINEPREFIX (scripts/wine-prefix.sh); no display.
# Builds what it needs; a build folder that exists keeps its configuration.
#   LINUX_BUILD=build/release WINDOWS_BUILD=build/windows scripts/compare-windows-output.sh
set -euo pipefail
cd "$(dirname "$0")/.."
linux_build=$(realpath -m "${LINUX_BUILD:-build/release}")
windows_build=$(realpath -m "${WINDOWS_BUILD:-build/windows}")
jobs=$(nproc)

configure() {
  local build=$1
  shift
  [[ -e $build/CMakeCache.txt ]] && set --  # keeps the build's own configuration
  cmake -S . -B "$build" "$@" >/dev/null
}
configure "$linux_build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$linux_build" -j "$jobs" --target convert_inputs conversion_property_test generate_text
configure "$windows_build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release
cmake --build "$windows_build" -j "$jobs" --target convert_inputs

# Every template file is flushed to disk; in memory that costs nothing.
scratch=/tmp
[[ -d /dev/shm && -w /dev/shm ]] && scratch=/dev/shm
work=$(mktemp -d -p "$scratch")
trap 'rm -rf "$work"' EXIT
in=$work/in

if ! TMPDIR=$scratch TABULON_PROPERTY_INPUTS=$in \
  "$linux_build/tests/conversion/conversion_property_test" --gtest_brief=1 >"$work/property.log" 2>&1; then
  cat "$work/property.log"
  echo "compare-windows-output.sh: the property test fails" >&2
  exit 1
fi

# The seed corpus and the samples, under ASCII names.
mkdir -p "$in/samples"
i=0
add() { cp "$1" "$in/samples/$(printf 'input-%03d' "$i").txt"; i=$((i + 1)); }
for seed in tests/fuzz/corpus/*; do add "$seed"; done
sample() { printf "$1" >"$work/sample"; add "$work/sample"; }
sample 'one\r\ntwo'
sample '\xEF\xBB\xBF\xE4\xB8\xAD\xE6\x96\x87\r\n\xF0\x9F\x98\x80 <&>"\r\n'
sample '\xFF\xFEa\x00\r\x00\n\x00-N\x00\xD8=\xDE\x00'
sample '\xFE\xFF\x00a\x00\r\x00\n\x4E\x2D'
sample '\xB1\xCA\xBC\xC7\r\n\x81\x30\x81\x30\r\n\x80\xFF\x81'
sample 'lf\nonly\n\x01\x1F\x7F'
sample 'cut \xE4\xB8'
"$linux_build/bench/generate_text" 1 "$work/sample" && add "$work/sample"

# The inputs, relative to $in; a folder ends with "/". The Windows program
# reads its command line in UTF-16, so non-ASCII names come through.
cd "$in"
mapfile -d '' inputs < <(
  find files samples -type f -print0 | sort -z
  find folders -mindepth 1 -maxdepth 1 -type d -printf '%p/\0' | sort -z
)
folders=$(find folders -mindepth 1 -maxdepth 1 -type d | wc -l)

"$linux_build/tests/conversion/convert_inputs" "$work/linux" "${inputs[@]}" >/dev/null || true
# In batches: a Windows command line holds at most 32767 characters.
windows_output=$(winepath -w "$work/windows" 2>/dev/null)
for ((first = 0; first < ${#inputs[@]}; first += 200)); do
  WINEDEBUG=-all wine "$windows_build/tests/conversion/convert_inputs.exe" "$windows_output" \
    "${inputs[@]:first:200}" </dev/null >/dev/null 2>&1 || true
done

cd "$work"
differ=0
if ! diff -r -q linux windows; then differ=1; fi
echo "${#inputs[@]} inputs ($((${#inputs[@]} - folders)) text files, $folders folders):" \
  "$(find linux -type f | wc -l) .rux files from Linux, $(find windows -type f | wc -l) from Windows," \
  "$( ((differ == 0)) && echo 'all equal' || echo 'DIFFERENT')"
((differ == 0))
