#!/usr/bin/env bash
# Signature database load: the whole kestrix-cli process with a 32,768-record database
# against the same process with a one-record database (both scanning an empty folder),
# and the load's share of a scan of 100,000 files. Figures in one run, page cache warm.
#
# usage: bench/run-load-bench.sh [BUILD_DIR] [WORK_DIR]
#   BUILD_DIR  a build of the `bench` preset (default: build/bench; built if needed)
#   WORK_DIR   where the tree and databases live (default: /tmp/kestrix-scan-bench,
#              shared with run-scan-bench.sh; made once, reused by later runs)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
work=${2:-/tmp/kestrix-scan-bench}
runs=41

if [ ! -x "$build/bench/bench_scan" ] || [ ! -x "$build/src/cli/kestrix-cli" ]; then
  cmake --preset bench -B "$build" >/dev/null
  cmake --build "$build" -j2 --target bench_scan kestrix-cli
fi
cli=$build/src/cli/kestrix-cli
[ -f "$work/app/Signature.ZEQGuard" ] || { mkdir -p "$work"; "$build/bench/bench_scan" make "$work"; }
mkdir -p "$work/empty" "$work/one"
rm -f "$work/one/Signature.ZEQGuard"
"$cli" --app-dir "$work/one" sig add Bench.One 123ABCD >/dev/null

# Median wall time of a command over $runs runs, in milliseconds; exit codes 0 and 1 are fine.
# shellcheck source=median.sh
. "$(dirname "$0")/median.sh"

records=$("$cli" --app-dir "$work/app" sig list | awk "NR == 1")
"$cli" --app-dir "$work/app" scan "$work/tree" >/dev/null || true   # warms the page cache
big=$(median_ms "$cli" --app-dir "$work/app" scan "$work/empty")
one=$(median_ms "$cli" --app-dir "$work/one" scan "$work/empty")
runs=5
scan=$(median_ms "$cli" --app-dir "$work/app" scan "$work/tree")

echo "database: $records ($(stat -c %s "$work/app/Signature.ZEQGuard") bytes)"
printf '| whole process, scan of an empty folder | median of 41 |\n|---|---|\n'
printf '| one-record database | %s ms |\n| 32,768-record database | %s ms |\n' "$one" "$big"
printf '| ratio | %.2fx (target: at most 2x) |\n' "$(echo "$big / $one" | bc -l)"
printf '| scan of the 100,000-file tree (median of 5) | %s ms |\n' "$scan"
printf '| load share of that scan | %.1f %% (target: under 10 %%) |\n' "$(echo "($big - $one) * 100 / $scan" | bc -l)"
