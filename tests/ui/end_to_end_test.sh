#!/usr/bin/env bash
# End-to-end test of the real program, driven like a user with xdotool on an
# X display (ctest runs it under `xvfb-run -a`), with openbox as the window
# manager when it is installed:
# pick "单文件", Browse to a file whose name is Chinese, Start, confirm the
# box, check the .rux bytes; then pick "文件夹", Browse to a folder of three
# text files, Start, check its .rux bytes; close the window. Then start the
# program again with that folder's path (relative to the current folder), and
# Start converts it at once; and once more with the .rux written, which Start
# restores at once into a folder of text files. The user's configuration
# folder then holds nothing of the program's.
#   end_to_end_test.sh PATH/TO/tabulon-forge [PATH/TO/screen_grab FAILURE.png]
# With the last two, a failure leaves a picture of the screen.
# By default the program runs as a portable copy in a folder of its own, where
# the .rux must appear. With TABULON_E2E_INSTALLED=1 it runs where it is, as an
# installed copy (or one whose folder it cannot write), with a home folder of
# its own whose documents folder xdg-user-dirs names 文档: the .rux must appear
# in 文档/Tabulon Forge and nowhere else. TABULON_E2E_USER=name (as root)
# runs it as that user.
set -euo pipefail
program=$1
screen_grab=${2:-}
failure_picture=${3:-}
[[ -n ${DISPLAY:-} ]] || { echo "no DISPLAY: run me under xvfb-run -a" >&2; exit 2; }
unset QT_QPA_PLATFORM  # ctest may set offscreen for the other tests
export LC_ALL=C.UTF-8  # bash and xdotool read the Chinese characters as such

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [[ -n $screen_grab && -n $failure_picture ]]; then
    "$screen_grab" "$failure_picture" 2>/dev/null && echo "the screen: $failure_picture" >&2
  fi
  echo "--- the program's output:" >&2
  cat "$work/program.log" >&2 2>/dev/null || true
  exit 1
}

# Waits up to $1 tenths of a second for the command after it to succeed.
wait_for() {
  local tenths=$1
  shift
  for ((i = 0; i < tenths; i++)); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  return 1
}

# The visible window whose name is exactly $1.
window_named() { xdotool search --onlyvisible --name "^$1\$" | head -1; }
has_window_named() { [[ -n $(window_named "$1") ]]; }
no_window_named() { [[ -z $(window_named "$1") ]]; }
# How many visible windows the program has: the main window, and its list
# while that is open.
program_windows() { xdotool search --onlyvisible --class tabulon-forge | wc -l; }

# Sets x, y, width, height to the window's client area on the screen.
geometry() {
  local info
  info=$(xwininfo -id "$1")
  x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
  y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
  width=$(awk '/Width:/ {print $2}' <<<"$info")
  height=$(awk '/Height:/ {print $2}' <<<"$info")
}

# Clicks at ($2, $3) in the client area of window $1.
click_in() {
  geometry "$1"
  xdotool mousemove "$((x + $2))" "$((y + $3))" click 1
}

