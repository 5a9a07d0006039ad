#!/usr/bin/env bash
# Makes the fuzz targets' seed corpora (fuzz/corpus/<reader>/) from the
# examples, the test fixtures and small excerpts of the sample files (made
# by tools/make_sample.sh). Every seed stays well under 64 KiB.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
sample=${1:-$top/sample}
corpus=$top/fuzz/corpus
data=$top/tests/data
rm -rf "$corpus"/{config,sites,updates,astorb,stars,ephem}
mkdir -p "$corpus"/{config,sites,updates,astorb,stars,ephem,events}

# Configuration files: the examples, one of each value type, a CRLF file.
cp "$top/examples/quorvel.config" "$corpus/config/default.config"
cp "$top/examples/startup.config" "$corpus/config/startup.config"
cp "$top/examples/run/position.config" "$corpus/config/position.config"
printf 'int ScanStep 720\ndouble MaxMv 11.5\nstring SitesFilePath s.txt\n#\n\n' \
    > "$corpus/config/types.config"
printf 'int StartYear 2023\r\ndouble ET_UT 69.184\r\n' > "$corpus/config/crlf.config"

# Sites and updates: the examples, and a few of their lines with carriage
# returns and tabs.
cp "$top/examples/sites.txt" "$corpus/sites/sites.txt"
grep -v '^#' "$top/examples/sites.txt" | head -3 | sed 's/  */\t/g; s/$/\r/' > "$corpus/sites/tabs_crlf.txt"
cp "$top/examples/updates.txt" "$corpus/updates/updates.txt"
grep -v '^#' "$top/examples/updates.txt" | head -3 | sed 's/  */\t/g; s/$/\r/' > "$corpus/updates/tabs_crlf.txt"

# Orbit file: the fixture (268-byte records) and a few sample lines as
# 269-byte records (carriage return before the newline).
cp "$data/astorb_sample.dat" "$corpus/astorb/astorb268.dat"
head -c $((268 * 4)) "$sample/astorb.dat" | sed 's/$/\r/' > "$corpus/astorb/astorb269.dat"

# Star catalogue: the fixture and the first hundred 27-byte sample records.
cp "$data/stars_sample.dat" "$corpus/stars/stars_sample.dat"
head -c $((27 * 100)) "$sample/Tycho2.dat" > "$corpus/stars/tycho100.dat"

# Ephemeris: one record around MJD 60010 in each byte order.
for order in little big; do
  python3 "$top/tools/make_jpl_ephem.py" --order $order --start 60010 --end 60010 \
      "$corpus/ephem/de405-$order.bin"
done

cp "$data/events_golden.bin" "$corpus/events/events_golden.bin"

# Inputs that once broke a reader (its regression fixtures) are seeds too, so
# that the smoke run replays them.
for reader in config sites updates astorb stars ephem events; do
  for f in "$data"/fuzz_"$reader"_*; do
    if [ -e "$f" ]; then cp "$f" "$corpus/$reader/"; fi
  done
done
