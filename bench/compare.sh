#!/bin/sh
# Compares two builds of symbols (a static-pie one against the static one, say)
# with the start-up benchmark: B's CPU time per run as a ratio of A's, paired
# within each round, into a pipe, a regular file and a pseudo-terminal, with
# the one-write floor beside them, which writes as many symbols as B's run in
# the same round (A's run draws its own). Builds the bench preset for the
# benchmark and the floor.
#   bench/compare.sh A B [RUNS]
set -eu
a=$(realpath "$1")
b=$(realpath "$2")
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake --workflow --preset bench >/dev/null
build="$root/build/bench"
"$build/bench/startup_bench" "${3:-3000}" "$build/bench/symbols_floor_one_write" "A=$a" "B=$b"
