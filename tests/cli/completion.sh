#!/usr/bin/env bash
# The bash completion as a user meets it: commands, options, an option's
# values and files of the right kind, read off the program's own help.
#
#   completion.sh PROGRAM COMPLETION_SCRIPT
set -u
program=$1 script=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/bin"
ln -s "$program" "$scratch/bin/torvisk"
export PATH=$scratch/bin:$PATH
shopt -s extglob  # as bash-completion leaves it
# shellcheck source=/dev/null
. "$script"
mkdir "$scratch/work" && cd "$scratch/work" && touch plate.lam hot.lod case.toml case.json notes.txt && mkdir folder

failed=0
# check EXPECTED WORD...: the sorted completions of the last word
check() {
  local expected=$1; shift
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _torvisk
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' ')
  if [ "$got" != "$expected " ]; then
    echo "--- torvisk ${*:2}<TAB>: expected '$expected', got '${got% }'"
    failed=1
  fi
}
check "analyse analyze" torvisk an
check "convert" torvisk co
check "--help --version" torvisk --
check "--format" torvisk analyse --fo
check "--laminate --last-ply" torvisk analyse --la
check "csv json jsonl text" torvisk analyse --format ""
check "12 both xy" torvisk analyse --axes ""
check "N-mm SI US" torvisk materials --units ""
check "top,bottom top,middle top,top" torvisk analyse --faces top,
check "folder plate.lam" torvisk analyse --laminate ""
check "folder hot.lod" torvisk analyse --laminate plate.lam --loading ""
check "case.json case.toml folder hot.lod plate.lam" torvisk analyse ""
check "case.json case.toml" torvisk convert ca
# The criteria are the program's own: every name its help lists.
COMP_WORDS=(torvisk analyse --criterion "") COMP_CWORD=3 COMPREPLY=()
_torvisk
for name in max_stress tsai_wu hashin; do
  printf '%s\n' "${COMPREPLY[@]}" | grep -qx "$name" || { echo "--- --criterion lacks $name"; failed=1; }
done
exit $failed
