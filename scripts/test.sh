#!/usr/bin/env bash
# Checks the layering of the sources (scripts/check_layers.sh) and their
# formatting (scripts/check_format.sh), then builds
# Tovelari twice, a normal build and an AddressSanitizer +
# UndefinedBehaviorSanitizer build, and runs the whole test suite on each;
# between the two it runs the file readers' fuzz targets for a bounded time.
# Both builds keep line tables only (-g1): enough for the file and line of
# every frame in a failure or a sanitizer report, and much less to compile
# and link than full debugging information. The sanitizer build optimises
# with -Og: its checks compile in about a third less time than under -O1, and less
# optimisation leaves every checked access in place.
set -euo pipefail
cd "$(dirname "$0")/.."
# Runs one stage and prints its wall-clock and processor time.
stage() {
  local TIMEFORMAT="== $1: %R s wall, %U s user, %S s system"
  shift
  time "$@"
}
# The layering of the sources by their includes, before anything is built.
stage layers bash scripts/check_layers.sh
# No two test files compiled together define a function of the same name.
stage test-names bash scripts/check_test_names.sh
stage deps bash scripts/install-deps.sh
# Every tracked source formatted as .clang-format says, before anything is
# built (clang-format comes with the packages above).
stage format bash scripts/check_format.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

stage configure cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVELARI_TESTS=ON -DTOVELARI_BENCH=ON \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
stage build cmake --build build -j"$jobs"
stage tests ctest --test-dir build -j"$jobs" --output-on-failure

# The file readers under libFuzzer, for a bounded time.
stage fuzz bash scripts/fuzz.sh

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
stage sanitizer-configure cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVELARI_SANITIZE=ON -DTOVELARI_TESTS=ON \
      -DTOVELARI_BENCH=OFF -DCMAKE_CXX_FLAGS_DEBUG="-Og -g1"
stage sanitizer-build cmake --build build-asan -j"$jobs"
stage sanitizer-tests ctest --test-dir build-asan -j"$jobs" --output-on-failure
