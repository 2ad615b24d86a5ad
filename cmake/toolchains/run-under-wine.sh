#!/bin/sh
# Runs a Windows program under wine: quiet, in the wine prefix PREFIX, never
# the home folder's, and with no desktop entries made. The prefix is made at
# the first start, once, under a lock, so that programs started together never
# make it twice and none of them sees wine's messages about making it.
#   run-under-wine.sh WINE PREFIX PROGRAM [ARGUMENT...]
set -eu
wine=$1
prefix=$2
shift 2
server=$(dirname "$wine")/wineserver
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe,mscoree,mshtml=d"
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$(dirname "$prefix")"
  flock "$prefix.lock" sh -c '
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      "$1" wineboot --init >/dev/null 2>&1
      "$2" -w
    fi' sh "$wine" "$server"
fi
exec "$wine" "$@"
