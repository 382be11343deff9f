#!/usr/bin/env bash
# check-style.sh — the layout and layering rules of the C++ tree; exit 1 on a breach.
#   format   every C and C++ file under src/ tests/ tools/ bench/ fuzz/ is as clang-format
#            (.clang-format) lays it out.
#   windows  <windows.h> is included only by platform code in a */win32/ folder, by
#            the Windows-only end-to-end test code (tests/e2e/) and by Windows-only
#            test files (tests/**/*Win32Test.cpp, built only for Windows).
#   length   no function in src/ is longer than 120 lines (universal-ctags finds where
#            each begins and ends): longer ones are split into named steps.
#   layers   every include of src/ follows the layer order (scripts/check-layers.sh):
#            engines are plain logic that the CLI and the tests use without a user
#            interface, and nothing includes a layer above it.
set -uo pipefail
cd "$(dirname "$0")/.."

status=0
fail() { echo "check-style: $*"; status=1; }

mapfile -d '' sources < <(find src tests tools bench fuzz -type f \
  \( -name '*.cpp' -o -name '*.c' -o -name '*.h' -o -name '*.hpp' -o -name '*.cc' \) -print0 2>/dev/null | sort -z)

# --- format
# Layout differs between clang-format releases; the Debian 12 one (14) is the reference.
formatter=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$formatter" ]; then
  fail "clang-format is missing (scripts/install-deps.sh installs it)"
else
  mapfile -t unformatted < <(printf '%s\0' "${sources[@]}" |
    xargs -0 -n 40 -P "$(nproc)" "$formatter" --dry-run 2>&1 |
    sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
  if [ ${#unformatted[@]} -gt 0 ]; then
    fail "format: ${#unformatted[@]} files are not clang-format clean (fix: $formatter -i FILE):"
    printf '  %s\n' "${unformatted[@]}"
  fi
fi

# --- windows
includesWindows='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]windows\.h[">]'
for file in "${sources[@]}"; do
  case "$file" in
    */win32/*|tests/e2e/*|tests/*Win32Test.cpp) continue ;;
  esac
  grep -qiE "$includesWindows" "$file" && fail "windows: $file includes windows.h outside a win32/ folder"
done

# --- length
maxLines=120
if ! command -v ctags >/dev/null || ! ctags --version 2>/dev/null | grep -q Universal; then
  fail "universal-ctags is missing (scripts/install-deps.sh installs it)"
else
  while read -r lines where name; do
    fail "length: $where: $name has $lines lines (at most $maxLines)"
  done < <(ctags -R --languages=C++ --langmap=C++:+.h --kinds-C++=f --fields=+ne -f - src 2>/dev/null |
    awk -F'\t' -v max="$maxLines" '{
      begin = 0; end = 0
      for (i = 4; i <= NF; ++i) {
        if ($i ~ /^line:/) begin = substr($i, 6)
        if ($i ~ /^end:/) end = substr($i, 5)
      }
      if (begin && end && end - begin + 1 > max) print end - begin + 1, $2 ":" begin, $1
    }')
fi

# --- layers
./scripts/check-layers.sh || status=1

[ "$status" -eq 0 ] && echo "check-style: format, windows.h, function lengths and layers clean (${#sources[@]} files)"
exit "$status"
