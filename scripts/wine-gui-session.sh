#!/usr/bin/env bash
# wine-gui-session.sh start|stop PREFIX — the one X screen and the one wineserver that
# every windowed test program of a ctest run shares (the ctest fixture "wine_gui" runs
# "start" before the first windowed test and "stop" after the last one).
#
# Wine's desktop process belongs to the prefix's wineserver and stays bound to the
# display it first met, so "start" ends any server the prefix still has, then starts
# the screen (or takes $DISPLAY when one is set), and only then the persistent server.
# Both live until "stop". The screen's number and Xvfb's pid are kept in PREFIX.session,
# where wine-gui-run.sh finds them.
set -uo pipefail
action=${1:-}
prefix=${2:-}
[ -n "$prefix" ] && { [ "$action" = start ] || [ "$action" = stop ]; } ||
  { echo "usage: wine-gui-session.sh start|stop PREFIX" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-env.sh"
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
session=$prefix.session

EndServer() {
  WINEPREFIX=$prefix "$WINESERVER" -k >/dev/null 2>&1 || true
  WINEPREFIX=$prefix "$WINESERVER" -w >/dev/null 2>&1 || true
}

# Ends the Xvfb an earlier "start" left: only that pid, and only while it is still Xvfb.
EndScreen() {
  [ -f "$session" ] || return 0
  local pid
  pid=$(sed -n 's/^XVFB_PID=//p' "$session")
  if [ -n "$pid" ] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = Xvfb ]; then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  fi
  rm -f "$session"
}

EndServer
EndScreen
[ "$action" = stop ] && exit 0

xvfbPid=""
if [ -z "${DISPLAY:-}" ]; then
  # shellcheck source=private-screen.sh
  . "$here/private-screen.sh"
  StartPrivateScreen || exit 2
  xvfbPid=$privateScreenPid
fi
if ! "$here/wine-prefix.sh" "$prefix"; then
  echo "wine-gui-session: the prefix $prefix did not start" >&2
  [ -n "$xvfbPid" ] && kill "$xvfbPid" 2>/dev/null
  exit 2
fi
printf 'DISPLAY=%s\nXVFB_PID=%s\n' "$DISPLAY" "$xvfbPid" >"$session"
echo "wine-gui-session: Wine desktop of $prefix on display $DISPLAY"
