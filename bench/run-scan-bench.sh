#!/usr/bin/env bash
# Whole-process scan comparison: kestrix-cli scan against clamscan with a hash
# database of the same size, on the same tree (100,000 files in 1,000 folders), plus
# the in-process comparison with a plain C walk (bench_scan run).
#
# usage: bench/run-scan-bench.sh [BUILD_DIR] [WORK_DIR]
#   BUILD_DIR  a build of the `bench` preset (default: build/bench; built if needed)
#   WORK_DIR   where the tree and databases live (default: /tmp/kestrix-scan-bench;
#              made once, reused by later runs)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
work=${2:-/tmp/kestrix-scan-bench}
rounds=3

if [ ! -x "$build/bench/bench_scan" ] || [ ! -x "$build/src/cli/kestrix-cli" ]; then
  cmake --preset bench -B "$build" >/dev/null
  cmake --build "$build" -j2 --target bench_scan kestrix-cli
fi
command -v clamscan >/dev/null || { echo "run-scan-bench: clamscan is missing (scripts/install-deps.sh)" >&2; exit 2; }

if [ ! -f "$work/app/Signature.ZEQGuard" ]; then
  mkdir -p "$work"
  "$build/bench/bench_scan" make "$work"
fi
# clamscan's database: the filler hash records and the md5 records of the same
# threats (sigtool --md5 prints md5:size:name), as many records as ours.
if [ ! -f "$work/clam.hdb" ]; then
  cp "$work/filler.hdb" "$work/clam.hdb.tmp"
  while IFS= read -r file; do sigtool --md5 "$file"; done < "$work/threats.txt" >> "$work/clam.hdb.tmp"
  mv "$work/clam.hdb.tmp" "$work/clam.hdb"
fi

# Best wall-clock seconds of a command over $rounds runs; exit codes 0 and 1 (found) are fine.
best() {
  local best="" start end took rc
  for _ in $(seq "$rounds"); do
    start=$(date +%s.%N)
    set +e
    "$@" >/dev/null 2>&1
    rc=$?
    set -e
    end=$(date +%s.%N)
    if [ "$rc" -gt 1 ]; then echo "run-scan-bench: $1 failed ($rc)" >&2; exit 2; fi
    took=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$took < $best" | bc -l)" = 1 ]; then best=$took; fi
  done
  echo "$best"
}

entries=$(find "$work/tree" -mindepth 1 | wc -l)
records=$(wc -l < "$work/clam.hdb")
echo "tree: $entries entries in $work/tree; $records records in each database"

# Warm the page cache, and check that both find the same threats.
ours_found=$("$build/src/cli/kestrix-cli" --app-dir "$work/app" scan "$work/tree" | grep -c ' FOUND$' || true)
clam_found=$(clamscan --no-summary -r -d "$work/clam.hdb" "$work/tree" | grep -c ' FOUND$' || true)
echo "detections: kestrix-cli $ours_found, clamscan $clam_found"

echo
"$build/bench/bench_scan" run "$work" 5
echo
kestrix=$(best "$build/src/cli/kestrix-cli" --app-dir "$work/app" scan "$work/tree")
clam=$(best clamscan --no-summary -r -d "$work/clam.hdb" "$work/tree")
printf 'whole process, best of %d (page cache warm):\n' "$rounds"
printf '  kestrix-cli scan : %8.3f s  %10.0f entries/s\n' "$kestrix" "$(echo "$entries / $kestrix" | bc -l)"
printf '  clamscan (hdb)   : %8.3f s  %10.0f entries/s\n' "$clam" "$(echo "$entries / $clam" | bc -l)"
printf '  clamscan / kestrix-cli : %.1fx  (target: at least 10x)\n' "$(echo "$clam / $kestrix" | bc -l)"
