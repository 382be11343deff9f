#!/usr/bin/env bash
# The process manager's list: bench_processes (the fake machine and this Linux machine
# with 150 and 400 processes: the rows built in-process and the whole kestrix-cli
# processes run, beside ps), then the Windows build under wine64 with the
# same counts of Wine processes (copies of our waiting sample program), where the
# figure is kestrix-cli.exe processes' run less a run that lists nothing (--help).
#
# usage: bench/run-processes-bench.sh [BENCH_BUILD] [WIN64_BUILD]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/wine-env.sh"
bench=${1:-$root/build/bench}
win64=${2:-$root/build/win64}

if [ ! -x "$bench/bench/bench_processes" ] || [ ! -x "$bench/src/cli/kestrix-cli" ]; then
  cmake --preset bench -B "$bench" >/dev/null
  cmake --build "$bench" -j2 --target bench_processes kestrix-cli
fi
echo "== bench_processes (medians of 9 runs, milliseconds)"
"$bench/bench/bench_processes" "$root" "$bench/src/cli/kestrix-cli"

cli=$win64/src/cli/kestrix-cli.exe
sample=$win64/tests/processes/VersionSample.exe
if [ ! -f "$cli" ] || [ ! -f "$sample" ]; then
  echo "(no win64 build of kestrix-cli.exe and VersionSample.exe: the Wine figure is left out)"
  exit 0
fi
prefix=$win64/bench-wineprefix
"$root/scripts/wine-prefix.sh" "$prefix"
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=$WINE64
trap '"$WINESERVER" -k >/dev/null 2>&1 || true' EXIT

listed() { { "$wine" "$cli" processes --tsv 2>/dev/null || true; } | tail -n +2 | wc -l; }
median_ms() {
  local times=() start end
  for _ in 1 2 3 4 5 6 7; do
    start=$(date +%s%N); "$@" >/dev/null 2>&1 || true; end=$(date +%s%N)
    times+=($(( (end - start) / 1000000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n 4p
}

echo "== wine64: kestrix-cli.exe processes (medians of 7 runs, milliseconds)"
printf '%-10s %10s %10s %12s %14s\n' processes "run ms" "--help ms" "list ms" "ms per process"
for target in 150 400; do
  have=$(listed)
  while [ "$have" -lt "$target" ]; do
    for _ in $(seq $(( target - have ))); do "$wine" "$sample" >/dev/null 2>&1 & disown; done
    sleep 3
    have=$(listed)
  done
  run=$(median_ms "$wine" "$cli" processes --tsv)
  help=$(median_ms "$wine" "$cli" --help)
  printf '%-10s %10s %10s %12s %14s\n' "$have" "$run" "$help" "$(( run - help ))" \
    "$(awk -v ms=$(( run - help )) -v n="$have" 'BEGIN { printf "%.2f", ms / n }')"
done
