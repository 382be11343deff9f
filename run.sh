#!/usr/bin/env bash
# ./run.sh            — installs what is missing, builds the Windows program (win64
#                       preset), stages its ApplicationFolder (<build>/app) and starts
#                       Kestrix.exe under wine64: on $DISPLAY, or, when there is none,
#                       on a virtual display, saving screenshots of the splash and the
#                       main window's panels into <build>/screenshots.
# ./run.sh cli ARGS…  — builds kestrix-cli natively, optimised (the release preset, as
#                       the Linux package has it), and runs it on the staged folder
#                       (for example ./run.sh cli testfile /tmp/t, ./run.sh cli scan /tmp/t).
#                       Other first words go to the CLI too (./run.sh scan DIR).
# KESTRIX_BUILD_DIR overrides the build folder of either.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/wine-env.sh
./scripts/install-deps.sh

if [ $# -gt 0 ]; then
  [ "$1" = "cli" ] && shift
  build=${KESTRIX_BUILD_DIR:-build/release}
  cmake --preset release -B "$build" >/dev/null
  cmake --build "$build" --target kestrix-cli kestrix_app_folder >/dev/null
  build=$(cd "$build" && pwd)
  exec "$build/src/cli/kestrix-cli" --app-dir "$build/app" "$@"
fi

build=${KESTRIX_BUILD_DIR:-build/win64}
cmake --preset win64 -B "$build" >/dev/null
cmake --build "$build" --target Kestrix kestrix_app_folder >/dev/null
build=$(cd "$build" && pwd)

if [ -z "${DISPLAY:-}" ]; then
  exec ./scripts/screenshot-app.sh "$build" "$build/screenshots"
fi
prefix=$build/wineprefix-app
./scripts/wine-prefix.sh "$prefix"
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cd "$build/app"
status=0
"$WINE64" ./Kestrix.exe || status=$?
"$WINESERVER" -k >/dev/null 2>&1 || true
exit "$status"
