#!/usr/bin/env bash
# End-to-end test of the Windows program under wine, driven like a user with
# xdotool: pick "单文件" with the keyboard, Browse to a text file (its path
# typed in ASCII, which xdotool types reliably), Start, confirm the "提示"
# box, compare the .rux bytes; then the same with "文件夹" and a folder of a
# UTF-8 and a GBK text file; close the window. Then start the program again
# with the path of a text file in a folder whose name holds a space and
# Chinese characters, and Start converts it at once; and with the path of the
# .rux file written, which Start restores at once. Needs DISPLAY and a wine
# prefix (scripts/test-windows.sh provides both).
#   windows_end_to_end_test.sh PATH/TO/tabulon-forge.exe [FAILURE.png]
# With the second argument, a failure leaves a picture of the screen.
set -euo pipefail
exe=$1
failure_picture=${2:-}
[[ -n ${DISPLAY:-} ]] || { echo "no DISPLAY: run me through scripts/test-windows.sh" >&2; exit 2; }

# The worked example: one, CR LF, two in abc.txt gives these 208 characters.
expected=PD94bWwgdmVyc2lvbj0iMS4wIiBlbmNvZGluZz0iVVRGLTgiPz4NCjx0ZW1wbGF0ZSB0aXRsZT0iYWJjIj4NCjxlbnRy
expected+=eSB0aXRsZT0iYWJjIj4NCjxjb250ZW50Pm9uZTwvY29udGVudD4NCjxjb250ZW50PnR3bzwvY29udGVudD4NCjwvZW50
expected+=cnk+DQo8L3RlbXBsYXRlPg==
# The folder texts/ below, as the Linux program converts it (bench/convert_folder).
expected_folder=PD94bWwgdmVyc2lvbj0iMS4wIiBlbmNvZGluZz0iVVRGLTgiPz4NCjx0ZW1wbGF0ZSB0aXRsZT0idGV4dHMiPg0K
expected_folder+=PGVudHJ5IHRpdGxlPSJhIj4NCjxjb250ZW50PmExPC9jb250ZW50Pg0KPGNvbnRlbnQ+YTI8L2NvbnRlbnQ+
expected_folder+=DQo8L2VudHJ5Pg0KPGVudHJ5IHRpdGxlPSJiIj4NCjxjb250ZW50PuS4rTwvY29udGVudD4NCjwvZW50cnk+
expected_folder+=DQo8L3RlbXBsYXRlPg==

