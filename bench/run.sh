#!/bin/sh
# Builds the release symbols, the floor program and the benchmark in
# build-bench/, then prints the CPU time ratio and the peak memory of each.
#   bench/run.sh [RUNS]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSYMBOLS_TESTS=OFF \
  -DSYMBOLS_BENCH=ON >/dev/null
cmake --build "$build" --parallel --target symbols symbols_floor startup_bench >/dev/null
"$build/bench/startup_bench" "$build/bench/symbols_floor" "$build/symbols" "${1:-3000}"
