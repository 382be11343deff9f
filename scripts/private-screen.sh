# private-screen.sh — sourced by scripts that need an X display of their own.
# StartPrivateScreen starts a virtual screen (1024x768, 24 bits) and exports DISPLAY
# for it; StopPrivateScreen ends it. Xvfb picks a free display number itself
# (-displayfd), so parallel runs never race for one.

privateScreenPid=""

StartPrivateScreen() {
  local numberFile
  numberFile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$numberFile" </dev/null >/dev/null 2>&1 &
  privateScreenPid=$!
  for _ in $(seq 200); do
    [ -s "$numberFile" ] && break
    if ! kill -0 "$privateScreenPid" 2>/dev/null; then
      rm -f "$numberFile"
      echo "Xvfb did not start" >&2
      return 2
    fi
    sleep 0.05
  done
  if [ ! -s "$numberFile" ]; then
    rm -f "$numberFile"
    echo "Xvfb gave no display number within 10 s" >&2
    return 2
  fi
  export DISPLAY=":$(head -n 1 "$numberFile")"
  rm -f "$numberFile"
}

StopPrivateScreen() {
  [ -n "$privateScreenPid" ] || return 0
  kill "$privateScreenPid" 2>/dev/null || true
  wait "$privateScreenPid" 2>/dev/null || true
  privateScreenPid=""
}
