#!/bin/sh
# Compares two builds of symbols (a static-pie one against the static one, say)
# with the start-up benchmark: B's CPU time per run as a ratio of A's, paired
# within each round, into a pipe, a regular file and a pseudo-terminal, with
# the one-write floor beside them. Builds the bench preset for the benchmark
# and the floor.
#   bench/compare.sh A B [RUNS]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
programs=$(mktemp -d)
trap 'rm -rf "$programs"' EXIT
cp "$1" "$programs/symbols-a"
cp "$2" "$programs/symbols-b"
cd "$root"
cmake --workflow --preset bench >/dev/null
build="$root/build/bench"
# The benchmark's second and third programs are A and B: its ratio of the third
# to the second is B to A.
"$build/bench/startup_bench" "$build/bench/symbols_floor_one_write" "$programs/symbols-a" \
  "$programs/symbols-b" "${3:-3000}" |
  sed -e 's/symbols to the statement floor/B to A/' \
    -e 's/symbols to the one-write floor/B to the one-write floor/' \
    -e 's/statement floor \([0-9]* KiB\), symbols/A \1, B/' \
    -e 's/statement floor /A               /' -e 's/^  symbols   /  B         /'
