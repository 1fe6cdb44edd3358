#!/usr/bin/env bash
# Builds Tovelari in the repository and starts the desktop program in the
# folder this script was called from, so that the work files the windows
# write land beside the user's data, not in the source tree.
set -euo pipefail
here="$(pwd)"
repo="$(cd "$(dirname "$0")/.." && pwd)"
bash "$repo/scripts/install-deps.sh" --desktop
# The tests and benchmarks are left out, so their toolchain is not needed;
# scripts/test.sh turns them on again in the same build folder.
cmake -S "$repo" -B "$repo/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVELARI_TESTS=OFF -DTOVELARI_BENCH=OFF
cmake --build "$repo/build" -j"$(nproc)" --target tovelari
cd "$here"
exec "$repo/build/gui/tovelari" "$@"
