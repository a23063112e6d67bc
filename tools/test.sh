#!/bin/sh
# Builds TORVISK with its tests and runs every test: unit tests, the formatter
# checked against gfortran's runtime, and the end-to-end transcripts.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/tools/packages.sh"
need_packages cmake g++ libgtest-dev gfortran
cmake -S "$top" -B "$top/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build-test" -j"$(nproc)"
ctest --test-dir "$top/build-test" --output-on-failure -j"$(nproc)"
