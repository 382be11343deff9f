#!/usr/bin/env bash
# own-drives.sh PREFIX PROGRAM [ARGS...] — runs a windowed test program under wine64 in
# PREFIX, a prefix of its own whose only drives are its C: and three empty temporary
# folders mapped as Q:, R: and S:. The machine's root (Z:, which Wine maps by default)
# is unmapped for good, so a program that visits every drive reaches none of the
# machine's. The program itself and the build folder stay reachable through Wine's
# \\?\unix\ paths. The run gets a screen of its own (wine-gui-run.sh without a session).
set -euo pipefail
prefix=$1; shift
here=$(cd "$(dirname "$0")" && pwd)
scripts=$(cd "$here/../../../scripts" && pwd)
"$scripts/wine-prefix.sh" "$prefix"
prefix=$(cd "$prefix" && pwd)
devices=$prefix/dosdevices
work=$(mktemp -d)
letters=(q r s)
cleanup() {
  local letter
  for letter in "${letters[@]}"; do rm -f "$devices/$letter:"; done
  # Marks the program set (read-only) must not keep rm from cleaning up.
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# Wine drops drive letters whose link is gone, and sees new ones, without a restart.
for link in "$devices"/?:; do
  case "$(basename "$link")" in
    c:) ;;
    *) rm -f "$link" ;;
  esac
done
for letter in "${letters[@]}"; do
  mkdir -p "$work/$letter"
  ln -s "$work/$letter" "$devices/$letter:"
done
"$scripts/wine-gui-run.sh" "$prefix" "$@"
