#!/usr/bin/env bash
# `torvisk report` against the session itself: for each laminate and loading
# file pair, the session (scripted answers: both files read, output option 3)
# writes its report file, then `torvisk report` writes one for the same files,
# to a file and to standard output; all three must agree byte for byte.
#
#   report_matches_session.sh PROGRAM SOURCE_DIR
set -u
program=$1 source_dir=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
. "$(dirname "$0")/../compare.sh"

# compare LAMINATE LOADING [AS_LAMINATE]: the session reads the files under
# the 12-column names it can hold; the command line gets them by a longer path.
compare() {
  local setup=$1 lam=$2 lod=$3 as=${4:-$2}
  local work=$scratch/$as
  mkdir -p "$work/deep/er"
  cp "$source_dir/tests/transcripts/$setup/$lam" "$work/${as:0:12}"
  cp "$source_dir/tests/transcripts/$setup/$lod" "$work/$lod"
  cp "$source_dir/tests/transcripts/$setup/$lam" "$work/deep/er/$as"
  cp "$source_dir/tests/transcripts/$setup/$lod" "$work/deep/er/$lod"
  printf 'y\ny\n%s\ny\ny\n%s\ny\n3\nsession.out\nn\n' "$as" "$lod" >"$work/answers"
  (cd "$work" && "$program" <answers >/dev/null 2>"$work/session.err")
  if [ ! -s "$work/session.out" ]; then
    echo "--- $as: the session wrote no report"; cat "$work/session.err"; failed=1; return
  fi
  (cd "$work" && "$program" report --laminate "deep/er/$as" --loading "deep/er/$lod" -o mine.out) || {
    echo "--- $as: torvisk report failed"; failed=1; return; }
  (cd "$work" && "$program" report --laminate "deep/er/$as" --loading "deep/er/$lod" >stdout.out) || {
    echo "--- $as: torvisk report to standard output failed"; failed=1; return; }
  for mine in mine.out stdout.out; do
    same_bytes "$work/session.out" "$work/$mine" "$as: $mine against the session's report"
  done
}

compare report/screen_and_file/setup plate.lam hot.lod
compare report/file_only_core/setup core.lam mech.lod
compare report/screen_and_file_nonsymmetric/setup skew.lam warm.lod
# A name longer than the header's 12 columns: the session holds "long_laminat".
compare report/screen_and_file/setup plate.lam hot.lod long_laminate_name.lam
exit $failed
