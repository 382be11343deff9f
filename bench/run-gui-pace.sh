#!/usr/bin/env bash
# GUI scan pace: the scan panel of Kestrix.exe (driven through its windows) against
# kestrix-cli.exe scan of the same 20,000-entry tree, under wine64, in one run: each
# round times both, and the best of each is compared (target: at most 1.3x).
#
# usage: bench/run-gui-pace.sh [BUILD_DIR] [WORK_DIR]
#   PACE_ROUNDS  rounds (default 3)
#   BUILD_DIR  a win64 build with tests (default: build/win64)
#   WORK_DIR   where the tree lives (default: /tmp/kestrix-gui-pace; made once)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/wine-env.sh"
build=$(cd "${1:-$root/build/win64}" && pwd)
work=${2:-/tmp/kestrix-gui-pace}

cmake --build "$build" --target kestrix_gui_pace >/dev/null
pace=$build/tests/e2e/gui-pace.exe
cli=$build/src/cli/kestrix-cli.exe

# 200 folders of 100 entries: the folder itself and 99 empty files, a tenth of them
# of scanned types; nothing is found.
if [ ! -d "$work/tree" ]; then
  for folder in $(seq -w 0 199); do
    dir=$work/tree/folder$folder
    mkdir -p "$dir"
    (cd "$dir" && touch file{0..8}{0,1,2,4,5,6,7,8,9}.dat file{0..8}3.exe file9{0..8}.dat)
  done
fi
entries=$(find "$work/tree" -mindepth 1 | wc -l)
echo "tree: $entries entries"

. "$root/scripts/private-screen.sh"
cleanup() {
  [ -n "${WINEPREFIX:-}" ] && "$WINESERVER" -k >/dev/null 2>&1 || true
  StopPrivateScreen
}
trap cleanup EXIT
[ -n "${DISPLAY:-}" ] || StartPrivateScreen
prefix=$build/wineprefix-pace
"$root/scripts/wine-prefix.sh" "$prefix"
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The command line's own summary, printed to the same console, is left out of the table.
"$WINE64" "$pace" "$build/app" "$cli" "$work/tree" "${PACE_ROUNDS:-3}" | grep --line-buffered '^|'
