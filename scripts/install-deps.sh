#!/usr/bin/env bash
# install-deps.sh [bench] — installs, with apt, every package the builds, the tests and
# run.sh need; "bench" adds what the benchmarks need. Quick when all are present.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config ccache clang-format
  universal-ctags                     # the style check's function lengths
  clang libclang-rt-14-dev            # libFuzzer and the sanitizer runtimes
  libgtest-dev googletest
  g++-mingw-w64-x86-64 g++-mingw-w64-i686
  wine64 fonts-wine fonts-wqy-zenhei fonts-wqy-microhei
  xvfb x11-utils imagemagick
  libfreetype-dev libpng-dev zlib1g-dev
  libssl-dev                          # libcrypto: the file digests (MD5, SHA-1, SHA-256)
  gzip mdbtools
  nlohmann-json3-dev                  # JSON Lines output (header-only)
  nsis zip unzip                      # the installers and the portable zips
)
if [ "${1:-}" = bench ]; then
  packages+=(libbenchmark-dev clamav bc time)  # Google Benchmark; clamscan to compare against; peak memory
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}" >&2
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
# --force-unsafe-io: dpkg skips the fsync after each unpacked file (a large share of
# the install time on a fresh machine); a crash mid-install is the only risk.
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
  -o Dpkg::Options::=--force-unsafe-io "${missing[@]}" >/dev/null
