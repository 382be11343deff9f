#!/usr/bin/env bash
# The layer check itself: each case is a one-file tree under src/ with one include,
# run through scripts/check-layers.sh, which must accept or reject it as the table says.
set -uo pipefail
check=${1:-$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-layers.sh}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
# expect  file under src/                 its include
cases='
reject  platform/posix/Files.cpp         app/ZEQ.h
reject  quarantine/engine/Store.cpp      views/Labels.h
reject  base/Text.h                      platform/Files.h
reject  scanner/engine/Walk.cpp          protection/engine/ProcessWatch.h
reject  quarantine/engine/Store.cpp      quarantine/forms/Panel.h
reject  firewall/engine/Rules.cpp        processes/forms/PowerRemoval.h
reject  processes/forms/PowerRemoval.cpp protection/forms/FrmTest.h
reject  app/panels/ScanPanel.cpp         cli/Cli.h
reject  cli/Cli.cpp                      app/ZEQ.h
reject  cli/CmdScan.cpp                  views/Labels.h
reject  cli/CmdScan.cpp                  scanner/forms/Panel.h
reject  repair/engine/Tweaks.cpp         ui/Label.h
reject  newarea/engine/Thing.cpp         base/Error.h
reject  scanner/engine/Walk.cpp          scanner/Loose.h
reject  scanner/engine/Walk.cpp          ../platform/Files.h
accept  platform/posix/Files.cpp         base/Error.h
accept  quarantine/engine/Store.cpp      processes/engine/ProcessControl.h
accept  firewall/engine/Rules.cpp        firewall/jet/PageReader.h
accept  processes/forms/PowerRemoval.cpp processes/engine/ProcessControl.h
accept  processes/forms/PowerRemoval.cpp quarantine/engine/ModQuarantine.h
accept  app/panels/ScanPanel.cpp         scanner/engine/ModScanning.h
accept  cli/win32/Console.cpp            cli/Cli.h
accept  cli/CmdScan.cpp                  scanner/engine/ModScanning.h
accept  firewall/forms/FrmNet.cpp        views/Labels.h
accept  views/Labels.h                   Beside.h
accept  views/Labels.h                   gtest/gtest.h
'
while read -r expect file include; do
  [ -n "$expect" ] || continue
  tree="$work/tree"
  rm -rf "$tree"
  mkdir -p "$tree/src/$(dirname "$file")"
  printf '#include "%s"\n' "$include" >"$tree/src/$file"
  output=$("$check" "$tree" 2>&1)
  rc=$?
  case "$expect:$rc" in
    accept:0) ;;
    reject:1)
      grep -q "src/$file" <<<"$output" || { echo "FAIL $file -> $include: rejected without naming the file: $output"; failures=$((failures + 1)); } ;;
    *) echo "FAIL $file -> $include: expected $expect, exit $rc: $output"; failures=$((failures + 1)) ;;
  esac
done <<<"$cases"

# The repository's own tree passes.
"$check" || { echo "FAIL the repository's tree breaks the layer order"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ] && echo "check-layers-test: all cases as expected"
exit $((failures > 0))
