#!/usr/bin/env bash
# Makes the sample input files from Debian's packages into sample/ (or $1):
#   de405.bin      DE405 in the JPL binary export format, little-endian
#   de405-be.bin   the same, big-endian
#   astorb.dat     asteroid orbit file (fixed columns) from kstars-data
#   Tycho2.dat     27-byte star catalogue from kstars-data
# Files already made are kept.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$top/sample}
mkdir -p "$out"
[ -s "$out/de405.bin" ] || python3 "$top/tools/make_jpl_ephem.py" --order little "$out/de405.bin"
[ -s "$out/de405-be.bin" ] || python3 "$top/tools/make_jpl_ephem.py" --order big "$out/de405-be.bin"
[ -s "$out/astorb.dat" ] || python3 "$top/tools/make_astorb.py" "$out/astorb.dat"
[ -s "$out/Tycho2.dat" ] || python3 "$top/tools/make_star_catalog.py" "$out/Tycho2.dat"
