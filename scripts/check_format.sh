#!/usr/bin/env bash
# Checks that every tracked C++ source (*.cpp, *.h) is formatted as
# .clang-format says (run by test.sh before the build; fails with the
# offending lines). The files are checked in batches on every core. To
# format a file: clang-format -i FILE.
set -uo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang-format >/dev/null; then
    echo "check_format: clang-format is not installed (scripts/install-deps.sh installs it)" >&2
    exit 1
fi
git ls-files -z -- '*.cpp' '*.h' | xargs -0 -r -n 40 -P "$(nproc)" clang-format --dry-run --Werror
status=$?
[ "$status" -eq 0 ] || echo "check_format: the files above differ from .clang-format; run clang-format -i on them" >&2
exit "$status"
