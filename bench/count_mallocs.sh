#!/bin/sh
# Counts, under gdb, the heap allocation calls the release symbols makes from
# main() on, and prints the count (0 expected). bench/run.sh builds it.
#   bench/count_mallocs.sh [PROGRAM]
set -eu
program=${1:-"$(cd "$(dirname "$0")/.." && pwd)/build/bench/symbols"}
if [ ! -x "$program" ]; then
  echo "no program to count at $program: run bench/run.sh first" >&2
  exit 1
fi
set --
for function in malloc calloc realloc aligned_alloc posix_memalign memalign; do
  set -- "$@" -ex "break $function" -ex "ignore \$bpnum 1000000"
done
gdb -q -batch -nx -ex 'set pagination off' -ex 'set breakpoint pending off' \
  -ex 'break main' -ex 'run >/dev/null' "$@" -ex 'continue' -ex 'info breakpoints' \
  "$program" 2>&1 |
  awk '/^[0-9]+ +breakpoint/ { counted = ($0 !~ / in main/) }
       /already hit/ && counted { hits += $4 }
       /exited/ { print; exited = 1 }
       END {
         if (!exited) { print "the program did not run to its end under gdb"; exit 1 }
         print "allocation calls from main on: " hits + 0
       }'
