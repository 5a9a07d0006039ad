#!/usr/bin/env bash
# Makes tests/data/position_leona_events.bin: the events file of a search of
# (319) Leona (line 315 of the sample orbit file) against the sample star
# catalogue over 2023 December 10-14, which holds its passage in front of
# Betelgeuse on the 12th. Needs the built program (argument 1, default
# build-plain/quorvel) and the sample files (tools/make_sample.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
exe=$(cd "$(dirname "${1:-$top/build-plain/quorvel}")" && pwd)/$(basename "${1:-quorvel}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/quorvel.config" <<CONFIG
string JPLEphemFilePath $top/sample/de405.bin
string AstOrbFilePath $top/sample/astorb.dat
string StarCatalogFilePath $top/sample/Tycho2.dat
double ET_UT 69.184
int ScanStep 1440
CONFIG
cat > "$work/search.config" <<CONFIG
int StartYear 2023
int StartMonth 12
int StartDay 10
int EndYear 2023
int EndMonth 12
int EndDay 14
int StartAsteroidNumber 315
int EndAsteroidNumber 315
string OutputEventsFilePath events.bin
CONFIG
(cd "$work" && "$exe" search.config > search.out)
cp "$work/events.bin" "$top/tests/data/position_leona_events.bin"
echo "wrote tests/data/position_leona_events.bin"
