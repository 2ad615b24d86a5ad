#!/bin/sh
# Builds the bench preset (the release symbols, the two floor programs and the
# benchmark, in build/bench/), then prints the CPU time of each per run into a
# pipe, a regular file and a pseudo-terminal, the ratios of symbols to the
# floors, each beside the floor's ratio to a copy of itself, and the peak
# memory.
#   bench/run.sh [RUNS]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake --workflow --preset bench >/dev/null
build="$root/build/bench"
"$build/bench/startup_bench" "${1:-3000}" "$build/bench/symbols_floor_one_write" \
  "statement floor=$build/bench/symbols_floor_each_statement" "symbols=$build/symbols"
