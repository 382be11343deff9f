#!/usr/bin/env bash
# wine-run.sh PREFIX PROGRAM [ARGS...] — runs a Windows program under 64-bit Wine
# in PREFIX, preparing the prefix once and keeping one wineserver alive for it.
set -euo pipefail
prefix=$1; shift
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-env.sh"
"$here/wine-prefix.sh" "$prefix"
# Wine's own errors only (a program that cannot start says why); no fixme or warning noise.
export WINEPREFIX=$prefix WINEDEBUG=${WINEDEBUG:--all,err+all} WINEDLLOVERRIDES="mscoree,mshtml="
# The output goes through a file: a process the program leaves behind in the prefix (a
# console host of a child it started) would otherwise hold the caller's pipe open, and
# ctest waits for the pipe, not for the program.
output=$(mktemp)
trap 'rm -f "$output"' EXIT
set +e
"$WINE64" "$@" </dev/null >"$output" 2>&1
status=$?
set -e
cat "$output"
exit "$status"
