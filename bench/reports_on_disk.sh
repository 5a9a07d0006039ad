#!/usr/bin/env bash
# Whole-run benchmark of the report outputs on a real disk: a position run of
# 1000 sites over one event (tests/data/position_leona_events.bin), writing
# 1500 reports (half the sites a text report, half text and LaTeX), fresh and
# over the reports of an earlier run. Each build runs in turn, ROUNDS rounds
# (3 by default), best and median; a build given with +sync is followed by
# one `sync -f` of the file system, as the least a durable write of the
# reports costs. With DIRTY_MB set, another program leaves that much data
# unwritten on the file system before each run, and the figure of the
# kernel's unwritten data after the run is shown beside it.
#   [ROUNDS=n] [DIRTY_MB=m] bench/reports_on_disk.sh WORKDIR BUILD[+sync] [BUILD[+sync] ...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
work=$1
shift
mkdir -p "$work"
inputs="$work/inputs"
mkdir -p "$inputs"
cp "$top/tests/data/jpl_de405-2023.bin" "$inputs/de405.bin"
cp "$top/tests/data/position_leona_events.bin" "$inputs/leona.bin"
printf 'string JPLEphemFilePath ../inputs/de405.bin\n' > "$inputs/quorvel.config"
printf 'int CalculationMode 0\nint StartYear 2023\nint StartMonth 12\nint StartDay 12\n%s\n%s\n' \
  'string InputEventsFilePath ../inputs/leona.bin' 'string SitesFilePath ../inputs/sites.txt' \
  > "$inputs/p.config"
for i in $(seq 1 1000); do
  types=$((i % 2 ? 1 : 3))
  printf "S%04d s@example.org %d 1 17o14'00\" 40o28'00\" 100 12.0 0.5 -12 0.05 1 0 10\n" "$i" "$types"
done > "$inputs/sites.txt"

rounds=${ROUNDS:-3}
dirty=${DIRTY_MB:-0}

# Seconds of one run of build in dir (its reports already there or not).
run() {
  local build=$1 dir=$2 exe=${1%+sync} start end
  start=$(date +%s.%N)
  (cd "$dir" && "$exe" ../inputs/p.config > /dev/null)
  if [ "$build" != "$exe" ]; then sync -f "$dir"; fi
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f", e - s }'
}

for mode in fresh replacing; do
  declare -A times=() left=()
  for round in $(seq 1 "$rounds"); do
    for build in "$@"; do
      dir="$work/run"
      rm -rf "$dir" "$work/other"
      mkdir -p "$dir"
      cp "$inputs/quorvel.config" "$dir/"
      [ "$mode" = replacing ] && (cd "$dir" && "${build%+sync}" ../inputs/p.config > /dev/null)
      sync -f "$dir"
      if [ "$dirty" -gt 0 ]; then
        dd if=/dev/zero of="$work/other" bs=1M count="$dirty" status=none
      fi
      t=$(run "$build" "$dir")
      [ "$(ls "$dir" | wc -l)" -eq 1501 ] || { echo "$build: $(ls "$dir" | wc -l) files" >&2; exit 1; }
      times[$build]="${times[$build]:-} $t"
      left[$build]=$(awk '/^Dirty:/ { print int($2 / 1024) }' /proc/meminfo)
      rm -f "$work/other"
    done
  done
  for build in "$@"; do
    stats=$(printf '%s\n' ${times[$build]} | sort -g |
      awk '{ t[NR] = $1 } END { printf "best %.3f s, median %.3f s", t[1], t[int((NR + 1) / 2)] }')
    extra=""
    [ "$dirty" -gt 0 ] && extra=", ${left[$build]} MB unwritten after"
    printf '%-10s %-60s %s of %d%s\n' "$mode" "$build" "$stats" "$rounds" "$extra"
  done
  unset times left
done
