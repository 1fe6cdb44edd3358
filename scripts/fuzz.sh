#!/usr/bin/env bash
# Builds the libFuzzer targets of the vector, raster and table readers and of
# the number texts with clang and runs each for a bounded time (FUZZ_SECONDS,
# default 30). A crash fails the run and leaves its input as
# build-fuzz/run-<kind>/crash-*.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-30}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DTOVELARI_GUI=OFF -DTOVELARI_FUZZ=ON \
  -DTOVELARI_SANITIZE=ON -DTOVELARI_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
ninja -C build-fuzz fuzz_vector fuzz_raster fuzz_table fuzz_number
# Runs one target in its own folder (the targets write their work files in
# the current folder).
fuzz_one() {
  local t=$1
  mkdir -p build-fuzz/run-$t/corpus
  (cd build-fuzz/run-$t && ../fuzz/fuzz_$t -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
     -print_final_stats=0 -artifact_prefix=./crash- corpus ../../fuzz/seeds/$t 2>fuzz.log)
}
# The targets run side by side, as many at a time as there are processors,
# each for the whole time given.
kinds=(vector raster table number)
jobs=$(nproc)
failed=0
for ((first = 0; first < ${#kinds[@]}; first += jobs)); do
  batch=("${kinds[@]:first:jobs}")
  pids=()
  for t in "${batch[@]}"; do
    fuzz_one "$t" &
    pids+=($!)
  done
  for i in "${!batch[@]}"; do
    t=${batch[$i]}
    if wait "${pids[$i]}"; then
      echo "fuzz_$t: no crash in ${seconds} s"
    else
      tail -40 build-fuzz/run-$t/fuzz.log
      echo "fuzz_$t found a crash" >&2
      failed=1
    fi
  done
done
exit $failed
