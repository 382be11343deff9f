#!/usr/bin/env bash
# wine-run.sh PREFIX PROGRAM [ARGS...] — runs a Windows program under 64-bit Wine
# in PREFIX, preparing the prefix once and keeping one wineserver alive for it.
set -euo pipefail
prefix=$1; shift
here=$(cd "$(dirname "$0")" && pwd)
"$here/wine-prefix.sh" "$prefix"
# Wine's own errors only (a program that cannot start says why); no fixme or warning noise.
export WINEPREFIX=$prefix WINEDEBUG=${WINEDEBUG:--all,err+all} WINEDLLOVERRIDES="mscoree,mshtml="
exec /usr/lib/wine/wine64 "$@"
