#!/usr/bin/env bash
# Signature database load: the whole kestrix-cli process with a 32,768-record database
# against the same process with a one-record database (both scanning an empty folder),
# and the load's share of a scan of 100,000 files. Figures in one run, page cache warm.
#
# A regression check as well, meant for a quiet machine: exit 1 with "REGRESSION: ..."
# when the 32,768-record process takes more than LOAD_RATIO_LIMIT times the one-record
# one (best of 41 runs each, in turn), exit 2 when a step fails or the large database does not
# hold its records (a load that read nothing would be fast for the wrong reason).
#
# usage: bench/run-load-bench.sh [BUILD_DIR] [WORK_DIR]
#   BUILD_DIR  a build of the `bench` preset (default: build/bench; built if needed)
#   WORK_DIR   where the tree and databases live (default: /tmp/kestrix-scan-bench,
#              shared with run-scan-bench.sh; made once, reused by later runs)
# environment:
#   LOAD_RATIO_LIMIT  largest 32,768-record / one-record ratio taken as no regression
set -euo pipefail

LOAD_RATIO_LIMIT=${LOAD_RATIO_LIMIT:-1.3}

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

# Wall time of one run of a command in microseconds; exit codes 0 and 1 are fine.
elapsed_us() {
  local start end rc
  start=$(date +%s%N)
  set +e
  "$@" >/dev/null 2>&1
  rc=$?
  set -e
  end=$(date +%s%N)
  if [ "$rc" -gt 1 ]; then echo "run-load-bench: $* failed ($rc)" >&2; exit 2; fi
  echo $(((end - start) / 1000))
}
# The median and the smallest of microsecond counts, as "MEDIAN_MS BEST_MS".
summary_ms() {
  printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { printf "%.2f %.2f", v[int((NR + 1) / 2)] / 1000, v[1] / 1000 }'
}

records=$("$cli" --app-dir "$work/app" sig list | awk "NR == 1")
case "$records" in
  *32768*) ;;
  *) echo "run-load-bench: the large database does not list its 32,768 records: $records" >&2; exit 2 ;;
esac
echo "load average before the runs: $(cut -d ' ' -f 1-3 /proc/loadavg) on $(nproc) cores"
"$cli" --app-dir "$work/app" scan "$work/tree" >/dev/null || true   # warms the page cache
# In turn, so that a busy moment of the machine falls on both alike.
bigs=() ones=()
for _ in $(seq "$runs"); do
  bigs+=("$(elapsed_us "$cli" --app-dir "$work/app" scan "$work/empty")")
  ones+=("$(elapsed_us "$cli" --app-dir "$work/one" scan "$work/empty")")
done
read -r big bigBest <<<"$(summary_ms "${bigs[@]}")"
read -r one oneBest <<<"$(summary_ms "${ones[@]}")"
runs=5
scan=$(median_ms "$cli" --app-dir "$work/app" scan "$work/tree")

echo "database: $records ($(stat -c %s "$work/app/Signature.ZEQGuard") bytes)"
printf '| whole process, scan of an empty folder (41 runs of each, in turn) | median | best |\n|---|---|---|\n'
printf '| one-record database | %s ms | %s ms |\n| 32,768-record database | %s ms | %s ms |\n' \
  "$one" "$oneBest" "$big" "$bigBest"
# Other work on the machine only ever adds time, so the best runs decide.
ratio=$(echo "$bigBest / $oneBest" | bc -l)
printf '| ratio | %.2fx | %.2fx (limit: %sx) |\n' "$(echo "$big / $one" | bc -l)" "$ratio" "$LOAD_RATIO_LIMIT"
printf '| scan of the 100,000-file tree (median of 5) | %s ms | |\n' "$scan"
printf '| load share of that scan | %.1f %% (target: under 10 %%) | |\n' "$(echo "($big - $one) * 100 / $scan" | bc -l)"

if [ "$(echo "$ratio > $LOAD_RATIO_LIMIT" | bc -l)" = 1 ]; then
  printf 'REGRESSION: kestrix-cli with the 32,768-record database took %.2fx the one-record time (limit %sx)\n' \
    "$ratio" "$LOAD_RATIO_LIMIT"
  exit 1
fi
