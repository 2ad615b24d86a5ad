#!/bin/sh
# Runs a Windows program under wine: quiet, in the wine prefix PREFIX, never
# the home folder's, and with no desktop entries made.
#   run-under-wine.sh WINE PREFIX PROGRAM [ARGUMENT...]
#
# The prefix's server is started here, under a lock, with wine's own programs
# (services.exe and the rest, which live as long as the server) apart from the
# caller's output, and it stays 10 seconds after its last program, so that
# programs run one after another share it. A server that wine starts for a
# program ends with that program, its own programs hold the caller's output
# open while it ends, and the next program could meet it as it goes. The first
# start makes the prefix, and no program sees wine's messages about making it.
set -eu
wine=$1
prefix=$2
shift 2
server=$(dirname "$wine")/wineserver
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe,mscoree,mshtml=d"
mkdir -p "$prefix"
# The lock is on descriptor 9, which the server and wine's programs must not
# keep: they would hold it as long as they live.
{
  flock 9
  status=0
  "$server" -p10 </dev/null >/dev/null 2>&1 9>&- || status=$?
  case $status in
    0)
      "$wine" wineboot --init </dev/null >/dev/null 2>&1 9>&- || {
        echo "run-under-wine.sh: wine could not start its programs in $prefix (wineboot --init failed)" >&2
        exit 1
      }
      ;;
    2) ;; # the server already runs
    *)
      echo "run-under-wine.sh: the wine server of $prefix did not start (status $status)" >&2
      exit 1
      ;;
  esac
} 9>"$prefix.lock"
exec "$wine" "$@"
