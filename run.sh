#!/usr/bin/env bash
# ./run.sh [cli] [ARGS...] — installs what is missing, builds the native tools and runs
# kestrix-cli with ARGS (for example: ./run.sh fingerprint FILE, ./run.sh sig list).
# The application folder is build/app, staged with the demo signature database.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake --preset linux >/dev/null
cmake --build --preset linux --target kestrix-cli >/dev/null
app=$PWD/build/app
mkdir -p "$app/Quarantine" "$app/Log"
[ -f "$app/Signature.ZEQGuard" ] || cp data/Signature.ZEQGuard "$app/"
[ -f "$app/readme.txt" ] || cp data/readme.txt "$app/"
[ "${1:-}" = "cli" ] && shift
exec build/linux/src/cli/kestrix-cli --app-dir "$app" "$@"
