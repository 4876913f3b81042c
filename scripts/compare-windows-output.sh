#!/usr/bin/env bash
# Shows that the Windows program writes the same .rux bytes as the Linux one:
# converts the fuzzer's seed corpus and a set of texts in every encoding the
# program reads with the Linux convert_file and with the Windows one under
# wine, and compares the outputs byte for byte. Needs a wine prefix in
# WINEPREFIX (scripts/wine-prefix.sh); no display.
#   LINUX_BUILD=build/release WINDOWS_BUILD=build/windows scripts/compare-windows-output.sh
set -euo pipefail
cd "$(dirname "$0")/.."
linux_build=${LINUX_BUILD:-build/release}
windows_build=${WINDOWS_BUILD:-build/windows}
jobs=$(nproc)

cmake -S . -B "$linux_build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$linux_build" -j "$jobs" --target convert_file generate_text
cmake -S . -B "$windows_build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$windows_build" -j "$jobs" --target convert_file

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in" "$work/linux" "$work/windows"

# The inputs, under ASCII names (the Windows convert_file reads its
# command line in the ANSI code page).
i=0
add() { cp "$1" "$work/in/$(printf 'input-%03d' "$i").txt"; i=$((i + 1)); }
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

differ=0
for input in "$work"/in/*.txt; do
  name=$(basename "$input" .txt)
  linux_message=$("$linux_build/bench/convert_file" "$input" "$work/linux" || true)
  windows_message=$(WINEDEBUG=-all wine "$windows_build/bench/convert_file.exe" \
    "$(winepath -w "$input" 2>/dev/null)" "$(winepath -w "$work/windows" 2>/dev/null)" \
    </dev/null 2>/dev/null | tr -d '\r' || true)
  if [[ -f $work/linux/$name.rux || -f $work/windows/$name.rux ]]; then
    if ! cmp -s "$work/linux/$name.rux" "$work/windows/$name.rux"; then
      echo "DIFFERENT: $name ($linux_message | $windows_message)"
      differ=$((differ + 1))
    fi
  fi
done
echo "$i inputs, $(ls "$work/linux" | wc -l) .rux files from Linux, $(ls "$work/windows" | wc -l) from Windows, $differ different"
((differ == 0)) && [[ $(ls "$work/linux") == "$(ls "$work/windows")" ]]
