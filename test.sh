#!/usr/bin/env bash
# ./test.sh [LEVEL] [CTEST ARGS...] — builds and tests; no LEVEL runs every level.
#   quick   the style check, the native build (linux) and its tests
#   linux   the native build (AddressSanitizer + UBSan) and its tests
#   win64   the x86-64 Windows build and its tests under wine64, the e2e ones aside,
#           and the x64 packages (zip, installer installed and removed under wine64)
#   e2e     the x86-64 Windows build and the end-to-end GUI tests (label e2e)
#   win32   the shipped i686 build (Kestrix.exe, kestrix-cli.exe, the ApplicationFolder)
#           and its check (no rules, no test options, the manifests)
#   fuzz    the libFuzzer build and each target for FUZZ_SECONDS (default 20)
# Extra arguments go to each ctest call of the level (./test.sh linux -R Quarantine).
# Every step prints its wall time and its CPU time (user+sys of the processes it waited
# for; Wine's server and the programs it detaches are not among them).
set -uo pipefail
cd "$(dirname "$0")"
. scripts/wine-env.sh

level=${1:-all}
[ $# -gt 0 ] && shift
case "$level" in
  all|quick|linux|win64|e2e|win32|fuzz) ;;
  -h|--help) sed -n '2,13s/^# \{0,1\}//p' "$0"; exit 0 ;;
  *) echo "test.sh: unknown level '$level' (quick, linux, win64, e2e, win32, fuzz)" >&2; exit 2 ;;
esac
ctestArgs=("$@")
jobs=$(nproc)
mkdir -p build
summary=build/test-times.txt
: >"$summary"

# timed NAME COMMAND... — runs COMMAND, then prints and records its wall and CPU time.
timed() {
  local name=$1; shift
  local start=$EPOCHREALTIME cpuFile rc line
  cpuFile=$(mktemp)
  # "times" in a subshell counts only that subshell's children: this step's processes.
  ( "$@"; rc=$?; times >"$cpuFile"; exit "$rc" )
  rc=$?
  line=$(awk -v start="$start" -v end="$EPOCHREALTIME" -v name="$name" -v rc="$rc" '
    function s(t,  p) { split(t, p, /[ms]/); return p[1] * 60 + p[2] }
    NR == 2 { printf "%-26s wall %6.1f s   cpu %7.1f s%s", name, end - start, s($1) + s($2), rc ? "   FAILED" : "" }
  ' "$cpuFile")
  rm -f "$cpuFile"
  echo "--- $line"
  echo "$line" >>"$summary"
  return "$rc"
}

heading() { echo; echo "=== $*"; }

# build PRESET — configures and builds PRESET (its build preset names the targets);
# prints the warnings, or the errors when it fails.
build() {
  local preset=$1 log=build/$1/build.log
  mkdir -p "build/$preset"
  if cmake --preset "$preset" >"$log" 2>&1 && cmake --build --preset "$preset" -j "$jobs" >>"$log" 2>&1; then
    grep -E 'warning:' "$log" | sort -u | head -n 20
    return 0
  fi
  grep -E -B2 -A12 'error|FAILED' "$log" | head -n 80 || tail -n 60 "$log"
  echo "BUILD FAILED: $preset (full log: $log)"
  return 1
}

# run_ctest PRESET LOGNAME [ctest args] — prints the failing cases and ctest's summary.
run_ctest() {
  local preset=$1 log=build/$1/$2.log; shift 2
  ctest --preset "$preset" "$@" "${ctestArgs[@]}" >"$log" 2>&1
  local rc=$?
  # Under Wine a program runs all its cases as one entry: its output names the failing ones.
  grep -E '^\[  FAILED  \] ' "$log" | grep -v 'listed below:' | sed -E 's/ \([0-9]+ ms\)$//; s/, where .*//' | sort -u
  grep -E -A 30 '^(The following tests FAILED|[0-9]+% tests passed)' "$log" || tail -n 40 "$log"
  [ "$rc" -eq 0 ] || { echo "ctest $preset exit $rc (full log: $log)"; return 1; }
}

# The windowed tests' screen and server end with ctest; this also ends what an
# interrupted run left, and the non-windowed prefix's server.
end_wine() {
  ./scripts/wine-gui-session.sh stop build/win64/wineprefix-gui >/dev/null 2>&1
  WINEPREFIX=$PWD/build/win64/wineprefix "$WINESERVER" -k >/dev/null 2>&1
  return 0
}

fuzz_run() { ./scripts/run-fuzz.sh build/fuzz "${FUZZ_SECONDS:-20}"; }

runs() {  # runs NAME — true when the chosen level includes NAME
  [ "$level" = all ] || [ "$level" = "$1" ]
}

failed=0
heading "install"
timed install ./scripts/install-deps.sh || { echo "test.sh: the installation failed"; exit 1; }

if runs quick; then
  heading "style"
  timed style ./scripts/check-style.sh || failed=1
fi

if runs quick || runs linux; then
  heading "linux: build, native tests"
  if timed "build linux" build linux; then
    timed "native tests" run_ctest linux ctest || failed=1
  else
    failed=1
  fi
fi

# The shipped build, the fuzz build and the fuzzing: in the full run beside the
# Windows tests, which mostly wait for Wine and for windows; at the lowest priority,
# so that the tests' programs get the processor whenever they want it.
others() {
  local status=0
  if runs win32; then
    heading "win32: the shipped build"
    if timed "build win32" build win32; then
      timed "shipped build check" tests/package/check-shipped.sh build/win32/app build/win32/src/cli/kestrix-cli.exe ||
        status=1
    else
      status=1
    fi
  fi
  if runs fuzz; then
    heading "fuzz: build, each target ${FUZZ_SECONDS:-20} s"
    if timed "build fuzz" build fuzz; then
      timed "fuzzing" fuzz_run || status=1
    else
      status=1
    fi
  fi
  return "$status"
}

othersPid=""
if runs win64 || runs e2e; then
  heading "win64: build, Windows tests under wine64"
  if timed "build win64" build win64; then
    if [ "$level" = all ]; then
      ( renice -n 19 -p "$BASHPID" >/dev/null; others ) >build/others.log 2>&1 &
      othersPid=$!
      echo "(the win32 and fuzz levels run meanwhile; their output follows)"
      timed "Windows tests (all)" run_ctest win64 ctest || failed=1
    elif [ "$level" = win64 ]; then
      timed "Windows tests" run_ctest win64 ctest -LE e2e || failed=1
    else
      timed "e2e tests" run_ctest win64 ctest-e2e -L e2e || failed=1
    fi
    if [ "$level" = all ] || [ "$level" = win64 ]; then
      timed "packages (x64)" tests/package/test-packages.sh || failed=1
    fi
    end_wine
  else
    failed=1
  fi
fi

if [ -n "$othersPid" ]; then
  wait "$othersPid" || failed=1
  cat build/others.log
elif runs win32 || runs fuzz; then
  others || failed=1
fi

heading "times (wall; cpu = user+sys of the step's processes)"
cat "$summary"
echo
if [ "$failed" -ne 0 ]; then echo "test.sh: FAILED"; exit 1; fi
echo "test.sh: all passed"
