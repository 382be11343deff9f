#!/usr/bin/env bash
# tests/package/check-shipped.sh PATH... — checks what ships. Each PATH is an
# ApplicationFolder (staged by a build, unpacked or installed), a portable zip, the
# Debian package, or one file of them (Datnet.mdb, Kestrix.exe, kestrix-cli.exe):
#   - the rule database has table PortTable3 with its column fldPort, and no rows
#     (the rules are the user's; read with mdbtools);
#   - Kestrix.exe holds no test option (--listing, in UTF-16 or in bytes): the shipped
#     program takes no command line;
#   - Kestrix.exe and kestrix-cli.exe carry the manifest the loader reads (resource 24,
#     name 1) asking for asInvoker and naming Windows Vista to 11 (read with our own
#     PE reader, tools/pe-resource, built natively when missing).
# A folder must hold Datnet.mdb, a zip both programs and Datnet.mdb, a .deb its
# Datnet.mdb. Exit 0 when every check passed, 1 otherwise.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
[ $# -gt 0 ] || { sed -n '2,13s/^# \{0,1\}//p' "$0"; exit 2; }

failures=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ok() { echo "ok    $*"; }
fail() { echo "FAIL  $*"; failures=$((failures + 1)); }

peResource=${PE_RESOURCE:-}
# The manifest reader: PE_RESOURCE, or the native build's, built on first use.
need_pe_resource() {
  [ -n "$peResource" ] && return
  peResource=$root/build/linux/tools/pe-resource
  if ! { [ -f "$root/build/linux/build.ninja" ] || (cd "$root" && cmake --preset linux >/dev/null); } ||
     ! (cd "$root" && cmake --build --preset linux --target pe-resource >/dev/null); then
    echo "check-shipped: cannot build tools/pe-resource" >&2
    exit 2
  fi
}

check_rules() {  # check_rules FILE
  local schema rows
  schema=$(mdb-schema "$1" 2>&1) || { fail "$1: not a rule database ($schema)"; return; }
  if grep -q '^CREATE TABLE \[PortTable3\]' <<<"$schema" && grep -q '\[fldPort\]' <<<"$schema"; then
    ok "$1 has PortTable3 with fldPort"
  else
    fail "$1 has no PortTable3 with fldPort"
  fi
  rows=$(mdb-export -H "$1" PortTable3 2>&1) || { fail "$1: PortTable3 cannot be read ($rows)"; return; }
  if [ -z "$rows" ]; then ok "$1 ships no rules"; else fail "$1 ships rules: $(tr '\n' ' ' <<<"$rows")"; fi
}

check_manifest() {  # check_manifest PROGRAM
  local manifest missing=""
  need_pe_resource
  if ! manifest=$("$peResource" "$1" 24 1 2>&1); then
    fail "$1 has no manifest ($manifest)"
    return
  fi
  grep -q '<requestedExecutionLevel level="asInvoker" uiAccess="false"/>' <<<"$manifest" || missing+=" asInvoker"
  # Vista, 7, 8, 8.1, 10 and 11.
  for id in e2011457-1546-43c5-a5fe-008deee3d3f0 35138b9a-5d96-4fbd-8e2d-a2440225f93a \
            4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 1f676c76-80e1-4239-95bb-83d0f6d0da78 \
            8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a; do
    grep -q "<supportedOS Id=\"{$id}\"/>" <<<"$manifest" || missing+=" {$id}"
  done
  if [ -z "$missing" ]; then ok "$1 runs as its caller on Windows Vista to 11"; else fail "$1's manifest lacks$missing"; fi
}

check_no_test_options() {  # check_no_test_options PROGRAM
  if LC_ALL=C grep -q -a -P -- '-\x00-\x00l\x00i\x00s\x00t\x00i\x00n\x00g\x00' "$1" ||
     LC_ALL=C grep -q -a -F -- '--listing' "$1"; then
    fail "$1 takes the test option --listing"
  else
    ok "$1 takes no test option"
  fi
}

check_file() {  # check_file FILE
  case "$(basename "$1")" in
    *.mdb) check_rules "$1" ;;
    Kestrix.exe) check_manifest "$1"; check_no_test_options "$1" ;;
    kestrix-cli.exe) check_manifest "$1" ;;
    *) fail "$1: not a file that ships" ;;
  esac
}

check_folder() {  # check_folder FOLDER [PROGRAMS-REQUIRED]
  local name
  [ -f "$1/Datnet.mdb" ] || fail "$1 holds no Datnet.mdb"
  for name in Datnet.mdb Kestrix.exe kestrix-cli.exe; do
    if [ -f "$1/$name" ]; then
      check_file "$1/$name"
    elif [ -n "${2:-}" ] && [ "$name" != Datnet.mdb ]; then
      fail "$1 holds no $name"
    fi
  done
}

for path in "$@"; do
  if [ -d "$path" ]; then
    check_folder "$path"
  elif [[ $path == *.zip ]]; then
    unpacked=$work/zip-$(basename "$path")
    mkdir -p "$unpacked" && unzip -q "$path" -d "$unpacked" || { fail "$path cannot be unpacked"; continue; }
    folders=("$unpacked"/*/)
    [ ${#folders[@]} -eq 1 ] && [ -d "${folders[0]}" ] || { fail "$path holds no single folder"; continue; }
    check_folder "${folders[0]%/}" programs
  elif [[ $path == *.deb ]]; then
    unpacked=$work/deb-$(basename "$path")
    dpkg-deb -x "$path" "$unpacked" || { fail "$path cannot be unpacked"; continue; }
    if [ -f "$unpacked/usr/share/kestrix/Datnet.mdb" ]; then
      check_rules "$unpacked/usr/share/kestrix/Datnet.mdb"
    else
      fail "$path holds no usr/share/kestrix/Datnet.mdb"
    fi
  elif [ -f "$path" ]; then
    check_file "$path"
  else
    fail "$path: no such file or folder"
  fi
done
[ "$failures" -eq 0 ] || { echo "check-shipped: $failures failed"; exit 1; }
echo "check-shipped: all passed"
