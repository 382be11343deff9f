#!/usr/bin/env bash
# ./package.sh [--x64-only] — builds the packages into dist/:
#   Kestrix-<version>-x86.zip, Kestrix-<version>-x64.zip   the portable ApplicationFolders
#   Kestrix-<version>-setup.exe       the installer (x86 stub; the x86-64 program on
#                                     64-bit Windows, the i686 one on 32-bit Windows)
#   Kestrix-<version>-setup-x64.exe   the same pages with the amd64 stub, x86-64 only
#   kestrix-cli_<version>_amd64.deb   the Linux kestrix-cli with its man page
# --x64-only makes the x64 zip and installer alone (the tests' set).
# The programs come from the shipped builds: win32 (i686) and win64-shipped (x86-64, the
# win64 test build's code without its test hooks). Every package is checked before
# this script reports success (tests/package/check-shipped.sh).
set -euo pipefail
cd "$(dirname "$0")"

x64Only=0
case "${1:-}" in
  --x64-only) x64Only=1 ;;
  "") ;;
  -h|--help) sed -n '2,8s/^# \{0,1\}//p' "$0"; exit 0 ;;
  *) echo "package.sh: unknown option '$1'" >&2; exit 2 ;;
esac

./scripts/install-deps.sh
version=$(sed -n 's/^project(Kestrix VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "package.sh: no version in CMakeLists.txt" >&2; exit 2; }
jobs=$(nproc)
dist=$PWD/dist
stage=$PWD/build/package-stage
mkdir -p "$dist"
rm -rf "$stage"

# build PRESET — the two programs of a Windows preset.
build() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" --target Kestrix kestrix-cli -j "$jobs" >/dev/null
}

# shipped PATH — stops the packaging when PATH holds what must not ship.
shipped() {
  local report
  report=$(tests/package/check-shipped.sh "$1") ||
    { grep -v '^ok ' <<<"$report" >&2; echo "package.sh: $1 fails its check" >&2; exit 1; }
}

# stage PRESET ARCH — a fresh ApplicationFolder: the programs of PRESET's build and the
# data files as shipped (the build's own app folder holds what tests changed).
stage() {
  local folder=$stage/Kestrix-$version-$2
  mkdir -p "$folder/Quarantine" "$folder/Log"
  cp "build/$1/src/app/Kestrix.exe" "build/$1/src/cli/kestrix-cli.exe" "$folder/"
  cp data/Signature.ZEQGuard data/Datnet.mdb data/readme.txt "$folder/"
  # What the zip and the installer pack ships: no rules, no test options, the manifests.
  shipped "$folder"
  rm -f "$dist/Kestrix-$version-$2.zip"
  # Quarantine\ and Log\ go in as empty folders; the program makes them when missing.
  (cd "$stage" && zip -q -r -X "$dist/Kestrix-$version-$2.zip" "Kestrix-$version-$2")
}

# installer OUTFILE [makensis defines...]
installer() {
  local out=$1; shift
  makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DOUTFILE="$dist/$out" \
    -DICON="$PWD/src/app/win32/Kestrix.ico" -DAPP64="$stage/Kestrix-$version-x64" "$@" packaging/Kestrix.nsi
}

build win64-shipped
stage win64-shipped x64
installer "Kestrix-$version-setup-x64.exe" -DSTUB64
if [ "$x64Only" -eq 0 ]; then
  build win32
  stage win32 x86
  installer "Kestrix-$version-setup.exe" -DAPP32="$stage/Kestrix-$version-x86"
  # The Linux tool, optimised and without sanitizers, packed by CPack.
  cmake --preset release >/dev/null
  cmake --build --preset release --target kestrix-cli -j "$jobs" >/dev/null
  (cd build/release && cpack -G DEB -B "$dist" >/dev/null)
  rm -rf "$dist/_CPack_Packages"
  shipped "$dist/kestrix-cli_${version}_amd64.deb"
fi
ls -l "$dist"
