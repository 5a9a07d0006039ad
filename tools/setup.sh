#!/usr/bin/env bash
# Installs what the build, the tests and the sample run need on a Debian machine.
set -euo pipefail
pkgs=(g++ cmake make libgtest-dev libbenchmark-dev liberfa-dev
      python3 python3-numpy python3-casacore casacore-data-jpl-de405 kstars-data
      clang-14 libclang-rt-14-dev libfuzzer-14-dev strace
      texlive-latex-base texlive-latex-extra texlive-science poppler-utils chromium)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
