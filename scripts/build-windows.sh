#!/usr/bin/env bash
# Cross-compiles the Windows programs with mingw-w64 and writes
# dist/tabulon-forge-<version>-windows-x86_64.zip: the portable window program
# and console converter (no DLL beside them, no installer) and a short note in
# Chinese on how to use them.
# BUILD_DIR picks the build folder (default build/windows-release).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/windows-release}

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target tabulon-forge tabulon-forge-convert

version=$(sed -n 's/^project(tabulon_forge VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=tabulon-forge-$version-windows-x86_64
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
x86_64-w64-mingw32-strip -o "$staging/tabulon-forge.exe" "$build/src/ui/tabulon-forge.exe"
x86_64-w64-mingw32-strip -o "$staging/tabulon-forge-convert.exe" \
  "$build/src/cli/tabulon-forge-convert.exe"
# The note for Notepad: UTF-8 with a byte-order mark, CR LF line ends.
{
  printf '\xEF\xBB\xBF'
  sed "s/@VERSION@/$version/; s/\$/\r/" packaging/windows/README.txt
} >"$staging/README.txt"

mkdir -p dist
rm -f "dist/$name.zip"
(cd "$staging" && zip -q -X "$OLDPWD/dist/$name.zip" tabulon-forge.exe tabulon-forge-convert.exe README.txt)
echo "dist/$name.zip"
