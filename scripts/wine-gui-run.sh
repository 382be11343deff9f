#!/usr/bin/env bash
# wine-gui-run.sh PREFIX PROGRAM [ARGS...] — runs a Windows program that makes real
# windows under wine64 in PREFIX: on the current display when DISPLAY is set,
# otherwise on a private virtual screen (1024x768, 24 bits) that lives exactly as
# long as PROGRAM. Listing a test program's tests needs no display.
#
# Wine's desktop process belongs to the prefix's wineserver and stays bound to the
# display it first met; once a private screen is gone, windows of later programs
# in that prefix never appear. So with a private screen the prefix's server is ended
# before and after the run, and each run gets a desktop on its own screen. Runs in
# one prefix must therefore not overlap (ctest: RESOURCE_LOCK).
set -uo pipefail
prefix=$1; shift
here=$(cd "$(dirname "$0")" && pwd)
if [ -n "${DISPLAY:-}" ] || [[ " $* " == *" --gtest_list_tests "* ]]; then
  exec "$here/wine-run.sh" "$prefix" "$@"
fi

endServer() {
  WINEPREFIX=$prefix /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  WINEPREFIX=$prefix /usr/lib/wine/wineserver -w >/dev/null 2>&1 || true
}

# shellcheck source=private-screen.sh
. "$here/private-screen.sh"
cleanup() {
  endServer
  StopPrivateScreen
}
trap cleanup EXIT
StartPrivateScreen || exit 2
endServer
"$here/wine-run.sh" "$prefix" "$@"
