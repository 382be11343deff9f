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

# measure TREE RUNS — the median wall time of RUNS scans of TREE in seconds (nanosecond
# clock), and the largest peak RSS among them in KiB.
measure() {
  local times=() peak=0 start end kb
  for _ in $(seq "$2"); do
    start=$(date +%s%N)
    kb=$( { /usr/bin/time -f '%M' "$cli" --app-dir "$work/data/app" scan "$1" >/dev/null; } 2>&1 | tail -1)
    end=$(date +%s%N)
    times+=("$((end - start))")
    [ "$kb" -gt "$peak" ] && peak=$kb
  done
  local median
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$((($2 + 1) / 2))p")
  echo "$(echo "$median / 1000000000" | bc -l) $peak"
}
declare -A runsFor=([10000]=21 [100000]=9 [1000000]=3)

# The start-up (the database's load included) is the same for every size; the walk's
# rate is given without it as well.
mkdir -p "$work/empty"
read -r startup _ <<<"$(measure "$work/empty" 21)"
printf 'start-up (scan of an empty folder): %.3f s\n\n' "$startup"
printf '| entries | wall (median) | entries/s | entries/s after start-up | engine alone, entries/s | peak RSS |\n|---|---|---|---|---|---|\n'
declare -A engine rss
for size in "${sizes[@]}"; do
  "$cli" --app-dir "$work/data/app" scan "$work/tree-$size" >/dev/null || true   # warms the caches
  read -r wall kb <<<"$(measure "$work/tree-$size" "${runsFor[$size]}")"
  read -r objects seconds <<<"$("$build/bench/bench_scan" rate "$work/data" "$work/tree-$size" "${runsFor[$size]}")"
  engine[$size]=$(echo "$objects / $seconds" | bc -l)
  rss[$size]=$kb
  printf '| %s | %.3f s | %.0f | %.0f | %.0f | %s KiB |\n' "$size" "$wall" "$(echo "$size / $wall" | bc -l)" \
    "$(echo "$size / ($wall - $startup)" | bc -l)" "${engine[$size]}" "$kb"
done
small=${sizes[0]} large=${sizes[-1]}
printf '\nengine entries/s, largest against smallest: %.2fx (target: within 0.8x-1.2x)\n' \
  "$(echo "${engine[$large]} / ${engine[$small]}" | bc -l)"
printf 'peak RSS, largest against smallest: %.2fx (target: at most 1.2x)\n' \
  "$(echo "${rss[$large]} / ${rss[$small]}" | bc -l)"
