#!/usr/bin/env bash
# repair-registry.sh PREFIX KESTRIX-CLI SCRIPTS — under wine64, in a prefix of this
# test's own: seeds the damage malware does, runs "kestrix-cli.exe repair registry"
# and reads the registry back with "reg export", a Chinese value byte for byte; then
# "repair autorun" on a temporary folder mapped as drive Q: of this prefix (never a
# drive of the machine).
set -euo pipefail
. "$(dirname "$0")/../../../scripts/wine-env.sh"
prefix=$1 cli=$2 scripts=$3
"$scripts/wine-prefix.sh" "$prefix"
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
wine=$WINE64
work=$(mktemp -d)
drive=$prefix/dosdevices/q:
trap 'rm -f "$drive"; rm -rf "$work"; "$WINESERVER" -k >/dev/null 2>&1 || true' EXIT
failures=0
Fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

Reg() { "$wine" reg "$@" >/dev/null 2>&1; }
policies='HKCU\Software\Microsoft\Windows\CurrentVersion\Policies\System'
winlogon='HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Winlogon'
ifeo='HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Image File Execution Options'
Reg add "$policies" /v DisableTaskMgr /t REG_DWORD /d 1 /f
Reg add 'HKLM\Software\Microsoft\Windows\CurrentVersion\Policies\System' /v DisableTaskMgr /t REG_DWORD /d 1 /f
Reg add "$winlogon" /v Shell /d 'explorer.exe C:\windows\worm.exe' /f
Reg add 'HKCR\exefile\shell\open\command' /ve /d 'C:\windows\worm.exe "%1" %*' /f
Reg add 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Run' /v AVManager /d 'C:\windows\worm.exe' /f
Reg add "$ifeo\\taskkill.exe" /v Debugger /d nul /f
Reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Advanced' /v Hidden /t REG_DWORD /d 0 /f

# The repair stores the user's name as the registered owner: a Chinese one here. Wine
# gives its programs the Linux account's name, so a Windows shell sets the variable.
cliPath='Z:'"${cli//\//\\}"
set +e
output=$("$wine" cmd /c "set USERNAME=张三&& $cliPath repair registry" 2>"$work/err" | tr -d '\r')
status=$?
set -e
[ "$status" -eq 0 ] || Fail "exit $status: $output $(cat "$work/err")"
[ "$(printf '%s\n' "$output" | head -n1)" = "repaired: 105 steps, refused: 0" ] || Fail "output: $output"

# reg export writes UTF-16LE; the checks read it as UTF-8 text, and as bytes.
Export() {
  rm -f "$work/out.reg"
  "$wine" reg export "$1" 'Z:'"${work//\//\\}"'\out.reg' /y >/dev/null 2>&1 || return 1
  iconv -f UTF-16LE -t UTF-8 "$work/out.reg" | tr -d '\r'
}
Has() {  # KEY LINE: the key's export holds LINE exactly
  Export "$1" | grep -qxF -- "$2" || Fail "$1 lacks $2"
}
Has "$winlogon" '"Shell"="Explorer.exe "'
Has "$winlogon" '"Userinit"="userinit.exe"'
Has 'HKCR\exefile\shell\open\command' '@="\"%1\" %*"'
Has 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Advanced' '"Hidden"=dword:00000002'
Has 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Advanced' '"ShowSuperHidden"=dword:00000000'
Has 'HKLM\SYSTEM\CurrentControlSet\Control\SafeBoot\Minimal\sr.sys' '@="FSFilter System Recovery"'
if Export 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Run' | grep -q AVManager; then Fail "AVManager still runs"; fi
if Export 'HKLM\Software\Microsoft\Windows\CurrentVersion\Policies\System' | grep -q DisableTaskMgr; then
  Fail "the machine's DisableTaskMgr survived"
fi
Reg query "$policies" && Fail "$policies survived"
Reg query "$ifeo\\taskkill.exe" && Fail "the taskkill.exe redirection survived"

# The owner's name byte for byte: "RegisteredOwner"="张三" in UTF-16LE.
Export 'HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion' >/dev/null || Fail "no export of CurrentVersion"
Hex() { od -An -tx1 -v | tr -d ' \n'; }
want=$(printf '"RegisteredOwner"="张三"\r\n' | iconv -f UTF-8 -t UTF-16LE | Hex)
[ "$want" = "220052006500670069007300740065007200650064004f0077006e006500720022003d002200205f094e22000d000a00" ] ||
  Fail "the expected bytes are not what this test means: $want"
Hex <"$work/out.reg" | grep -q "$want" || Fail "RegisteredOwner is not 张三 in UTF-16LE"

# Autorun removal: a read-only, hidden, system autorun.inf goes; a folder of that name stays.
mkdir -p "$work/q/sub"
printf '[autorun]\r\nopen=worm.exe\r\n' >"$work/q/autorun.inf"
printf '[autorun]\r\n' >"$work/q/sub/autorun.inf"
rm -f "$drive"
ln -s "$work/q" "$drive"
# Wine's attrib takes one mark a call.
for mark in +r +h +s; do "$wine" attrib "$mark" 'Q:\autorun.inf' >/dev/null 2>&1 || true; done
"$wine" attrib 'Q:\autorun.inf' | grep -q 'S *H *R' || Fail "the marks were not set: $("$wine" attrib 'Q:\autorun.inf')"
[ -z "$(find "$work/q/autorun.inf" -perm /222)" ] || Fail "attrib +r did not make the file read-only"
set +e
output=$("$wine" "$cli" repair autorun --drive 'Q:\' 2>&1)
status=$?
set -e
[ "$status" -eq 0 ] || Fail "autorun: exit $status: $output"
[ "$(printf '%s' "$output" | tr -d '\r')" = 'removed: Q:\autorun.inf' ] || Fail "autorun output: $output"
[ -e "$work/q/autorun.inf" ] && Fail "Q:\autorun.inf survived"
[ -e "$work/q/sub/autorun.inf" ] || Fail "a subfolder's autorun.inf was touched"
mkdir "$work/q/autorun.inf"
output=$("$wine" "$cli" repair autorun --drive 'Q:\' 2>&1) || Fail "autorun with a folder: exit $?"
[ "$(printf '%s' "$output" | tr -d '\r')" = 'kept: Q:\autorun.inf (a folder, left alone)' ] || Fail "folder: $output"
[ -d "$work/q/autorun.inf" ] || Fail "the folder autorun.inf was removed"

[ "$failures" -eq 0 ] && echo "registry repaired and autorun removed under Wine"
exit "$failures"