# Types $1. xdotool maps a character that the keyboard lacks onto a spare
# key just for its key press and maps it back at once, which races with the
# program reading the new mapping: so first give each such character a spare
# key of its own, for good.
type_text() {
  local text=$1 spare character code
  mapfile -t spare < <(xmodmap -pke | awk 'NF == 3 && $1 == "keycode" {print $2}')
  local -A bound=()
  local i=0
  while IFS= read -r -n1 character; do
    [[ -z $character || $character == [[:ascii:]] || -n ${bound[$character]:-} ]] && continue
    ((i < ${#spare[@]})) || fail "no spare key for $character"
    printf -v code 'U%04X' "'$character"
    xmodmap -e "keycode ${spare[i]} = $code $code"
    bound[$character]=${spare[i]}
    ((++i))
  done < <(printf '%s' "$text")
  sleep 0.3  # the program reads the new mapping
  xdotool type --delay 30 -- "$text"
}

# A key held down for long on a busy machine must not repeat.
xset r off

mkdir "$work/输入"
printf 'one\r\ntwo' >"$work/输入/笔记 一.txt"
# A folder of three text files: GBK (中文, 第二行), UTF-8 under a Chinese
# name, and an empty one, which gets no entry.
mkdir "$work/mixed"
printf '\xd6\xd0\xce\xc4\r\n\xb5\xda\xb6\xfe\xd0\xd0' >"$work/mixed/gbk.txt"
printf '一\r\n二\r\n' >"$work/mixed/笔记.txt"
: >"$work/mixed/empty.txt"
# The program keeps no settings: its user's configuration folder stays as it
# was.
mkdir "$work/config"
if [[ -n ${TABULON_E2E_INSTALLED:-} ]]; then
  home=$work/home
  mkdir "$home"
  # shellcheck disable=SC2016  # $HOME as xdg-user-dirs writes it
  printf 'XDG_DOCUMENTS_DIR="$HOME/文档"\n' >"$work/config/user-dirs.dirs"
  run_directory="$home/文档/Tabulon Forge"
  run=(env HOME="$home" XDG_CONFIG_HOME="$work/config" "$program")
  if [[ -n ${TABULON_E2E_USER:-} ]]; then
    chmod 755 "$work" "$work/输入" "$work/mixed"
    chown -R "$TABULON_E2E_USER" "$home" "$work/config"
    xhost "+si:localuser:$TABULON_E2E_USER" >/dev/null
    run=(runuser -u "$TABULON_E2E_USER" -- "${run[@]}")
  fi
else
  # A folder of its own: that is its run directory, where the .rux appears.
  cp "$program" "$work/tabulon-forge"
  program=$work/tabulon-forge
  run_directory=$work
  run=(env XDG_CONFIG_HOME="$work/config" "$program")
fi

if command -v openbox >/dev/null; then
  openbox >"$work/openbox.log" 2>&1 &
  pids+=($!)
  window_manager_up() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
  wait_for 100 window_manager_up || fail "openbox did not start: $(cat "$work/openbox.log")"
  window_manager=yes
fi

(cd / && exec "${run[@]}") >"$work/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")
wait_for 150 xdotool search --onlyvisible --class tabulon-forge || fail "no window"
main=$(xdotool search --onlyvisible --class tabulon-forge | head -1)

# The window definition: outer size 360 x 240 with the frame, centred.
geometry "$main"
read -r frame_left frame_right frame_top frame_bottom < <(
  xprop -id "$main" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ,) || true
frame_left=${frame_left:-0} frame_right=${frame_right:-0}
frame_top=${frame_top:-0} frame_bottom=${frame_bottom:-0}
outer_width=$((width + frame_left + frame_right))
outer_height=$((height + frame_top + frame_bottom))
echo "client ${width}x${height} at $x,$y; frame $frame_left,$frame_right,$frame_top,$frame_bottom"
[[ $outer_width == 360 && $outer_height == 240 ]] ||
  fail "outer size ${outer_width}x${outer_height}, not 360x240"
read -r screen_width screen_height < <(xdpyinfo | awk '/dimensions:/ {split($2, s, "x"); print s[1], s[2]}')
[[ $((x - frame_left)) == $(((screen_width - 360) / 2)) &&
  $((y - frame_top)) == $(((screen_height - 240) / 2)) ]] || fail "not centred"

# The caption moves.
first_caption=$(xdotool getwindowname "$main")
caption_moved() { [[ $(xdotool getwindowname "$main") != "$first_caption" ]]; }
wait_for 20 caption_moved || fail "the caption stands still"

# Picks the item $1 (from 0) of the list's three: open the list, then click
# the middle of the item.
pick_mode() {
  click_in "$main" 36 14
  wait_for 50 list_open || fail "the mode list did not open"
  popup=$(xdotool search --onlyvisible --class tabulon-forge | grep -vx "$main" | head -1)
  sleep 0.6  # the list ignores a release that comes as soon as it opened
  geometry "$popup"
  click_in "$popup" $((width / 2)) $((height * (2 * $1 + 1) / 6))
  wait_for 50 eval '! list_open' || fail "the mode list did not close"
  sleep 0.5  # SelectMode's wait
}
list_open() { (($(program_windows) > 1)); }

# Clicks Browse, and in the dialog named $1 types the path $2 and takes it.
browse_to() {
  click_in "$main" $((230 + 28)) $((4 + 10))
  wait_for 100 has_window_named "$1" || fail "no dialog named $1"
  dialog=$(window_named "$1")
  xdotool windowactivate --sync "$dialog" 2>/dev/null || true
  # Typing can still go wrong on a machine under load: then type it again.
  for attempt in 1 2 3; do
    xdotool key ctrl+a
    type_text "$2"
    sleep 0.3
    xdotool key Return
    wait_for 20 no_window_named "$1" && break
    xdotool key Return  # the first one may have gone to the completer's list
    wait_for 20 no_window_named "$1" && break
    echo "the dialog did not take $2; typing it again" >&2
  done
  no_window_named "$1" || fail "the dialog did not take $2"
  wait_for 50 no_window_named "错误" || true
  has_window_named "错误" && fail "$2 was refused"
  sleep 0.5  # BrowseForFile's wait
}

# Clicks Start and confirms the success box with Return.
start_conversion() {
  click_in "$main" $((294 + 28)) $((4 + 10))
  wait_for 100 has_window_named "提示" || fail "no box titled 提示"
  box=$(window_named "提示")
  xdotool windowactivate --sync "$box" 2>/dev/null || true
  xdotool key Return
  wait_for 50 no_window_named "提示" || fail "the box did not close"
}

# Checks that the file $1 holds exactly the Base64 of the document on stdin.
check_rux() {
  local expected
  expected=$(base64 -w0)
  [[ -f $1 ]] || fail "no $1"
  [[ $(cat "$1") == "$expected" ]] || fail "$1: bytes differ"
  [[ $(wc -c <"$1") == "${#expected}" ]] || fail "$1 has extra bytes"
}

pick_mode 0  # 单文件

# Browse: the dialog opens with Qt's Chinese texts; type the path, OK.
browse_to "打开" "$work/输入/笔记 一.txt"
start_conversion
# The .rux file: the Base64 of the template document, byte for byte.
printf '<?xml version="1.0" encoding="UTF-8"?>\r\n<template title="笔记 一">\r\n<entry title="笔记 一">\r\n<content>one</content>\r\n<content>two</content>\r\n</entry>\r\n</template>' |
  check_rux "$run_directory/笔记 一.rux"
[[ $run_directory == "$work" || ! -e "$(dirname "$program")/笔记 一.rux" ]] ||
  fail "a .rux next to the program"

# Folder mode: the folder dialog, one entry per text file that has lines, in
# natural order of the names (gbk before 笔记).
pick_mode 1  # 文件夹
browse_to "查找目录" "$work/mixed"
start_conversion
printf '<?xml version="1.0" encoding="UTF-8"?>\r\n<template title="mixed">\r\n<entry title="gbk">\r\n<content>中文</content>\r\n<content>第二行</content>\r\n</entry>\r\n<entry title="笔记">\r\n<content>一</content>\r\n<content>二</content>\r\n</entry>\r\n</template>' |
  check_rux "$run_directory/mixed.rux"

# Closes the window; the program ends cleanly. Without a window manager to
# close it, the program is ended.
close_program() {
  if [[ -n ${window_manager:-} ]]; then
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    xdotool key alt+F4
    wait_for 100 eval '! kill -0 "$program_pid"' || fail "the program did not end on close"
    wait "$program_pid" || fail "the program ended with status $?"
  else
    kill "$program_pid"
    wait "$program_pid" || true
  fi
}
close_program

# Starts the program with the path $1 (as "Open with" in a file manager gives
# it), which it takes as Browse and OK would, so that Start is enabled at
# once; then clicks Start.
start_with_path() {
  (cd "$work" && exec "${run[@]}" "$1") >>"$work/program.log" 2>&1 &
  program_pid=$!
  pids+=("$program_pid")
  wait_for 150 xdotool search --onlyvisible --class tabulon-forge || fail "no window with $1 given"
  main=$(xdotool search --onlyvisible --class tabulon-forge | head -1)
  has_window_named "错误" && fail "$1, given at start, was refused"
  sleep 0.5  # let the window manager place it
  start_conversion
}

rm "$run_directory/mixed.rux"
start_with_path mixed
printf '<?xml version="1.0" encoding="UTF-8"?>\r\n<template title="mixed">\r\n<entry title="gbk">\r\n<content>中文</content>\r\n<content>第二行</content>\r\n</entry>\r\n<entry title="笔记">\r\n<content>一</content>\r\n<content>二</content>\r\n</entry>\r\n</template>' |
  check_rux "$run_directory/mixed.rux"
close_program

# A template given at start picks "模板还原": Start restores it into a folder
# named after the template, one text file per entry, each with a byte-order
# mark and CR LF after every line; in a portable copy's folder, which holds
# the folder converted, under the next free name. (The shell's $(...) drops
# the last LF.)
restored=$run_directory/mixed
[[ $run_directory != "$work" ]] || restored="$work/mixed (2)"
start_with_path "$run_directory/mixed.rux"
[[ $(cat "$restored/gbk.txt") == $'\xef\xbb\xbf中文\r\n第二行\r' ]] || fail "$restored/gbk.txt"
[[ $(cat "$restored/笔记.txt") == $'\xef\xbb\xbf一\r\n二\r' ]] || fail "$restored/笔记.txt"
close_program
if grep -E 'ERROR|runtime error|Sanitizer' "$work/program.log"; then fail "sanitizer report"; fi
left=$(find "$work/config" -mindepth 1 ! -name user-dirs.dirs)
[[ -z $left ]] || fail "the program left settings behind: $left"
if [[ -n ${TABULON_E2E_INSTALLED:-} ]]; then
  left=$(find "$home" -type f ! -path "$run_directory/笔记 一.rux" ! -path "$run_directory/mixed.rux" \
    ! -path "$run_directory/mixed/*.txt")
  [[ -z $left ]] || fail "the program left files in its home folder: $left"
fi
echo "end-to-end: passed"
