#!/usr/bin/env bash
# Runs one end-to-end transcript case and compares every byte.
#
#   run_transcript.sh PROGRAM CASE_DIR DATA_DIR
#
# CASE_DIR holds:
#   stdin     the scripted answers, fed to the program's standard input
#   stdout    the exact expected console bytes
#   stderr    the exact expected error stream (absent: must be empty)
#   status    the expected exit status (absent: 0)
#   setup/    files copied into the empty working directory before the run
#   library   (any content) copy the material library files of DATA_DIR too
#   expect/   files that must exist afterwards with exactly these bytes
# Any other file left in the working directory, or a setup file changed
# without being listed in expect/, fails the case.
set -u
program=$1 case_dir=$2 data_dir=$3

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
work=$scratch/work
mkdir "$work"
[ -d "$case_dir/setup" ] && cp -R "$case_dir/setup/." "$work/"
[ -e "$case_dir/library" ] && cp "$data_dir"/MATLDATA.MKS "$data_dir"/MATLDATA.ENG "$work/"
(cd "$scratch" && find work -type f -print0 | sort -z | xargs -0 -r sha256sum) > "$scratch/before"

(cd "$work" && exec "$program" <"$case_dir/stdin" >"$scratch/stdout" 2>"$scratch/stderr")
status=$?

failed=0
show() {  # show() expected actual label: a readable difference with bytes made visible
  echo "--- $3 differs (expected vs actual, control bytes shown as \\r \\n \\f \\ooo)"
  diff <(od -An -c -v -w16 "$1") <(od -An -c -v -w16 "$2") | head -40
  failed=1
}
expected_status=0
[ -f "$case_dir/status" ] && expected_status=$(cat "$case_dir/status")
if [ "$status" != "$expected_status" ]; then
  echo "--- exit status $status, expected $expected_status"
  failed=1
fi
cmp -s "$case_dir/stdout" "$scratch/stdout" || show "$case_dir/stdout" "$scratch/stdout" stdout
expected_stderr=/dev/null
[ -f "$case_dir/stderr" ] && expected_stderr=$case_dir/stderr
cmp -s "$expected_stderr" "$scratch/stderr" || show "$expected_stderr" "$scratch/stderr" stderr

if [ -d "$case_dir/expect" ]; then
  while IFS= read -r -d '' f; do
    rel=${f#"$case_dir/expect/"}
    if [ ! -f "$work/$rel" ]; then
      echo "--- expected file $rel was not written"; failed=1
    else
      cmp -s "$f" "$work/$rel" || show "$f" "$work/$rel" "file $rel"
    fi
  done < <(find "$case_dir/expect" -type f -print0)
fi
# Nothing else may appear, and setup files not listed in expect/ stay as they were.
while IFS= read -r -d '' f; do
  rel=${f#"$work/"}
  [ -f "$case_dir/expect/$rel" ] && continue
  sum=$(cd "$scratch" && sha256sum "work/$rel")
  grep -qxF "$sum" "$scratch/before" || { echo "--- unexpected or changed file $rel"; failed=1; }
done < <(find "$work" -type f -print0)

if [ $failed -ne 0 ]; then
  echo "=== actual stdout:"; cat -A "$scratch/stdout" | head -80
  echo "=== actual stderr:"; cat -A "$scratch/stderr"
fi
exit $failed
