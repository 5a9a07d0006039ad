#!/usr/bin/env bash
# Makes the readers' test fixtures in tests/data/ from the sample files of
# make_astorb.py and make_star_catalog.py (written to a temporary folder).
#   astorb_sample.dat  lines 1-5 (1 Ceres to 5 Astraea), 1001 (1079 Mimosa)
#                      and the last line (2022 OU15: unnumbered, no diameter)
#   stars_sample.dat   the first 8 records (Sirius to Rigel Kentaurus and on)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 "$top/tools/make_astorb.py" "$tmp/astorb.dat" > /dev/null 2>&1
python3 "$top/tools/make_star_catalog.py" "$tmp/Tycho2.dat" > /dev/null
{ sed -n '1,5p;1001p' "$tmp/astorb.dat"; tail -n 1 "$tmp/astorb.dat"; } > "$top/tests/data/astorb_sample.dat"
head -c $((27 * 8)) "$tmp/Tycho2.dat" > "$top/tests/data/stars_sample.dat"
