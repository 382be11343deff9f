# wine-env.sh — sourced: the Wine programs every script runs. Only the 64-bit loader
# runs on these machines, called directly; KESTRIX_WINE64 / KESTRIX_WINESERVER point
# elsewhere where Wine lives in another place.
# shellcheck shell=bash
WINE64=${KESTRIX_WINE64:-/usr/lib/wine/wine64}
WINESERVER=${KESTRIX_WINESERVER:-/usr/lib/wine/wineserver}
