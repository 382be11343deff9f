#!/usr/bin/env bash
# wine-prefix.sh PREFIX — makes PREFIX a ready Wine prefix (once; later calls are
# quick) and starts a persistent wineserver for it, so that each program starts fast.
#   - Chinese glyphs: font links to WenQuanYi Zen Hei, and 宋体/SimSun substituted by it.
#   - No window manager: Wine draws the frames itself (Managed=N), which avoids a
#     stall each time a window hides.
set -euo pipefail
prefix=$1
mkdir -p "$prefix"
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
server=/usr/lib/wine/wineserver

# Wine's processes must not inherit the lock's descriptor: the persistent server
# would hold the lock for as long as it lives. Hence 9>&- on every call below.
(
  flock 9
  if [ ! -f "$prefix/.kestrix-ready" ]; then
    "$wine" wineboot -i >/dev/null 2>&1 9>&-
    "$server" -w 9>&-
    reg="$prefix/kestrix.reg"
    {
      printf 'Windows Registry Editor Version 5.00\r\n\r\n'
      printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink]\r\n'
      # REG_MULTI_SZ "wqy-zenhei.ttc,WenQuanYi Zen Hei" as UTF-16LE hex.
      hex=$(printf 'wqy-zenhei.ttc,WenQuanYi Zen Hei\0\0' | iconv -f UTF-8 -t UTF-16LE | od -An -tx1 -v | tr -s ' \n' ',' | sed 's/^,//; s/,$//')
      for face in "Tahoma" "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif" "MS Sans Serif" "System" "Segoe UI" "Arial" "SimSun" "宋体"; do
        printf '"%s"=hex(7):%s\r\n' "$face" "$hex"
      done
      printf '\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]\r\n'
      printf '"SimSun"="WenQuanYi Zen Hei"\r\n"宋体"="WenQuanYi Zen Hei"\r\n"NSimSun"="WenQuanYi Zen Hei"\r\n'
      printf '\r\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"Managed"="N"\r\n'
    } | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } > "$reg"
    "$wine" regedit /S "$reg" >/dev/null 2>&1 9>&- || "$wine" regedit "$reg" >/dev/null 2>&1 9>&-
    mkdir -p "$prefix/drive_c/windows/Fonts"
    cp -f /usr/share/wine/fonts/marlett.ttf "$prefix/drive_c/windows/Fonts/" 2>/dev/null || true
    "$server" -w 9>&-
    touch "$prefix/.kestrix-ready"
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
