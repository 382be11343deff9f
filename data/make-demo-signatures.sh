#!/usr/bin/env bash
# Regenerates the demo signature database data/Signature.ZEQGuard from the Kestrix
# test files, with a native kestrix-cli (default: build/linux/src/cli/kestrix-cli).
# The database is committed, so that every build (Windows ones too) can stage it
# without running a program; tests/scanner checks that it lists the test files.
#
# usage: data/make-demo-signatures.sh [path/to/kestrix-cli]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cli=${1:-$here/../build/linux/src/cli/kestrix-cli}
if [ ! -x "$cli" ]; then
  echo "make-demo-signatures: no kestrix-cli at $cli (build it first, or pass its path)" >&2
  exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cli" testfile "$work/files" >/dev/null

# Each line of demo-signatures.tsv: threat name, auxiliary text, test file name.
db="$work/Signature.ZEQGuard"
while IFS=$'\t' read -r threat aux file; do
  case "$threat" in ''|'#'*) continue ;; esac
  fingerprint=$("$cli" fingerprint "$work/files/$file" | cut -d' ' -f1)
  "$cli" --db "$db" sig add "$threat" "$fingerprint" "$aux"
done < "$here/demo-signatures.tsv"

cp "$db" "$here/Signature.ZEQGuard"
"$cli" --db "$here/Signature.ZEQGuard" sig list
