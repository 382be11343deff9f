#!/usr/bin/env bash
# Cost as the work grows: kestrix-cli scan of trees of 10,000, 100,000 and 1,000,000
# entries (empty files in folders of 100, a tenth of scanned types, nothing found),
# with the 32,768-record database. Entries per second should stay within 20 % across
# the sizes, and the peak memory (RSS) of the largest within 1.2x of the smallest.
#
# usage: bench/run-growth-bench.sh [BUILD_DIR] [WORK_DIR]
#   BUILD_DIR  a build of the `bench` preset (default: build/bench; built if needed)
#   WORK_DIR   where the trees live (default: /tmp/kestrix-growth-bench; made once)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
work=${2:-/tmp/kestrix-growth-bench}
sizes=(10000 100000 1000000)

if [ ! -x "$build/bench/bench_scan" ] || [ ! -x "$build/src/cli/kestrix-cli" ]; then
  cmake --preset bench -B "$build" >/dev/null
  cmake --build "$build" -j2 --target bench_scan kestrix-cli
fi
cli=$build/src/cli/kestrix-cli
mkdir -p "$work"
[ -f "$work/data/app/Signature.ZEQGuard" ] || "$build/bench/bench_scan" make "$work/data" >/dev/null
for size in "${sizes[@]}"; do
  [ -d "$work/tree-$size" ] || "$build/bench/bench_scan" tree "$work/tree-$size" "$size"
done

# Best wall time of a scan in seconds (nanosecond clock) and the peak RSS of the runs, in KiB.
measure() {
  local best="" bestRss="" start end kb
  for _ in 1 2 3; do
    start=$(date +%s%N)
    kb=$( { /usr/bin/time -f '%M' "$cli" --app-dir "$work/data/app" scan "$1" >/dev/null; } 2>&1 | tail -1)
    end=$(date +%s%N)
    if [ -z "$best" ] || [ $((end - start)) -lt "$best" ]; then best=$((end - start)); fi
    if [ -z "$bestRss" ] || [ "$kb" -lt "$bestRss" ]; then bestRss=$kb; fi
  done
  echo "$(echo "$best / 1000000000" | bc -l) $bestRss"
}

# The start-up (the database's load included) is the same for every size; the walk's
# rate is given without it as well.
mkdir -p "$work/empty"
read -r startup _ <<<"$(measure "$work/empty")"
printf 'start-up (scan of an empty folder): %.3f s\n\n' "$startup"
printf '| entries | wall (best of 3) | entries/s | entries/s after start-up | peak RSS |\n|---|---|---|---|---|\n'
declare -A rate rss
for size in "${sizes[@]}"; do
  "$cli" --app-dir "$work/data/app" scan "$work/tree-$size" >/dev/null || true   # warms the caches
  read -r wall kb <<<"$(measure "$work/tree-$size")"
  rate[$size]=$(echo "$size / ($wall - $startup)" | bc -l)
  rss[$size]=$kb
  printf '| %s | %.3f s | %.0f | %.0f | %s KiB |\n' "$size" "$wall" "$(echo "$size / $wall" | bc -l)" "${rate[$size]}" "$kb"
done
small=${sizes[0]} large=${sizes[-1]}
printf '\nentries/s after start-up, largest against smallest: %.2fx (target: within 0.8x-1.2x)\n' \
  "$(echo "${rate[$large]} / ${rate[$small]}" | bc -l)"
printf 'peak RSS, largest against smallest: %.2fx (target: at most 1.2x)\n' \
  "$(echo "${rss[$large]} / ${rss[$small]}" | bc -l)"