work=$(mktemp -d /tmp/tabulon-e2e-XXXXXX)
program_pid=
cleanup() {
  if [[ -n $program_pid ]]; then kill "$program_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [[ -n $failure_picture ]]; then
    import -window root "$failure_picture" 2>/dev/null && echo "the screen: $failure_picture" >&2
  fi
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

# The visible window whose name matches $1 (xdotool ignores case, so the
# moving capital of the caption does not matter). A window closing during
# the search can make xdotool fail: the callers poll.
window_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
has_window_named() { [[ -n $(window_named "$1") ]]; }
no_window_named() { [[ -z $(window_named "$1") ]]; }
# Without a window manager keys go to the window under focus: focus it first.
keys_to() {
  xdotool windowfocus "$1"
  sleep 0.3
  xdotool key --delay 200 "${@:2}"
}

# Presses Start with the keys $1 (from where the focus is), waits for the
# 提示 box, checks that the .rux file $2 holds $3, and closes the box; $4
# says in which case.
start_and_expect() {
  read -ra keys <<<"$1"
  keys_to "$main" "${keys[@]}"
  wait_for 300 has_window_named '^提示$' || fail "no 提示 box after Start $4"
  [[ $(cat "$2" 2>/dev/null) == "$3" ]] || fail "$(basename "$2") holds the wrong bytes $4"
  keys_to "$(window_named '^提示$')" Return
  wait_for 100 no_window_named '^提示$' || fail "the box did not close $4"
}

program_running() { kill -0 "$program_pid" 2>/dev/null; }

# Clicks the close box, which wine draws at the right end of the caption, and
# waits for the program to end.
close_main_window() {
  eval "$(xdotool getwindowgeometry --shell "$main")"
  xdotool mousemove "$((X + WIDTH - 14))" "$((Y + 11))" click 1
  wait_for 100 bash -c "! kill -0 $program_pid" || fail "the program did not end after its window closed"
  program_pid=
}

cp "$exe" "$work/tabulon-forge.exe"
printf 'one\r\ntwo' >"$work/abc.txt"
mkdir "$work/texts"
printf 'a1\r\na2' >"$work/texts/a.txt"
printf '\xD6\xD0' >"$work/texts/b.txt"  # 中 in GBK
(cd "$work" && exec wine tabulon-forge.exe </dev/null >"$work/program.log" 2>&1) &
program_pid=$!

wait_for 300 has_window_named '^tabulon forge by pemwick$' || fail "no main window"
main=$(window_named '^tabulon forge by pemwick$')

# The mode list has the focus: Down picks "单文件", and once the list's wait
# has passed the focus is back on the list: Browse is one Tab away.
keys_to "$main" Down
sleep 1
keys_to "$main" Tab space
wait_for 300 has_window_named '^打开$' || fail "Browse opened no dialog"
dialog=$(window_named '^打开$')
xdotool windowfocus "$dialog"
sleep 0.3
xdotool type --delay 100 "$(winepath -w "$work/abc.txt" 2>/dev/null)"
xdotool key Return
wait_for 100 no_window_named '^打开$' || fail "the dialog did not take the file"
sleep 1

# Browse, disabled through its wait, passed the focus on to the next control
# that takes it, the help label (Start was disabled then): Start is one
# Shift+Tab back.
start_and_expect "shift+Tab space" "$work/abc.rux" "$expected" "in single-file mode"

# Start, disabled through the conversion, passed the focus on to the help
# label: Tab to the mode list, open it, pick "文件夹", and Tab to Browse.
keys_to "$main" Tab alt+Down Down Return
sleep 1
keys_to "$main" Tab space
wait_for 300 has_window_named '^选择文件夹$' || fail "Browse opened no folder dialog"
xdotool windowfocus "$(window_named '^选择文件夹$')"
sleep 0.3
xdotool type --delay 100 "$(winepath -w "$work/texts" 2>/dev/null)"
xdotool key Return
wait_for 100 no_window_named '^选择文件夹$' || fail "the folder dialog did not take the folder"
sleep 1
start_and_expect "shift+Tab space" "$work/texts.rux" "$expected_folder" "in folder mode"

close_main_window

# Starts the program with the path $1 given, as Windows passes a file dropped
# onto the .exe: the program takes it as Browse and OK would, so Start is
# enabled at once, two Tabs from the mode list.
start_with_path() {
  local given
  given=$(winepath -w "$1" 2>/dev/null)
  (cd "$work" && exec wine tabulon-forge.exe "$given" </dev/null >>"$work/program.log" 2>&1) &
  program_pid=$!
  wait_for 300 has_window_named '^tabulon forge by pemwick$' || fail "no main window with $1 given"
  main=$(window_named '^tabulon forge by pemwick$')
  ! has_window_named '^错误$' || fail "$1, given at start, was refused"
}

mkdir "$work/中文 目录"
printf 'one\r\ntwo' >"$work/中文 目录/abc.txt"
rm "$work/abc.rux"
start_with_path "$work/中文 目录/abc.txt"
start_and_expect "Tab Tab space" "$work/abc.rux" "$expected" "with the path given at start"
close_main_window

# A template given at start picks "模板还原": Start restores it into the
# program's folder, beside the abc.txt that it came from, under the next free
# name. (The shell's $(...) drops the last line feed.)
start_with_path "$work/abc.rux"
start_and_expect "Tab Tab space" "$work/abc (2).txt" $'\xef\xbb\xbfone\r\ntwo\r' \
  "with a template given at start"
[[ $(cat "$work/abc.txt") == $'one\r\ntwo' ]] || fail "the restore changed abc.txt"
close_main_window
echo "PASS"
