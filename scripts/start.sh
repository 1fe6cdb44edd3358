#!/usr/bin/env bash
# Builds Tovelari in the repository and starts the desktop program in the
# folder this script was called from, so that the work files the windows
# write land beside the user's data, not in the source tree.
set -euo pipefail
here="$(pwd)"
repo="$(cd "$(dirname "$0")/.." && pwd)"
bash "$repo/scripts/install-deps.sh"
cmake -S "$repo" -B "$repo/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$repo/build" -j"$(nproc)" --target tovelari
cd "$here"
exec "$repo/build/gui/tovelari" "$@"
