#!/usr/bin/env bash
# The real console converter, as a script runs it: paths with Chinese
# characters and spaces arrive whole, its lines come out in UTF-8 on the
# right stream with the right exit status, on Windows also in Chinese on a
# console, and on Linux SIGINT and SIGTERM
# stop a conversion, leaving the earlier .rux as it was and no temporary
# file. (converter_test.cc runs the table of command lines in-process.)
#   convert_program_test.sh PATH/TO/tabulon-forge-convert[.exe] [RUNNER]
# RUNNER (scripts/wine-run.sh for the Windows program) starts the program.
set -euo pipefail
program=$(realpath "$1")
runner=${2:-}
export LC_ALL=C.UTF-8
windows=$runner
sep=/
[[ -z $windows ]] || sep=\\


work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() {
  echo "convert program test: FAIL: $*" >&2
  exit 1
}
run() { ${runner:+"$runner"} "$program" "$@"; }
# Runs the program and keeps its exit status and its two streams, without
# the Windows line ends.
run_keeping() {
  status=0
  run "$@" >stdout 2>stderr || status=$?
  output=$(tr -d '\r' <stdout)
  error=$(tr -d '\r' <stderr)
}
expect() {  # expect STATUS OUTPUT ERROR: what the last run_keeping gave
  [[ $status == "$1" ]] || fail "exit status $status, not $1 (stderr: $error)"
  [[ $output == "$2" ]] || fail "stdout: '$output', not '$2'"
  [[ $error == "$3" ]] || fail "stderr: '$error', not '$3'"
}

printf '第一行\r\n第二行\r\n' >'读书 笔记.txt'
mkdir '章节 一' out
printf 'a\r\n' >'章节 一/甲.txt'
printf 'b\r\n' >'章节 一/乙.txt'

# Into the current folder, then into -o DIR; the same bytes both times.
run_keeping '读书 笔记.txt' '章节 一'
expect 0 ".${sep}读书 笔记.rux"$'\n'".${sep}章节 一.rux" ""
# Lines end in CR LF on Windows, in LF on Linux.
if [[ -n $windows ]]; then
  [[ $(grep -c $'\r$' stdout) == 2 ]] || fail "lines without CR LF"
else
  ! grep -q $'\r' stdout || fail "a CR in the lines"
fi
run_keeping -q -o out '读书 笔记.txt' '章节 一'
expect 0 "" ""
cmp '读书 笔记.rux' 'out/读书 笔记.rux' || fail "different bytes in -o DIR"
cmp '章节 一.rux' 'out/章节 一.rux' || fail "different bytes in -o DIR"

# A short Big5 text ("開會"), which on its own reads as GB18030, read as Big5
# when the command line says so: the same template as its UTF-8 twin's.
mkdir big5 utf8 big5_out utf8_out
printf '\xB6\x7D\xB7\x7C\r\n' >big5/会议.txt
printf '開會\r\n' >utf8/会议.txt
run_keeping -q --encoding big5 -o big5_out big5/会议.txt
expect 0 "" ""
run_keeping -q -o utf8_out utf8/会议.txt
expect 0 "" ""
cmp big5_out/会议.rux utf8_out/会议.rux || fail "--encoding big5 read the text otherwise"

# A template restored twice: the second time beside the first, which stays.
# Listed, it shows its title and its entries' titles and line counts.
mkdir restored
run_keeping -j 1 -o restored '读书 笔记.rux' '读书 笔记.rux'
expect 0 "restored${sep}读书 笔记.txt"$'\n'"restored${sep}读书 笔记 (2).txt" ""
for restored in '读书 笔记.txt' '读书 笔记 (2).txt'; do
  cmp <(printf '\xef\xbb\xbf第一行\r\n第二行\r\n') "restored/$restored" || fail "restored bytes"
done
run_keeping --list '章节 一.rux'
expect 0 "章节 一"$'\n'"甲"$'\t'"1"$'\n'"乙"$'\t'"1" ""

run_keeping -o out '缺少的 文件.txt' '读书 笔记.txt'
expect 1 "out${sep}读书 笔记.rux" "tabulon-forge-convert: 缺少的 文件.txt: 请选择正确的txt文件。"
run_keeping --bogus '读书 笔记.txt'
expect 2 "" "tabulon-forge-convert: 未知的选项：--bogus"$'\n''用“tabulon-forge-convert --help”查看用法。'
run_keeping --help
[[ $status == 0 && $output == 用法：tabulon-forge-convert* && -z $error ]] || fail "--help"
run_keeping --version
expect 0 "tabulon-forge-convert 1.0.0" ""
if [[ -z $windows ]]; then
  # A line that standard output cannot take fails the run.
  status=0
  run --version >/dev/full 2>stderr || status=$?
  [[ $status == 1 && $(<stderr) == "tabulon-forge-convert: 无法写入标准输出。" ]] ||
    fail "a full standard output: status $status, $(<stderr)"
