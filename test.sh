#!/usr/bin/env bash
# Builds every preset and runs every test level: native unit, contract and
# integration tests; the Windows test programs under wine64; each fuzz target briefly.
set -uo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh || exit 1

failed=0
step() { echo; echo "=== $*"; }
jobs=$(nproc)

for preset in linux win64 win32 fuzz; do
  step "configure + build: $preset"
  mkdir -p "build/$preset"
  log="build/$preset/build.log"
  start=$SECONDS
  if cmake --preset "$preset" >"$log" 2>&1 && cmake --build --preset "$preset" -j "$jobs" >>"$log" 2>&1; then
    echo "built $preset in $((SECONDS - start)) s"
    grep -E 'warning:' "$log" | sort -u | head -n 20
  else
    grep -E -B2 -A12 'error|FAILED' "$log" | head -n 80 || tail -n 60 "$log"
    echo "BUILD FAILED: $preset (full log: $log)"; failed=1
  fi
done

run_ctest() {  # preset [ctest args]: prints failures and ctest's summary lines
  local preset=$1; shift
  local log=build/$preset/ctest.log
  ctest --preset "$preset" -j "$jobs" "$@" >"$log" 2>&1
  local rc=$?
  grep -E -A 30 '^(The following tests FAILED|[0-9]+% tests passed)' "$log" || tail -n 40 "$log"
  [ "$rc" -eq 0 ] || { echo "ctest $preset exit $rc (full log: $log)"; failed=1; }
}

step "native tests (linux)"
run_ctest linux

step "Windows tests (win64 under wine64)"
# Includes the end-to-end GUI tests (label e2e) on virtual screens.
run_ctest win64
for prefix in build/win64/wineprefix build/win64/wineprefix-gui; do
  WINEPREFIX=$PWD/$prefix /usr/lib/wine/wineserver -k 2>/dev/null || true
done

step "fuzz targets"
./scripts/run-fuzz.sh build/fuzz "${FUZZ_SECONDS:-20}" || failed=1

echo
if [ "$failed" -ne 0 ]; then echo "test.sh: FAILED"; exit 1; fi
echo "test.sh: all passed"
