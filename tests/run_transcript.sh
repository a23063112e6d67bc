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

. "$(dirname "$0")/compare.sh"
same_status "$status" "$case_dir"
same_bytes "$case_dir/stdout" "$scratch/stdout" stdout
same_bytes "$case_dir/stderr" "$scratch/stderr" stderr
same_files "$case_dir" "$work"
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