fi

# On Windows, wine makes a console for a terminal, which `script` gives it.
on_console() { script -qc "$(printf '%q ' "$runner" "$program" "$@")" /dev/null; }

if [[ -n $windows ]]; then
  # To a console the lines go through the console API: the Chinese shows
  # right although the console's code page is 936.
  console=$(on_console '缺少的 文件.txt' | tr -d '\r' | sed 's/\x1b\[[0-9;?]*[A-Za-z]//g')
  [[ $console == *"tabulon-forge-convert: 缺少的 文件.txt: 请选择正确的txt文件。"* ]] ||
    fail "on the console: $console"
fi

# A stop while a large file is converted: wait until its temporary file is
# there, then stop it; the run fails, the earlier big.rux stays as it was and
# no temporary file is left.
yes '这是一行很长的文本，用来让转换持续一段时间。' | head -c 300M >big.txt || true  # yes ends by SIGPIPE
wait_for_temporary_file() {
  for _ in $(seq 1 3000); do
    compgen -G 'out/.tabulon-*.tmp' >/dev/null && return 0
    sleep 0.01
  done
  return 1
}
check_stopped() {  # check_stopped HOW
  [[ $status == 1 ]] || fail "$1: exit status $status"
  [[ $(tr -d '\r' <stderr) == "tabulon-forge-convert: big.txt: 转换已取消。" ]] ||
    fail "$1: $(<stderr)"
  [[ $(<out/big.rux) == earlier ]] || fail "$1: the earlier big.rux changed"
  ! compgen -G 'out/.tabulon-*.tmp' >/dev/null || fail "$1: a temporary file is left"
}

# A stream whose reader has gone (`| true`, made certain: the pipe has no
# reader before the first line) stops the run as Ctrl+C does, from the first
# line that it cannot take on: the job still running fails and writes
# nothing, and the status is 1.
mkfifo pipe
for stream in output error; do
  printf 'earlier' >out/big.rux
  exec 3<>pipe 4>pipe 3<&-
  status=0
  if [[ $stream == output ]]; then
    run -j 2 -o out '读书 笔记.txt' big.txt >&4 2>stderr || status=$?
    [[ $(tr -d '\r' <stderr) == "tabulon-forge-convert: big.txt: 转换已取消。" ]] ||
      fail "closed standard output: $(<stderr)"
  else
    run -j 2 -o out '缺少的 文件.txt' big.txt >stdout 2>&4 || status=$?
    [[ ! -s stdout ]] || fail "closed standard error: $(<stdout)"
  fi
  exec 4>&-
  [[ $status == 1 ]] || fail "closed standard $stream: exit status $status"
  [[ $(<out/big.rux) == earlier ]] || fail "closed standard $stream: the earlier big.rux changed"
  ! compgen -G 'out/.tabulon-*.tmp' >/dev/null || fail "closed standard $stream: a temporary file is left"
done

if [[ -n $windows ]]; then
  # Ctrl+C typed on the console, once the conversion has started. The
  # terminal may also send SIGINT to the shell that script starts, which
  # must live on to write the status.
  printf 'earlier' >out/big.rux
  rm -f status
  {
    wait_for_temporary_file || fail "Ctrl+C: no temporary file seen"
    printf '\003'
    for _ in $(seq 1 6000); do
      [[ -s status ]] && break
      sleep 0.01
    done
  } | script -qc "trap : INT; $(printf '%q ' "$runner" "$program" -o out big.txt) 2>stderr; echo \$? >status" \
    /dev/null >/dev/null
  [[ -s status ]] || fail "Ctrl+C: the program did not end"
  status=$(<status)
  check_stopped Ctrl+C
  echo "convert program test: passed"
  exit 0
fi

# Job control keeps SIGINT from being ignored by a program started in the
# background.
set -m
for signal in INT TERM; do
  printf 'earlier' >out/big.rux
  "$program" -o out big.txt >stdout 2>stderr &
  pid=$!
  wait_for_temporary_file || fail "SIG$signal: no temporary file seen"
  kill -s "$signal" "$pid"
  status=0
  wait "$pid" || status=$?
  check_stopped "SIG$signal"
done
echo "convert program test: passed"
