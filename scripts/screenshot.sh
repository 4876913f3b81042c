#!/usr/bin/env bash
# Makes the README's pictures of the window under Xvfb, with openbox drawing
# the frame: docs/window.png as the window first appears, and
# docs/window-help.png after a left click on the help label (page 1).
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ ${1:-} != --inside-xvfb ]]; then
  scripts/install-deps.sh test
  cmake -S . -B build/screenshot -DCMAKE_BUILD_TYPE=Release -DTABULON_BUILD_BENCH=OFF >/dev/null
  cmake --build build/screenshot -j "$(nproc)" --target tabulon-forge screen_grab
  mkdir -p docs
  exec xvfb-run -a -s "-screen 0 800x600x24 -noreset" "$0" --inside-xvfb
fi

program=build/screenshot/src/ui/tabulon-forge
grab=build/screenshot/tests/ui/screen_grab
pids=()
trap 'for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done' EXIT

wait_for() {
  for ((i = 0; i < 100; i++)); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  echo "screenshot: gave up waiting for: $*" >&2
  exit 1
}
window_manager_up() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }

openbox >/dev/null 2>&1 &
pids+=($!)
wait_for window_manager_up
"$program" >/dev/null 2>&1 &
pids+=($!)
wait_for xdotool search --onlyvisible --class tabulon-forge
main=$(xdotool search --onlyvisible --class tabulon-forge | head -1)
sleep 1  # let openbox frame it and Qt paint it

info=$(xwininfo -id "$main")
x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
read -r left right top bottom < <(xprop -id "$main" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ,)
frame_x=$((x - left)) frame_y=$((y - top))
xdotool mousemove 0 0  # keep the pointer out of the picture
"$grab" docs/window.png "$frame_x" "$frame_y" 360 240

xdotool mousemove $((x + 100)) $((y + 130)) click 1 mousemove 0 0
sleep 0.5
"$grab" docs/window-help.png "$frame_x" "$frame_y" 360 240
echo "screenshot: docs/window.png, docs/window-help.png"
