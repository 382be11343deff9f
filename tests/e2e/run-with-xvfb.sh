#!/usr/bin/env bash
# run-with-xvfb.sh PROGRAM [ARGS...] — runs PROGRAM with an X display: the current one
# when DISPLAY is set, otherwise a private virtual screen (1024x768, 24 bits) that
# lives exactly as long as PROGRAM. Listing the tests needs no display.
set -uo pipefail
if [ -n "${DISPLAY:-}" ] || [[ " $* " == *" --gtest_list_tests "* ]]; then
  exec "$@"
fi
numberFile=$(mktemp)
# -displayfd lets the server pick a free display number itself, so parallel runs
# never race for one.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$numberFile" </dev/null >/dev/null 2>&1 &
xvfb=$!
cleanup() {
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  rm -f "$numberFile"
}
trap cleanup EXIT
for _ in $(seq 200); do
  [ -s "$numberFile" ] && break
  if ! kill -0 "$xvfb" 2>/dev/null; then
    echo "run-with-xvfb.sh: Xvfb did not start" >&2
    exit 2
  fi
  sleep 0.05
done
if [ ! -s "$numberFile" ]; then
  echo "run-with-xvfb.sh: Xvfb gave no display number within 10 s" >&2
  exit 2
fi
export DISPLAY=":$(head -n 1 "$numberFile")"
"$@"
