# Functions that the benchmark scripts share; sourced, not run.

# Prints the wall time of the command, in nanoseconds.
nanoseconds() {
  local start
  start=$(date +%s%N)
  "$@"
  echo $(($(date +%s%N) - start))
}

# Prints the median of the nanosecond figures on stdin, in seconds.
median_seconds() { sort -n | awk '{ t[NR] = $1 } END { printf "%.3f", t[int((NR + 1) / 2)] / 1e9 }'; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v v="$1" -v max="$2" 'BEGIN { print (v <= max ? "ok" : "MISSED") }'; }
