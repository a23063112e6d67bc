#!/bin/sh
# Builds the libFuzzer targets with clang (the CMake option TORVISK_FUZZ:
# address and undefined-behaviour sanitizers) and runs each for the given
# number of seconds (default 60) in a scratch folder, from its seed corpus,
# with inputs up to 1 MB: the size of a real case file, and enough to reach
# the readers' bounds on nesting and plies. Targets may be named after the
# seconds (default all four).
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/tools/packages.sh"
need_packages clang libclang-rt-dev cmake
seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=${*:-fuzz_fields fuzz_laminate_file fuzz_case fuzz_material_file}
out="$top/build-fuzz"
CXX=clang++ cmake -S "$top" -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
  -DTORVISK_FUZZ=ON >/dev/null
cmake --build "$out" -j"$(nproc)" --target $targets
mkdir -p "$out/run"
for target in $targets; do
  mkdir -p "$out/corpus_$target"
  [ -d "$top/fuzz/seeds_$target" ] && cp "$top/fuzz/seeds_$target"/* "$out/corpus_$target/" 2>/dev/null || true
  (cd "$out/run" && "$out/fuzz/$target" -max_total_time="$seconds" -max_len=1048576 -close_fd_mask=2 "$out/corpus_$target")
done
