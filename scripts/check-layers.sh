#!/usr/bin/env bash
# check-layers.sh [ROOT] — every #include "area/..." in ROOT/src (ROOT: the repository)
# goes down the layer order, stays in its own area, or is a sideways edge named below;
# exit 1 on a breach, each named as FILE:LINE.
#
# The layers, lowest first. A file may include from a lower layer or from its own area.
#   base < platform < gfx < ui < controls < views < engines < forms < app, cli
# An area's engine is its engine/ folder and the parts named below; its forms the
# forms/ folder. Engines know nothing of a user interface: they include base and
# platform, and another engine only by a sideways edge named below. The CLI includes
# base, platform and engines. app and cli include neither each other.
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}

# area or area/part -> layer
layers='
base 0
platform 1
gfx 2
ui 3
controls 4
views 5
signatures/engine 6
scanner/engine 6
quarantine/engine 6
protection/engine 6
processes/engine 6
firewall/engine 6
firewall/jet 6
repair/engine 6
firewall/forms 7
processes/forms 7
protection/forms 7
app 8
cli 8
'

# Engines that use another engine, by name: FROM TO (an area's engine parts are one area).
sideways='
firewall processes
firewall protection
processes signatures
protection processes
protection quarantine
protection signatures
quarantine processes
quarantine signatures
scanner quarantine
scanner signatures
'

[ -d "$root/src" ] || { echo "check-layers: no src folder under $root" >&2; exit 2; }
cd "$root" || exit 2
find src -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' -o -name '*.hpp' \) -print0 | sort -z |
  xargs -0 -r grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
  awk -v layerTable="$layers" -v sideTable="$sideways" '
    BEGIN {
      n = split(layerTable, rows, "\n")
      for (i = 1; i <= n; ++i) if (split(rows[i], f, " ") == 2) { layer[f[1]] = f[2]; split(f[1], a, "/"); known[a[1]] = 1 }
      n = split(sideTable, rows, "\n")
      for (i = 1; i <= n; ++i) if (split(rows[i], f, " ") == 2) side[f[1] " " f[2]] = 1
      status = 0
    }
    # The layer key of a path under src/ ("quarantine/engine/X.h" -> "quarantine/engine"),
    # or "" when the path belongs to no layer of the table.
    function key(path,   p, n) {
      n = split(path, p, "/")
      if (n >= 3 && ((p[1] "/" p[2]) in layer)) return p[1] "/" p[2]
      if (n >= 2 && (p[1] in layer)) return p[1]
      return ""
    }
    function area(k,   p) { split(k, p, "/"); return p[1] }
    {
      # FILE:LINE:#include "X"
      file = $0; sub(/:.*/, "", file)
      rest = substr($0, length(file) + 2); line = rest; sub(/:.*/, "", line)
      included = rest; sub(/^[^"]*"/, "", included); sub(/".*/, "", included)
      if (included !~ /\//) next  # beside the file: its own folder
      from = key(substr(file, 5))
      if (from == "") { print "check-layers: " file " is in no layer (add its folder to the table)"; status = 1; next }
      if (included ~ /^\.\.\//) { print "check-layers: " file ":" line ": includes " included " by a relative path"; status = 1; next }
      to = key(included)
      if (to == "") {
        split(included, a, "/")
        if (a[1] in known) { print "check-layers: " file ":" line ": includes " included ", which is in no layer"; status = 1 }
        next  # otherwise not a path of ours under src/
      }
      if (area(from) == area(to) && layer[to] <= layer[from]) next
      if (layer[to] <= 1 && layer[to] < layer[from]) next
      if (layer[from] == 6) {
        if (layer[to] == 6 && ((area(from) " " area(to)) in side)) next
      } else if (from == "cli") {
        if (layer[to] == 6) next
      } else if (layer[to] < layer[from]) next
      print "check-layers: " file ":" line ": " from " (layer " layer[from] ") includes " included " (" to ", layer " layer[to] ")"
      status = 1
    }
    END { exit status }'
