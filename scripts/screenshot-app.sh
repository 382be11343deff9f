#!/usr/bin/env bash
# screenshot-app.sh [BUILD_DIR] [OUT_DIR] — starts BUILD_DIR/app/Kestrix.exe (a win64
# build; default build/win64) under wine64, on $DISPLAY or on a virtual display when
# there is none, and saves screenshots of the splash, the main window's panels and
# the small windows into OUT_DIR (default BUILD_DIR/screenshots). The steps are the
# build's app-shots program (tests/e2e/app-shots), which finds controls by name.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-env.sh"
build=$(cd "${1:-$here/../build/win64}" && pwd)
out=${2:-$build/screenshots}
exe=$build/app/Kestrix.exe
[ -f "$exe" ] || { echo "screenshot-app: $exe is missing (build the win64 preset first)" >&2; exit 2; }
mkdir -p "$out"
out=$(cd "$out" && pwd)

# Brought up to date with the build it belongs to.
cmake --build "$build" --target kestrix_app_shots >/dev/null
shots=$build/tests/e2e/app-shots.exe
[ -f "$shots" ] || { echo "screenshot-app: $shots is missing (a win64 build with tests)" >&2; exit 2; }

# shellcheck source=private-screen.sh
. "$here/private-screen.sh"
cleanup() {
  [ -n "${WINEPREFIX:-}" ] && "$WINESERVER" -k >/dev/null 2>&1 || true
  StopPrivateScreen
}
trap cleanup EXIT
[ -n "${DISPLAY:-}" ] || StartPrivateScreen

# After the display: the prefix's persistent server and its desktop process belong
# to the display they were started on.
prefix=$build/wineprefix-app
"$here/wine-prefix.sh" "$prefix"
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

"$WINE64" "$shots" "$build/app" "$out" | sed 's/^app-shots:/screenshot-app:/'
