#!/usr/bin/env bash
# Whole-process scan comparison on the same tree (100,000 files in 1,000 folders):
# kestrix-cli scan against the plain C walk as a process of its own (the floor:
# list every folder, read the head of each file of a scanned type), the in-process
# comparison of the engine with that walk (bench_scan run), and clamscan with a hash
# database of the same size.
#
# A regression check as well, meant for a quiet machine (the load average is printed;
# other work on the cores stretches wall times unevenly): exit 1 with "REGRESSION: ..."
# when kestrix-cli scan takes more than SCAN_FLOOR_LIMIT times the floor (both best of
# their rounds, run in turn, page cache warm), exit 2 when a step fails or kestrix-cli
# misses a threat of the tree (a scan that finds nothing would be fast for the wrong
# reason).
#
# usage: bench/run-scan-bench.sh [BUILD_DIR] [WORK_DIR]
#   BUILD_DIR  a build of the `bench` preset (default: build/bench; built if needed)
#   WORK_DIR   where the tree and databases live (default: /tmp/kestrix-scan-bench;
#              made once, reused by later runs)
# environment:
#   SCAN_FLOOR_LIMIT  largest kestrix-cli / floor ratio taken as no regression
#   SCAN_ROUNDS       rounds of each whole-process timing (best is kept)
#   CLAMSCAN_ROUNDS   rounds of clamscan (minutes each); 0 leaves clamscan out
set -euo pipefail

# On an idle 2-core machine the CLI's start-up, database load and per-file bookkeeping
# put it at 1.14-1.16x the floor (the same before and after the 2026-12 changes, best
# of 15 each, taken in turn): the limit leaves room for that and catches a slowdown.
SCAN_FLOOR_LIMIT=${SCAN_FLOOR_LIMIT:-1.25}
SCAN_ROUNDS=${SCAN_ROUNDS:-15}
CLAMSCAN_ROUNDS=${CLAMSCAN_ROUNDS:-3}

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
work=${2:-/tmp/kestrix-scan-bench}

if [ ! -x "$build/bench/bench_scan" ] || [ ! -x "$build/src/cli/kestrix-cli" ]; then
  cmake --preset bench -B "$build" >/dev/null
  cmake --build "$build" -j2 --target bench_scan kestrix-cli
fi
if [ "$CLAMSCAN_ROUNDS" -gt 0 ]; then
  command -v clamscan >/dev/null || { echo "run-scan-bench: clamscan is missing (scripts/install-deps.sh)" >&2; exit 2; }
fi
cli=$build/src/cli/kestrix-cli

if [ ! -f "$work/app/Signature.ZEQGuard" ]; then
  mkdir -p "$work"
  "$build/bench/bench_scan" make "$work"
fi
# clamscan's database: the filler hash records and the md5 records of the same
# threats (sigtool --md5 prints md5:size:name), as many records as ours.
if [ "$CLAMSCAN_ROUNDS" -gt 0 ] && [ ! -f "$work/clam.hdb" ]; then
  cp "$work/filler.hdb" "$work/clam.hdb.tmp"
  while IFS= read -r file; do sigtool --md5 "$file"; done < "$work/threats.txt" >> "$work/clam.hdb.tmp"
  mv "$work/clam.hdb.tmp" "$work/clam.hdb"
fi

# Wall-clock seconds of one run of a command; exit codes 0 and 1 (found) are fine.
took() {
  local start end rc
  start=$(date +%s.%N)
  set +e
  "$@" >/dev/null 2>&1
  rc=$?
  set -e
  end=$(date +%s.%N)
  if [ "$rc" -gt 1 ]; then echo "run-scan-bench: $1 failed ($rc)" >&2; exit 2; fi
  echo "$end - $start" | bc -l
}
# The smaller of two numbers, the first when the second is empty.
smaller() { if [ -z "$2" ] || [ "$(echo "$1 < $2" | bc -l)" = 1 ]; then echo "$1"; else echo "$2"; fi; }

entries=$(find "$work/tree" -mindepth 1 | wc -l)
threats=$(wc -l < "$work/threats.txt")
echo "tree: $entries entries in $work/tree, $threats of them threats listed in the database"
echo "load average before the runs: $(cut -d ' ' -f 1-3 /proc/loadavg) on $(nproc) cores"

# Warms the page cache, and checks that the scan does its work.
ours_found=$("$cli" --app-dir "$work/app" scan "$work/tree" | grep -c ' FOUND$' || true)
floor_entries=$("$build/bench/bench_scan" floor "$work/tree")
echo "kestrix-cli finds $ours_found threats; the floor walks $floor_entries entries"
if [ "$ours_found" -ne "$threats" ] || [ "$floor_entries" -ne "$entries" ]; then
  echo "run-scan-bench: the scan or the floor did not do the whole work; no timing is worth anything" >&2
  exit 2
fi

echo
"$build/bench/bench_scan" run "$work" 5
echo

# In turn, so that a busy moment of the machine falls on both alike.
floor="" kestrix=""
for _ in $(seq "$SCAN_ROUNDS"); do
  floor=$(smaller "$(took "$build/bench/bench_scan" floor "$work/tree")" "$floor")
  kestrix=$(smaller "$(took "$cli" --app-dir "$work/app" scan "$work/tree")" "$kestrix")
done
ratio=$(echo "$kestrix / $floor" | bc -l)
printf 'whole process, best of %d (page cache warm):\n' "$SCAN_ROUNDS"
printf '  plain C walk (floor) : %8.3f s  %10.0f entries/s\n' "$floor" "$(echo "$entries / $floor" | bc -l)"
printf '  kestrix-cli scan     : %8.3f s  %10.0f entries/s\n' "$kestrix" "$(echo "$entries / $kestrix" | bc -l)"
printf '  kestrix-cli / floor  : %8.2fx  (limit: %sx)\n' "$ratio" "$SCAN_FLOOR_LIMIT"

if [ "$CLAMSCAN_ROUNDS" -gt 0 ]; then
  clam_found=$(clamscan --no-summary -r -d "$work/clam.hdb" "$work/tree" | grep -c ' FOUND$' || true)
  clam=""
  for _ in $(seq "$CLAMSCAN_ROUNDS"); do
    clam=$(smaller "$(took clamscan --no-summary -r -d "$work/clam.hdb" "$work/tree")" "$clam")
  done
  printf '  clamscan (hdb)       : %8.3f s  %10.0f entries/s  (%s detections, best of %d)\n' "$clam" \
    "$(echo "$entries / $clam" | bc -l)" "$clam_found" "$CLAMSCAN_ROUNDS"
  printf '  clamscan / kestrix-cli : %.1fx  (target: at least 10x)\n' "$(echo "$clam / $kestrix" | bc -l)"
fi

if [ "$(echo "$ratio > $SCAN_FLOOR_LIMIT" | bc -l)" = 1 ]; then
  printf 'REGRESSION: kestrix-cli scan took %.2fx the plain C walk of the same tree (limit %sx)\n' "$ratio" \
    "$SCAN_FLOOR_LIMIT"
  exit 1
fi
