#!/usr/bin/env bash
# Rule store: one trustApl lookup (the whole kestrix-cli process, the file re-opened and
# every row read, since the key is absent) and `rules list` of a 60,000-row Jet 4 table,
# against Debian's mdb-export exporting the same table once. Figures in one run, page
# cache warm; the listing is checked against mdb-export's column first.
#
# usage: bench/run-rules-bench.sh [BUILD_DIR] [WORK_DIR]
#   BUILD_DIR  a build of the `bench` preset (default: build/bench; built if needed)
#   WORK_DIR   where the database is written (default: /tmp/kestrix-rules-bench)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
work=${2:-/tmp/kestrix-rules-bench}
runs=21
rows=60000

command -v mdb-export >/dev/null || { echo "run-rules-bench: mdb-export is missing (scripts/install-deps.sh)" >&2; exit 2; }
if [ ! -x "$build/src/cli/kestrix-cli" ]; then
  cmake --preset bench -B "$build" >/dev/null
  cmake --build "$build" -j2 --target kestrix-cli
fi
cli=$build/src/cli/kestrix-cli
mkdir -p "$work"
db=$work/Datnet.mdb
[ -f "$db" ] || python3 "$root/bench/make-jet-table.py" "$db" "$rows"

# The same values in the same order, or the figures mean nothing.
if ! cmp -s <("$cli" rules list --rules "$db") <(mdb-export -H -Q -d , "$db" PortTable3 | cut -d , -f 2); then
  echo "run-rules-bench: rules list differs from mdb-export" >&2
  exit 2
fi

# Median wall time of a command over $runs runs, in milliseconds; exit codes 0 and 1 are fine.
# shellcheck source=median.sh
. "$(dirname "$0")/median.sh"

export=$(median_ms mdb-export "$db" PortTable3)
lookup=$(median_ms "$cli" rules has NOT-LISTED --rules "$db")
list=$(median_ms "$cli" rules list --rules "$db")

echo "database: $rows rows ($(stat -c %s "$db") bytes)"
printf '| whole process, median of %d | time |\n|---|---|\n' "$runs"
printf '| mdb-export of PortTable3 | %s ms |\n' "$export"
printf '| one lookup (rules has, key absent) | %s ms (%.2fx of mdb-export; target: under 1x) |\n' \
  "$lookup" "$(echo "$lookup / $export" | bc -l)"
printf '| rules list | %s ms (%.2fx of mdb-export; target: at most 2x) |\n' "$list" "$(echo "$list / $export" | bc -l)"
