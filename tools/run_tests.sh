#!/usr/bin/env bash
# Builds the program and runs the whole test suite three times: a normal build,
# one under AddressSanitizer and UndefinedBehaviorSanitizer, and one more under
# the sanitizers without the sample files.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/setup.sh"
# Tests on real data read the sample files made from Debian's packages.
bash "$top/tools/make_sample.sh" "$top/sample"
jobs=$(nproc)
for variant in plain sanitize no-sample; do
  dir="$top/build-$variant"
  flag=ON
  [ "$variant" = plain ] && flag=OFF
  # A test whose sample file is missing skips: the no-sample build's tests look
  # for them in a folder that is never made, as in a clone without the sample.
  sample="$top/sample"
  [ "$variant" = no-sample ] && sample="$dir/no-sample"
  cmake -S "$top" -B "$dir" -DQUORVEL_SANITIZE=$flag -DQUORVEL_SAMPLE_DIR="$sample" \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON > /dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
done

# Fuzz smoke run: each reader's target for a fixed number of inputs from its
# seed corpus (fuzz/corpus/<reader>/), so that the targets keep building and
# the seeds keep passing. Longer runs are made by hand (fuzz/README.md).
if compgen -G "$top/fuzz/fuzz_*.cpp" > /dev/null; then
  dir="$top/build-fuzz"
  CXX=clang++-14 cmake -S "$top" -B "$dir" -DQUORVEL_FUZZ=ON > /dev/null
  cmake --build "$dir" -j "$jobs"
  passed=0
  for src in "$top"/fuzz/fuzz_*.cpp; do
    name=$(basename "$src" .cpp)
    seeds="$top/fuzz/corpus/${name#fuzz_}"
    # Run as the README's recipe runs: from the work directory with a
    # relative corpus. The target's temporary directory is a folder of its
    # own, which it must leave empty; /tmp is shared with other programs,
    # whose files come and go while it is looked at.
    work=$(mktemp -d)
    mkdir "$work/corpus" "$work/tmp"
    args=(corpus)
    [ -d "$seeds" ] && args+=("$seeds")
    (cd "$work" && TMPDIR="$work/tmp" "$dir/$name" -runs=20000 -max_len=65536 "${args[@]}") \
      > "$work.log" 2>&1 || { tail -40 "$work.log"; echo "fuzz smoke run failed: $name"; exit 1; }
    [ -z "$(ls -A "$work/tmp")" ] || {
      ls -A "$work/tmp"; echo "fuzz smoke run: $name left files in its temporary directory"; exit 1; }
    rm -rf "$work" "$work.log"
    passed=$((passed + 1))
  done
  echo "fuzz smoke run: all $passed targets passed"
fi
