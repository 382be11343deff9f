#!/usr/bin/env bash
# with-display.sh PROGRAM [ARGS...] — runs PROGRAM with an X display for Wine's
# windows: the current one, or a virtual one when none is set. Listing the tests
# needs no display.
set -euo pipefail
if [ -n "${DISPLAY:-}" ] || [[ " $* " == *" --gtest_list_tests "* ]]; then
  exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1024x768x24" "$@"
