#!/usr/bin/env bash
# Builds the program and runs the whole test suite twice: a normal build and
# one under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/setup.sh"
# Tests on real data read the sample files made from Debian's packages.
bash "$top/tools/make_sample.sh" "$top/sample"
jobs=$(nproc)
for variant in plain sanitize; do
  dir="$top/build-$variant"
  flag=OFF
  [ "$variant" = sanitize ] && flag=ON
  cmake -S "$top" -B "$dir" -DQUORVEL_SANITIZE=$flag -DCMAKE_COMPILE_WARNING_AS_ERROR=ON > /dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
done
