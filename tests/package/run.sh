#!/usr/bin/env bash
# The Debian package as a new user meets it: build the .deb, unpack it into a
# scratch root, and run every example's session from an empty folder, where
# the program must find the material library in the installed data folder and
# write exactly the laminate, loading and report files the example ships.
#
#   run.sh CPACK BUILD_DIR
set -u
cpack=$1 build_dir=$2

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() { echo "--- $*"; failed=1; }

(cd "$build_dir" && "$cpack" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) \
  || { cat "$scratch/cpack.log"; echo "--- cpack failed"; exit 1; }
debs=("$scratch"/out/torvisk_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { ls "$scratch/out"; echo "--- expected one .deb"; exit 1; }
deb=${debs[0]}

root=$scratch/root
dpkg-deb -x "$deb" "$root" || { echo "--- dpkg-deb -x failed"; exit 1; }

for f in usr/bin/torvisk usr/share/torvisk/MATLDATA.MKS usr/share/torvisk/MATLDATA.ENG \
         usr/share/torvisk/materials/tsai-hahn-1980-si.toml usr/share/torvisk/materials/tsai-hahn-1980-us.toml \
         usr/share/torvisk/materials/wwfe-1998.toml usr/share/bash-completion/completions/torvisk \
         usr/share/man/man1/torvisk.1.gz usr/share/man/man5/torvisk-files.5.gz \
         usr/share/doc/torvisk/copyright usr/share/doc/torvisk/changelog.gz \
         usr/share/doc/torvisk/examples/README.md; do
  [ -f "$root/$f" ] || fail "the package lacks $f"
done
[ -x "$root/usr/bin/torvisk" ] || fail "usr/bin/torvisk is not executable"

# Built with dpkg-buildflags' hardening: bound at load (-z now), read-only
# relocations, and a copyright file in the machine-readable format naming the
# code of others compiled in.
if command -v readelf >/dev/null; then
  readelf -d "$root/usr/bin/torvisk" | grep -qE 'BIND_NOW|FLAGS_1.*NOW' || fail "usr/bin/torvisk is not linked with -z now"
  readelf -l "$root/usr/bin/torvisk" | grep -q GNU_RELRO || fail "usr/bin/torvisk has no RELRO segment"
fi
copyright=$root/usr/share/doc/torvisk/copyright
head -n 1 "$copyright" | grep -q '^Format: .*copyright-format/1.0/' || fail "copyright is not machine-readable"
for name in Eigen toml++ nlohmann-json CLI11 libstdc++ MPL-2.0 BSD-3-clause GCC-exception-3.1; do
  grep -qF "$name" "$copyright" || fail "copyright does not name $name"
done

# The dependencies come from the program's own libraries: libstdc++6 only
# when the C++ runtime is linked dynamically (TORVISK_STATIC_RUNTIME=OFF, as a
# distribution builds its package).
depends=$(dpkg-deb --field "$deb" Depends)
needed=libc6
if objdump -p "$root/usr/bin/torvisk" | grep -q 'NEEDED.*libstdc++'; then
  needed="$needed libstdc++6"
fi
for lib in $needed; do
  case ", $depends," in *", $lib "*|*", $lib,"*) ;; *) fail "Depends lacks $lib: $depends" ;; esac
done
[ "$(dpkg-deb --field "$deb" Section)" = science ] || fail "Section is not science"

# Each example from a folder holding nothing: the answers pick the ply
# materials from the library, which only the installed data folder holds.
examples=$root/usr/share/doc/torvisk/examples
count=0
for case_dir in "$examples"/*/; do
  [ -f "$case_dir/answers.txt" ] || continue
  count=$((count + 1))
  name=$(basename "$case_dir")
  work=$scratch/run/$name
  mkdir -p "$work"
  (cd "$work" && exec "$root/usr/bin/torvisk" <"$case_dir/answers.txt" >"$scratch/$name.stdout" 2>"$scratch/$name.stderr")
  status=$?
  [ $status -eq 0 ] || { fail "$name: exit status $status"; cat "$scratch/$name.stderr"; continue; }
  [ -s "$scratch/$name.stderr" ] && fail "$name: wrote to the error stream: $(cat "$scratch/$name.stderr")"
  written=0
  for f in "$case_dir"/*.lam "$case_dir"/*.lod "$case_dir"/*.out; do
    written=$((written + 1))
    cmp -s "$f" "$work/$(basename "$f")" || fail "$name: $(basename "$f") differs from the example's"
  done
  [ $written -eq 3 ] || fail "$name: expected a laminate, a loading and a report file, found $written"
  extra=$(cd "$work" && ls | grep -v -x -F -f <(cd "$case_dir" && ls))
  [ -z "$extra" ] || fail "$name: unexpected files $extra"
done
[ $count -eq 4 ] || fail "expected four examples, found $count"

# The command line's material files, found where the package put them by a
# program run from a folder holding nothing, with an empty home: the three
# files, fourteen materials, and a case naming one of them analysed.
mkdir -p "$scratch/materials-run" "$scratch/home"
listing=$(cd "$scratch/materials-run" && env -u TORVISK_MATERIALS -u XDG_DATA_HOME HOME="$scratch/home" \
  "$root/usr/bin/torvisk" materials --format csv 2>&1)
[ $? -eq 0 ] || fail "torvisk materials: $listing"
rows=$(printf '%s\n' "$listing" | tail -n +2 | grep -c "^[^,]*,[^,]*,[^,]*,$root/usr/share/torvisk/materials/")
[ "$rows" = 14 ] || fail "torvisk materials lists $rows materials of the installed files, expected 14: $listing"
for name in T300/5208 AS4/3501-6 E-glass/MY750; do
  printf '%s\n' "$listing" | grep -q "^$name," || fail "torvisk materials does not list $name"
done
printf 'units = "N-mm"\n[materials.cf]\nlibrary = "T300/BSL914C"\n[laminate]\nlayup = "[0/90]s"\nply_thickness = 0.125\n[[load]]\nN = [100.0, 0.0, 0.0]\n' \
  >"$scratch/materials-run/case.toml"
(cd "$scratch/materials-run" && env -u TORVISK_MATERIALS -u XDG_DATA_HOME HOME="$scratch/home" \
  "$root/usr/bin/torvisk" analyse case.toml >/dev/null 2>"$scratch/materials-run/err") \
  || fail "a case naming an installed material: $(cat "$scratch/materials-run/err")"

# The manual pages as man shows them, when man is at hand.
if command -v man >/dev/null; then
  for page in man1/torvisk.1.gz man5/torvisk-files.5.gz; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man $page: $warnings"
  done
fi

# Debian's own checks of the package: no error.
if command -v lintian >/dev/null; then
  lintian --no-cfg "$deb" >"$scratch/lintian.log" 2>&1
  if grep -q '^E:' "$scratch/lintian.log"; then
    grep '^E:' "$scratch/lintian.log"; fail "lintian reports errors"
  fi
fi

[ $failed -eq 0 ] && echo "package $(basename "$deb"): $count examples run from the installed files"
exit $failed
