#!/usr/bin/env bash
# screenshot-app.sh [BUILD_DIR] [OUT_DIR] — starts BUILD_DIR/app/Kestrix.exe (a win64
# build; default build/win64) under wine64, on $DISPLAY or on a virtual display when
# there is none, and saves screenshots of the splash, the main window's panels and
# the small windows into OUT_DIR (default BUILD_DIR/screenshots).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build/win64}" && pwd)
out=${2:-$build/screenshots}
exe=$build/app/Kestrix.exe
[ -f "$exe" ] || { echo "screenshot-app: $exe is missing (build the win64 preset first)" >&2; exit 2; }
mkdir -p "$out"

# The step helper, built once per change of its source.
shots=$build/app-shots.exe
if [ ! -f "$shots" ] || [ "$here/app-shots/AppShots.cpp" -nt "$shots" ]; then
  x86_64-w64-mingw32-g++-posix -std=c++20 -O1 -municode -static -o "$shots" "$here/app-shots/AppShots.cpp"
fi

# shellcheck source=private-screen.sh
. "$here/private-screen.sh"
cleanup() {
  [ -n "${WINEPREFIX:-}" ] && /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  StopPrivateScreen
}
trap cleanup EXIT
[ -n "${DISPLAY:-}" ] || StartPrivateScreen

# After the display: the prefix's persistent server and its desktop process belong
# to the display they were started on.
prefix=$build/wineprefix-app
"$here/wine-prefix.sh" "$prefix"
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64

step() { "$wine" "$shots" "$@"; }
shot() {
  sleep "${2:-0.6}"
  import -window root "$out/$1.png"
  echo "screenshot-app: $out/$1.png"
}

(cd "$build/app" && exec "$wine" ./Kestrix.exe) &
step wait splash
shot splash 0.8
step gone splash
shot tray 0.5

# The control ids of the main window (see tools/list-control-ids).
a1=1003 a3=1004 a2=1005 label23=1118 label10=1121 label21=1123 label19=1124
step tray dblclick
step wait main
shot main-home
step click main $a1 && shot main-scan
step click main $a3 && step click main $label23 && shot main-quarantine
step click main $a2 && shot main-registry
step click main $a3 && shot main-home-again 0.3
step click main $label19 && step wait about && shot about
step click main $label21 && step wait status && shot status
step click main $label10 && step wait console && shot console
