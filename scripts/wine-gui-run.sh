#!/usr/bin/env bash
# wine-gui-run.sh PREFIX PROGRAM [ARGS...] — runs a Windows program that makes real
# windows under wine64 in PREFIX.
#   - Inside a ctest run: on the screen and wineserver of the run's session
#     (wine-gui-session.sh, PREFIX.session), shared by every windowed test.
#   - Otherwise on $DISPLAY when it is set, else on a private virtual screen
#     (1024x768, 24 bits) that lives exactly as long as PROGRAM.
# Listing a test program's tests needs no display.
#
# Wine's desktop process belongs to the prefix's wineserver and stays bound to the
# display it first met; once a private screen is gone, windows of later programs in
# that prefix never appear. So a run on a screen of its own ends the prefix's server
# before and after, and each such run gets a desktop on its own screen. Runs in one
# prefix must therefore not overlap (ctest: RESOURCE_LOCK).
#
# Each run starts and ends with no program of an earlier run left in the prefix: a
# test program that crashed or was killed on a timeout leaves the programs it started
# behind (Wine detaches them), and those would meet the next test as a first instance.
set -uo pipefail
prefix=$1; shift
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-env.sh"
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
session=$prefix.session

# Ends the Windows programs running in PREFIX except Wine's own (services, desktop),
# which live in C:\windows. Names what it ended on stderr.
EndLeftovers() {
  local pid command ended=()
  while read -r pid command; do
    case "${command,,}" in
      c:\\windows\\*) continue ;;
      [a-z]:\\*) ;;
      *) continue ;;
    esac
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$prefix" || continue
    kill -KILL "$pid" 2>/dev/null && ended+=("$pid $command")
  done < <(ps -eo pid=,args=)
  if [ ${#ended[@]} -gt 0 ]; then
    printf 'wine-gui-run: ended a program left running: %s\n' "${ended[@]}" >&2
  fi
}

if [ -f "$session" ]; then
  screenPid=$(sed -n 's/^XVFB_PID=//p' "$session")
  if [ -z "$screenPid" ] || [ "$(cat "/proc/$screenPid/comm" 2>/dev/null)" = Xvfb ]; then
    DISPLAY=$(sed -n 's/^DISPLAY=//p' "$session")
    export DISPLAY
    EndLeftovers
    "$here/wine-run.sh" "$prefix" "$@"
    status=$?
    EndLeftovers
    exit "$status"
  fi
  echo "wine-gui-run: the session's screen is gone; this run gets a screen of its own" >&2
  rm -f "$session"
fi

if [ -n "${DISPLAY:-}" ] || [[ " $* " == *" --gtest_list_tests "* ]]; then
  exec "$here/wine-run.sh" "$prefix" "$@"
fi

endServer() {
  WINEPREFIX=$prefix "$WINESERVER" -k >/dev/null 2>&1 || true
  WINEPREFIX=$prefix "$WINESERVER" -w >/dev/null 2>&1 || true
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
