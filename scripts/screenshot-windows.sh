#!/usr/bin/env bash
# Makes the README's picture of the Windows program under wine:
# docs/window-windows.png, the window after a left click on the help label
# (page 1 of the help). Xvfb, a fresh wine prefix set up like a Chinese
# Windows (scripts/wine-prefix.sh), and ImageMagick's `import` to grab it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/windows-release}

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target tabulon-forge

source scripts/wine-session.sh
program_pid=
cleanup() {
  if [[ -n $program_pid ]]; then kill "$program_pid" 2>/dev/null || true; fi
  wine_session_end
}
trap cleanup EXIT
wine_session_start 800x600x24

wait_for() {
  for ((i = 0; i < 300; i++)); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  echo "screenshot: gave up waiting for: $*" >&2
  exit 1
}
main_window() { xdotool search --onlyvisible --name '^tabulon forge by pemwick$' 2>/dev/null | head -1; }
has_main_window() { [[ -n $(main_window) ]]; }

mkdir -p "$wine_scratch/run" docs
cp "$build/src/ui/tabulon-forge.exe" "$wine_scratch/run/"
(cd "$wine_scratch/run" && exec wine tabulon-forge.exe </dev/null >/dev/null 2>&1) &
program_pid=$!
wait_for has_main_window
eval "$(xdotool getwindowgeometry --shell "$(main_window)")"
# A left click on the help label, well inside it below the caption.
xdotool mousemove "$((X + 60))" "$((Y + 150))" click 1 mousemove 0 0
sleep 1  # let wine paint the page
import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage docs/window-windows.png
echo docs/window-windows.png
