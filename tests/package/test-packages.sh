#!/usr/bin/env bash
# tests/package/test-packages.sh — builds the x64 packages (package.sh --x64-only) and
# checks them: the zip's listing; the installer run silently under wine64 into a fresh
# prefix, the installed Kestrix.exe started to its main window, kestrix-cli.exe
# quarantining into the machine's data folder, the shortcuts and the uninstall entry;
# the uninstaller keeping Quarantine\ and Log\, and with /PURGE removing them.
set -uo pipefail
cd "$(dirname "$0")/../.."
. scripts/wine-env.sh
root=$PWD
./package.sh --x64-only >/dev/null || { echo "FAILED: package.sh --x64-only"; exit 1; }
version=$(sed -n 's/^project(Kestrix VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
zip=dist/Kestrix-$version-x64.zip
setup=dist/Kestrix-$version-setup-x64.exe
failures=0
check() {  # check DESCRIPTION COMMAND... — runs COMMAND, reports and counts a failure
  local what=$1; shift
  if "$@" >/dev/null 2>&1; then echo "ok    $what"; else echo "FAIL  $what"; failures=$((failures + 1)); fi
}

# The zip: the ApplicationFolder, nothing more.
listing=$(unzip -Z1 "$zip" | sort)
expected=$(printf '%s\n' Kestrix.exe kestrix-cli.exe Signature.ZEQGuard Datnet.mdb readme.txt Quarantine/ Log/ |
  sed "s|^|Kestrix-$version-x64/|" | { cat; echo "Kestrix-$version-x64/"; } | sort)
check "the x64 zip lists the ApplicationFolder" test "$listing" = "$expected"
[ "$listing" = "$expected" ] || diff <(echo "$expected") <(echo "$listing")
# What it holds ships: no rules, no test options, the manifests.
tests/package/check-shipped.sh "$zip" | sed 's/^/  /'
check "the x64 zip holds what ships" test "${PIPESTATUS[0]}" -eq 0

cmake --build --preset win64 --target installed_app_check >/dev/null || { echo "FAILED: building installed_app_check"; exit 1; }
prefix=$root/build/win64/wineprefix-install
WINEPREFIX=$prefix "$WINESERVER" -k >/dev/null 2>&1
rm -rf "$prefix" "$prefix.session"
./scripts/wine-prefix.sh "$prefix" >/dev/null 2>&1 || { echo "FAILED: making the Wine prefix"; exit 1; }
export WINEPREFIX=$prefix WINEDEBUG=-all
wine=$WINE64
drive=$prefix/drive_c
install=$drive/Kestrix-Test/程序
data=$drive/ProgramData/Kestrix

check "the installer runs silently into the /D= folder" \
  "$wine" "$root/$setup" /S "/D=C:\\Kestrix-Test\\程序"
check "the programs are installed" test -f "$install/Kestrix.exe" -a -f "$install/kestrix-cli.exe" -a -f "$install/uninstall.exe"
check "the data is in ProgramData\\Kestrix" test -f "$data/Signature.ZEQGuard" -a -d "$data/Quarantine" -a -d "$data/Log"
check "the Start-menu shortcuts" test -f "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Kestrix/Kestrix.lnk"
check "the desktop shortcut" test -f "$drive/users/Public/Desktop/Kestrix.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrix'
entry=$("$wine" reg query "$key" 2>/dev/null | tr -d '\r')
check "the uninstall entry names the version" grep -q "DisplayVersion.*$version" <<<"$entry"
check "the uninstall entry names the publisher" grep -q "Publisher.*Kestrix" <<<"$entry"
check "the uninstall entry has the icon" grep -q 'DisplayIcon.*Kestrix.exe' <<<"$entry"
tests/package/check-shipped.sh "$install/Kestrix.exe" "$install/kestrix-cli.exe" "$data/Datnet.mdb" | sed 's/^/  /'
check "the installer's payload holds what ships" test "${PIPESTATUS[0]}" -eq 0

# The installed CLI quarantines into the data folder.
"$wine" "$install/kestrix-cli.exe" testfile 'C:\samples' >/dev/null 2>&1
"$wine" "$install/kestrix-cli.exe" scan --quarantine 'C:\samples' >/dev/null 2>&1
check "kestrix-cli quarantines into ProgramData\\Kestrix\\Quarantine" \
  test -f "$data/Quarantine/kestrix-test-file.txt.txt.zeq" -a -f "$data/Quarantine/Origins/kestrix-test-file.txt.txt.zeq.origin"

WINEPREFIX=$prefix "$WINESERVER" -k >/dev/null 2>&1
check "the installed Kestrix.exe starts to its main window" env KESTRIX_INSTALLED_EXE='C:\Kestrix-Test\程序\Kestrix.exe' \
  ./scripts/wine-gui-run.sh "$prefix" "$root/build/win64/tests/e2e/installed_app_check.exe"
export WINEPREFIX=$prefix WINEDEBUG=-all

# _?= runs the uninstaller in place, so that this script waits for it.
check "the uninstaller runs silently" "$wine" "$install/uninstall.exe" /S "_?=C:\\Kestrix-Test\\程序"
check "the programs are gone" test ! -e "$install/Kestrix.exe" -a ! -e "$install/kestrix-cli.exe"
check "the shortcuts are gone" test ! -e "$drive/users/Public/Desktop/Kestrix.lnk" -a \
  ! -e "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Kestrix"
check "the uninstall entry is gone" bash -c "! '$wine' reg query '$key' >/dev/null 2>&1"
check "the quarantine and the log are kept" test -f "$data/Quarantine/kestrix-test-file.txt.txt.zeq" -a -d "$data/Log"
check "the shipped database is gone" test ! -e "$data/Signature.ZEQGuard"
check "a second uninstall with /PURGE runs" "$wine" "$install/uninstall.exe" /S /PURGE "_?=C:\\Kestrix-Test\\程序"
check "/PURGE removes the quarantine, the log and the data folder" test ! -e "$data"

WINEPREFIX=$prefix "$WINESERVER" -k >/dev/null 2>&1
ls -l dist/ | awk 'NR > 1 { print "      " $5 " bytes  " $9 }'
[ "$failures" -eq 0 ] || { echo "test-packages: $failures failed"; exit 1; }
echo "test-packages: all passed"
