#!/usr/bin/env bash
# Runs one end-to-end case of the command line and compares its output.
#
#   run_cli_case.sh PROGRAM CASE_DIR
#
# CASE_DIR holds:
#   args       the arguments, one a line (the program's name not included)
#   stdin      fed to standard input (absent: empty)
#   env        NAME=VALUE lines set for the run; @WORK@ stands for the working
#              directory (the run otherwise has no TORVISK_MATERIALS nor
#              XDG_DATA_HOME, and HOME is an empty scratch folder)
#   setup/     files copied into the empty working directory before the run
#   stdout     the exact expected standard output, or
#   stdout.jq  a jq program run on the standard output (slurped: an array of
#              every JSON value written) that must print true, or
#   stdout.raw.jq  the same on the standard output as one string (CSV, SVG)
#   stderr     the exact expected standard error (absent: must be empty)
#   status     the expected exit status (absent: 0)
#   expect/    files that must exist afterwards with exactly these bytes
# In standard output and error the scratch folder (holding the working
# directory "work" and HOME "home") reads SCRATCH and the program's build
# folder BUILD, so paths the program prints compare alike.
set -u
program=$1 case_dir=$(cd "$2" && pwd)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
work=$scratch/work
mkdir "$work"
[ -d "$case_dir/setup" ] && cp -R "$case_dir/setup/." "$work/"
args=()
while IFS= read -r line || [ -n "$line" ]; do args+=("$line"); done <"$case_dir/args"
input=/dev/null
[ -f "$case_dir/stdin" ] && input=$case_dir/stdin

mkdir "$scratch/home"
environment=(-u TORVISK_MATERIALS -u XDG_DATA_HOME HOME="$scratch/home")
if [ -f "$case_dir/env" ]; then
  while IFS= read -r line || [ -n "$line" ]; do
    [ -n "$line" ] && environment+=("${line//@WORK@/$work}")
  done <"$case_dir/env"
fi

(cd "$work" && exec env "${environment[@]}" "$program" "${args[@]}" <"$input" >"$scratch/stdout.raw" 2>"$scratch/stderr.raw")
status=$?
build=$(cd "$(dirname "$program")" && pwd)
for stream in stdout stderr; do
  sed -e "s|$scratch|SCRATCH|g" -e "s|$build|BUILD|g" "$scratch/$stream.raw" >"$scratch/$stream"
done

. "$(dirname "$0")/../compare.sh"
same_status "$status" "$case_dir"
if [ -f "$case_dir/stdout.jq" ] || [ -f "$case_dir/stdout.raw.jq" ]; then
  if [ -f "$case_dir/stdout.jq" ]; then
    verdict=$(jq -s -f "$case_dir/stdout.jq" "$scratch/stdout" 2>&1)
  else
    verdict=$(jq -R -s -f "$case_dir/stdout.raw.jq" "$scratch/stdout" 2>&1)
  fi
  if [ "$verdict" != "true" ]; then
    echo "--- stdout.jq says: $verdict"
    failed=1
  fi
else
  same_bytes "$case_dir/stdout" "$scratch/stdout" stdout show_lines
fi
same_bytes "$case_dir/stderr" "$scratch/stderr" stderr show_lines
same_files "$case_dir" "$work" show_lines
if [ $failed -ne 0 ]; then
  echo "=== command: torvisk ${args[*]}"
  echo "=== actual stdout:"; head -60 "$scratch/stdout"
  echo "=== actual stderr:"; cat "$scratch/stderr"
fi
exit $failed
