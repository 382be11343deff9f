#!/usr/bin/env bash
# The hash store: a 1,000,000-line .hsb of SHA-256 entries, 20 of them real files of the
# scan bench's tree (100,000 files in 1,000 folders), imported with kestrix-cli; the
# store's load time and memory; the whole scan of the tree and of an empty folder with
# the store against the same without it, beside the floor under any scan that must learn
# each file's size (a C walk of the tree with and without an fstatat per file); and
# clamscan given the same .hsb on the same tree. Twice: with the filler entries' sizes
# apart from the tree's (64 KiB to 64 MiB, as executables are) and overlapping every
# size the tree's files have (every file is then read and hashed).
#
# usage: bench/run-hash-bench.sh [BUILD_DIR] [WORK_DIR]
#   BUILD_DIR  a build of the `bench` preset (default: build/bench; built if needed)
#   WORK_DIR   where the tree, lists and stores live (default: /tmp/kestrix-scan-bench,
#              shared with run-scan-bench.sh; made once, reused by later runs)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
work=${2:-/tmp/kestrix-scan-bench}
lines=1000000

if [ ! -x "$build/bench/bench_scan" ] || [ ! -x "$build/bench/bench_hashes" ] || [ ! -x "$build/src/cli/kestrix-cli" ]; then
  cmake --preset bench -B "$build" >/dev/null
  cmake --build "$build" -j2 --target bench_scan bench_hashes kestrix-cli
fi
command -v clamscan >/dev/null || { echo "run-hash-bench: clamscan is missing (scripts/install-deps.sh bench)" >&2; exit 2; }
cli=$build/src/cli/kestrix-cli
[ -f "$work/app/Signature.ZEQGuard" ] || { mkdir -p "$work"; "$build/bench/bench_scan" make "$work"; }
mkdir -p "$work/empty"

# shellcheck source=median.sh
. "$(dirname "$0")/median.sh"

"$cli" --app-dir "$work/app" scan "$work/tree" >/dev/null || true   # warms the page cache
runs=21
empty_without=$(median_ms "$cli" --app-dir "$work/app" scan "$work/empty")
runs=5
tree_without=$(median_ms "$cli" --app-dir "$work/app" scan "$work/tree")

for spread in apart overlap; do
  list=$work/hashes-$spread.hsb
  [ -f "$list" ] || "$build/bench/bench_hashes" hsb "$work" "$lines" "$spread" >/dev/null
  app=$work/app-$spread
  rm -rf "$app"
  mkdir -p "$app"
  cp "$work/app/Signature.ZEQGuard" "$app/"
  cat "$list" >/dev/null   # the list in the page cache, as the tree is

  runs=3
  import=$(median_ms sh -c 'rm -f "$1/Hashes.kxh"; "$2" --app-dir "$1" sig import "$3"' sh "$app" "$cli" "$list")
  "$cli" --app-dir "$app" sig import "$list" >/dev/null

  found=$("$cli" --app-dir "$app" scan "$work/tree" | grep -c ': Bench.Real-[0-9]* FOUND$' || true)
  clam_found=$(clamscan --no-summary -r -d "$list" "$work/tree" | grep -c ' FOUND$' || true)

  runs=21
  empty_with=$(median_ms "$cli" --app-dir "$app" scan "$work/empty")
  runs=5
  tree_with=$(median_ms "$cli" --app-dir "$app" scan "$work/tree")
  runs=3
  clam=$(median_ms clamscan --no-summary -r -d "$list" "$work/tree")

  echo
  echo "== filler sizes $spread: $lines lines in $(basename "$list") ($(stat -c %s "$list") bytes)"
  "$build/bench/bench_hashes" load "$app/Hashes.kxh" 21
  printf '| whole process, page cache warm | without the store | with it | ratio |\n|---|---|---|---|\n'
  printf '| scan of an empty folder (median of 21) | %s ms | %s ms | %.2fx (target: at most 1.3x) |\n' \
    "$empty_without" "$empty_with" "$(echo "$empty_with / $empty_without" | bc -l)"
  printf '| scan of the 100,000-file tree (median of 5) | %s ms | %s ms | %.2fx (target: at most 1.3x) |\n' \
    "$tree_without" "$tree_with" "$(echo "$tree_with / $tree_without" | bc -l)"
  printf '| import of the list (median of 3) | | %s ms | (target: at most 2,000 ms) |\n' "$import"
  printf '| clamscan -d %s on the tree (median of 3) | | %s ms | %.1fx kestrix-cli (target: at least 20x) |\n' \
    "$(basename "$list")" "$clam" "$(echo "$clam / $tree_with" | bc -l)"
  "$build/bench/bench_hashes" walk "$work/tree" 5
  echo "detections of the list's $(wc -l < "$work/hashes-$spread.found") real files: kestrix-cli $found, clamscan $clam_found"
done
