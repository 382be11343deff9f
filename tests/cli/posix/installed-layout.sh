#!/usr/bin/env bash
# installed-layout.sh KESTRIX-CLI DATA RULES — the tool as the package installs it (bin/
# with share/kestrix/ beside it, no database next to the program): its data folder is
# the user's $XDG_DATA_HOME/kestrix, started with copies of both shipped databases, and
# a database the user has changed is never copied over. RULES stands in for the shipped
# Datnet.mdb (which has no rows): a rule file with rows shows which copy was read.
set -euo pipefail
cli=$1 data=$2 ruleFile=$3
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/usr/bin" "$root/usr/share/kestrix" "$root/xdg"
cp "$cli" "$root/usr/bin/kestrix-cli"
cp "$data/Signature.ZEQGuard" "$root/usr/share/kestrix/"
cp "$ruleFile" "$root/usr/share/kestrix/Datnet.mdb"
data=$root/usr/share/kestrix
export XDG_DATA_HOME=$root/xdg
failures=0
Fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

rules=$("$root/usr/bin/kestrix-cli" rules list) || Fail "rules list exited $?"
# The rule file holds plain keys: mdb-export's second column is the list.
expected=$(mdb-export -H "$data/Datnet.mdb" PortTable3 | cut -d, -f2 | tr -d '"')
[ -n "$expected" ] && [ "$rules" = "$expected" ] || Fail "rules list gave: $rules"
for name in Signature.ZEQGuard Datnet.mdb; do
  cmp -s "$data/$name" "$root/xdg/kestrix/$name" || Fail "$name was not copied to the user's data folder"
done
# The user's copy stays as the user left it.
printf 'changed' >"$root/xdg/kestrix/Datnet.mdb"
"$root/usr/bin/kestrix-cli" rules list >/dev/null 2>&1 || true
[ "$(cat "$root/xdg/kestrix/Datnet.mdb")" = changed ] || Fail "the user's Datnet.mdb was replaced"
[ "$failures" -eq 0 ] && echo "installed layout: both databases in the user's data folder"
exit "$failures"
