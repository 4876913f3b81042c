# Functions that the benchmark scripts share; sourced, not run.

# Builds the targets given in the build folder BUILD_DIR (such as
# build/release), or configures and builds them in build-bench/ of the
# source tree `$root`; sets `build` to the folder.
build_tools() {
  build=${BUILD_DIR:-}
  if [[ -z $build ]]; then
    build=$root/build-bench
    cmake -S "$root" -B "$build" -DTABULON_BUILD_UI=OFF -DTABULON_BUILD_BENCH=ON >/dev/null
  fi
  cmake --build "$build" -j 2 --target "$@" >/dev/null
}

# Prints the wall time of the command, in nanoseconds. What runs before
# wrote reaches the disk first: writes that the system puts off (all but the
# job's, which end with fsync) would otherwise fall into the next run's time.
nanoseconds() {
  local start
  sync
  start=$(date +%s%N)
  "$@"
  echo $(($(date +%s%N) - start))
}

# Prints the median of the nanosecond figures on stdin, in seconds.
median_seconds() { sort -n | awk '{ t[NR] = $1 } END { printf "%.3f", t[int((NR + 1) / 2)] / 1e9 }'; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v v="$1" -v max="$2" 'BEGIN { print (v <= max ? "ok" : "MISSED") }'; }
