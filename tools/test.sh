#!/bin/sh
# Builds TORVISK with its tests and runs every test: unit tests, the formatter
# checked against gfortran's runtime, and the end-to-end transcripts.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/tools/packages.sh"
# The command line's libraries; gfortran's runtime is the formatter's oracle;
# xmllint, GNU parallel, jq, dpkg-dev and python3 serve the end-to-end, package
# and reliability tests.
need_packages cmake g++ libgtest-dev gfortran libeigen3-dev libtomlplusplus-dev \
  nlohmann-json3-dev libcli11-dev libxml2-utils parallel jq dpkg-dev python3
cmake -S "$top" -B "$top/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build-test" -j"$(nproc)"
ctest --test-dir "$top/build-test" --output-on-failure -j"$(nproc)"
