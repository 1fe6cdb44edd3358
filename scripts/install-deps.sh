#!/usr/bin/env bash
# Installs the Debian packages that building and running the desktop program
# need, and with them those that the tests, benchmarks and fuzz targets need,
# unless --desktop is given. Does nothing when they are all there already.
set -euo pipefail
packages=(build-essential cmake ninja-build qt6-base-dev libgl-dev fonts-ipafont-gothic)
if [ "${1:-}" != "--desktop" ]; then
  packages+=(ccache clang clang-format libclang-rt-dev libgtest-dev googletest libgmock-dev libbenchmark-dev lld)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
