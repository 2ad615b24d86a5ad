#!/bin/sh
# Builds the bench preset (the release symbols, the two floor programs and the
# benchmark, in build/bench/), then prints the CPU time of each per run into a
# pipe and into a regular file, the ratios of symbols to the floors, and the
# peak memory.
#   bench/run.sh [RUNS]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake --workflow --preset bench >/dev/null
build="$root/build/bench"
"$build/bench/startup_bench" "$build/bench/symbols_floor_one_write" \
  "$build/bench/symbols_floor_each_statement" "$build/symbols" "${1:-3000}"
