#!/bin/sh
# Builds the libFuzzer targets with clang (address and undefined-behaviour
# sanitizers) and runs each for the given number of seconds (default 60) in a
# scratch folder. Needs Debian's clang and libclang-rt-14-dev.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/tools/packages.sh"
need_packages clang libclang-rt-14-dev cmake
seconds=${1:-60}
out="$top/build-fuzz"
mkdir -p "$out/run"
flags="-std=c++20 -O1 -g -ffp-contract=off -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I$top"
lib_sources=$(ls "$top"/driver/*.cc "$top"/laminate/*.cc "$top"/loading/*.cc "$top"/analysis/*.cc "$top"/report/*.cc | grep -v '_test\.cc$')
for target in fuzz_fields fuzz_laminate_file; do
  clang++ $flags -DTORVISK_DATA_DIR="\"$top/data\"" -o "$out/$target" "$top/fuzz/$target.cc" $lib_sources
  mkdir -p "$out/corpus_$target"
  [ -d "$top/fuzz/seeds_$target" ] && cp "$top/fuzz/seeds_$target"/* "$out/corpus_$target/" 2>/dev/null || true
  (cd "$out/run" && "$out/$target" -max_total_time="$seconds" -max_len=4096 "$out/corpus_$target")
done
