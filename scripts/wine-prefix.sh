#!/usr/bin/env bash
# wine-prefix.sh PREFIX — makes PREFIX a ready Wine prefix (once; later calls are
# quick) and starts a persistent wineserver for it, so that each program starts fast.
#   - Chinese text. 宋体/SimSun, the program's own face, is substituted by WenQuanYi
#     Zen Hei Sharp: its embedded bitmaps draw 9-point glyphs as crisply as SimSun's do
#     (the outlines alone turn small 删, 禁, 扫 into other shapes). The system's faces
#     (menus, dialogs) fall back through font links to WenQuanYi Micro Hei, which stays
#     legible at the smaller sizes the Sharp face has no bitmaps for.
#   - No window manager: Wine draws the frames itself (Managed=N), which avoids a
#     stall each time a window hides.
set -euo pipefail
. "$(dirname "$0")/wine-env.sh"
prefix=$1
songFace="WenQuanYi Zen Hei Sharp"
linkFile=wqy-microhei.ttc linkFace="WenQuanYi Micro Hei"
mkdir -p "$prefix"
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=$WINE64
server=$WINESERVER

# The prefix's own settings as a registry file; a prefix made with other settings
# (an older checkout) gets them anew.
Settings() {
  printf 'Windows Registry Editor Version 5.00\r\n\r\n'
  printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink]\r\n'
  # REG_MULTI_SZ "FILE,FACE" as UTF-16LE hex.
  local hex face
  hex=$(printf '%s,%s\0\0' "$linkFile" "$linkFace" | iconv -f UTF-8 -t UTF-16LE | od -An -tx1 -v | tr -s ' \n' ',' | sed 's/^,//; s/,$//')
  for face in "Tahoma" "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif" "MS Sans Serif" "System" "Segoe UI" "Arial"; do
    printf '"%s"=hex(7):%s\r\n' "$face" "$hex"
  done
  printf '\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]\r\n'
  for face in "SimSun" "宋体" "NSimSun"; do
    printf '"%s"="%s"\r\n' "$face" "$songFace"
  done
  printf '\r\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"Managed"="N"\r\n'
}

# Wine's processes must not inherit the lock's descriptor: the persistent server
# would hold the lock for as long as it lives. Hence 9>&- on every call below.
(
  flock 9
  if [ ! -f "$prefix/system.reg" ]; then
    "$wine" wineboot -i >/dev/null 2>&1 9>&-
    "$server" -w 9>&-
  fi
  reg="$prefix/kestrix.reg"
  Settings | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } >"$reg"
  if ! cmp -s "$reg" "$prefix/.kestrix-ready"; then
    # A running server's programs would keep the fonts they have loaded.
    "$server" -k >/dev/null 2>&1 9>&- || true
    "$server" -w 9>&-
    "$wine" regedit /S "$reg" >/dev/null 2>&1 9>&- || "$wine" regedit "$reg" >/dev/null 2>&1 9>&-
    mkdir -p "$prefix/drive_c/windows/Fonts"
    cp -f /usr/share/wine/fonts/marlett.ttf "$prefix/drive_c/windows/Fonts/" 2>/dev/null || true
    "$server" -w 9>&-
    cp "$reg" "$prefix/.kestrix-ready"
  fi
  # A persistent server: without it every program waits for the last one's server to
  # exit. "wineserver -p" exits 0 when it started one, 2 when one runs already.
  # Wine's services (winedevice) live as long as the server: started here they get
  # /dev/null for their output, while started by a test program they would inherit
  # its pipes and keep ctest waiting for the end of its output.
  if "$server" -p >/dev/null 2>&1 9>&-; then
    "$wine" wineboot >/dev/null 2>&1 </dev/null 9>&- || true
  fi
) 9>"$prefix.lock"
