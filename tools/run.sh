#!/bin/sh
# Builds TORVISK and starts it in the folder session/ (made beside this
# checkout's top), where copies of the material library files are at hand.
# Laminate, loading and report files you save land in that folder too.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/tools/packages.sh"
need_packages cmake g++ libeigen3-dev libtomlplusplus-dev nlohmann-json3-dev libcli11-dev
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$top/build" -j"$(nproc)" --target torvisk_program
mkdir -p "$top/session"
for f in MATLDATA.MKS MATLDATA.ENG; do
  [ -f "$top/session/$f" ] || cp "$top/data/$f" "$top/session/$f"
done
cd "$top/session"
exec "$top/build/torvisk"
