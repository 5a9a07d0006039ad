#!/usr/bin/env bash
# The program's main job on real sample data, from a fresh Debian machine:
# installs what is needed, builds, makes the sample inputs from Debian's
# packages, then runs a search (events printed and written to events.bin) and
# a position run over the sample sites (per-site reports). Everything lands in
# sample/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/setup.sh"
cmake -S "$top" -B "$top/build-plain" > /dev/null
cmake --build "$top/build-plain" --target quorvel -j "$(nproc)"
bash "$top/tools/make_sample.sh" "$top/sample"
cd "$top/sample"
cp "$top/examples/run/quorvel.config" "$top/examples/run/search.config" \
   "$top/examples/run/position.config" .
cp "$top/examples/run/sites.txt" "$top/examples/updates.txt" .
"$top/build-plain/quorvel" search.config
"$top/build-plain/quorvel" position.config
echo
echo "Sample outputs are in $top/sample: events.bin and the per-site .txt, .ltx and .htm reports."
