#!/bin/sh
# Runs a Windows program under wine: quiet, in the wine prefix PREFIX (made at
# its first start), never the home folder's, and with no desktop entries made.
#   run-under-wine.sh WINE PREFIX PROGRAM [ARGUMENT...]
wine=$1
prefix=$2
shift 2
WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe,mscoree,mshtml=d" \
  exec "$wine" "$@"
