#!/usr/bin/env bash
# run-fuzz.sh BUILD_DIR SECONDS — runs each libFuzzer target for SECONDS on a copy of
# its seed corpus, as many at once as there are processors. A finding is saved under
# BUILD_DIR/fuzz-findings/<target>/ and fails the run; crashing inputs worth keeping
# belong in fuzz/regression/<target>/. Test fixtures that make good seeds are named in
# fuzz/seeds/<target>.list (one path from the repository's root per line)
# rather than kept twice.
set -uo pipefail
build=$1
seconds=${2:-20}
root=$(cd "$(dirname "$0")/.." && pwd)

# FuzzOne EXE — one target's run; its exit code is the fuzzer's.
FuzzOne() {
  local exe=$1 name work findings log extra dirs
  name=$(basename "$exe"); name=${name#fuzz_}
  work="$build/fuzz-corpus/$name"; findings="$build/fuzz-findings/$name"
  mkdir -p "$work" "$findings"
  if [ -f "$root/fuzz/seeds/$name.list" ]; then
    while read -r fixture; do
      [ -n "$fixture" ] && cp "$root/$fixture" "$work/"
    done <"$root/fuzz/seeds/$name.list"
  fi
  log="$build/fuzz-$name.log"
  dirs=("$work")
  for extra in "$root/fuzz/corpus/$name" "$root/fuzz/regression/$name"; do
    [ -d "$extra" ] && dirs+=("$extra")
  done
  "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$findings/" "${dirs[@]}" >"$log" 2>&1
  echo $? >"$build/fuzz-$name.rc"
}

targets=()
for exe in "$build"/fuzz/fuzz_*; do
  [ -x "$exe" ] && targets+=("$exe")
done

slots=$(nproc)
for exe in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$slots" ]; do wait -n; done
  FuzzOne "$exe" &
done
wait

# Each run leaves its exit code in a file: "wait PID" after "wait -n" is not reliable.
status=0
for exe in "${targets[@]}"; do
  name=$(basename "$exe"); name=${name#fuzz_}
  rc=$(cat "$build/fuzz-$name.rc" 2>/dev/null || echo 1)
  log="$build/fuzz-$name.log"
  runs=$(grep -o 'Done [0-9]* runs' "$log" | tail -1)
  if [ $rc -eq 0 ]; then
    echo "fuzz $name: no finding (${runs:-?} in ${seconds}s)"
  else
    echo "fuzz $name: FINDING (exit $rc), see $log and $build/fuzz-findings/$name"; tail -n 30 "$log"; status=1
  fi
done
exit $status
