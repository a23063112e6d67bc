# The command line's outputs (analyse -o and --plot, the filter's -o, convert
# -o, report -o) are replaced as the session's files are: a new file beside
# the target, renamed over it only when every write and the close succeeded;
# whatever fails or interrupts the write, the old file stays whole, nothing
# else is left behind, and the message gives the system's reason.
. "$(dirname "$0")/lib.sh"
examples=$(cd "$(dirname "$0")/../../examples/quasi-isotropic" && pwd)
cp "$examples/case.toml" "$examples/quasi.lam" "$examples/quasi.lod" "$work/"
printf 'an older file\n' >"$scratch/old"
printf '{"units": "SI", "materials": {"cf": {"library": "T300/5208"}}, "laminate": {"layup": "[0/90]", "ply_thickness": 1e-3}, "load": [{"N": [1, 0, 0]}]}\n' >"$scratch/line"

# cli ARGS... [-- NAME=VALUE ...]: the command line in $work, environment
# additions after --; sets $status, $out and $err.
cli() {
  args=
  while [ $# -gt 0 ] && [ "$1" != -- ]; do args="$args '$1'"; shift; done
  [ "$1" = -- ] && shift
  (cd "$work" && eval exec env "$@" "'$program'" $args <"${stdin:-/dev/null}" >"$out" 2>"$err")
  status=$?
}
expect_message() {
  printf '%s\n' "$1" >"$scratch/expected_message"
  cmp -s "$scratch/expected_message" "$err" || fail "$2: message [$(cat "$err")], expected [$1]"
}

# The reference outputs, made without faults.
cli analyse case.toml -o ref.txt --plot ref.svg
expect_status 0 "reference"
cli convert quasi.lam quasi.lod -o ref.case
cli report --laminate quasi.lam --loading quasi.lod -o ref.out
stdin=$scratch/line cli analyse - -o ref.jsonl
expect_status 0 "reference filter"
mkdir "$scratch/ref" && mv "$work"/ref.* "$scratch/ref/"
# The inputs, and the one output each writes to.
base="case.toml quasi.lam quasi.lod"

# fails LABEL STATUS MESSAGE COMMAND...: run over an older out.F, which stays.
fails() {
  label=$1 want=$2 message=$3
  shift 3
  cp "$scratch/old" "$work/$target"
  cli "$@"
  expect_status "$want" "$label"
  [ -n "$message" ] && expect_message "$message" "$label"
  expect_same "$work/$target" "$scratch/old" "$label: the older $target"
  expect_only $base $target
}
for target in out.txt out.case out.out out.jsonl; do
  put=RENAME
  case $target in
    out.txt) command="analyse case.toml -o out.txt" ;;
    out.case) command="convert quasi.lam quasi.lod -o out.case" ;;
    out.out) command="report --laminate quasi.lam --loading quasi.lod -o out.out"
             put=EXCHANGE ;;  # a report is exchanged with the older file
    out.jsonl) command="analyse - -o out.jsonl" ;;
  esac
  stdin=$scratch/line
  inject="$(faulty) TORVISK_FAULT_FILE=*$target*"
  fails "$target: no space" 1 "torvisk: cannot write $target: No space left on device" \
    $command -- $inject TORVISK_FAULT_WRITE=1:ENOSPC
  fails "$target: disk filling" 1 "torvisk: cannot write $target: No space left on device" \
    $command -- $inject TORVISK_FAULT_SPACE=100
  fails "$target: close error" 1 "torvisk: cannot write $target: Input/output error" \
    $command -- $inject TORVISK_FAULT_CLOSE=EIO
  fails "$target: rename refused" 1 "torvisk: cannot write $target: Permission denied" \
    $command -- $inject TORVISK_FAULT_$put=EACCES
  # Interrupted at the write: the run ends by the same signal.
  for signal in SIGTERM:143 SIGHUP:129 SIGQUIT:131 SIGINT:130; do
    fails "$target: ${signal%:*}" "${signal#*:}" "" $command -- $inject TORVISK_FAULT_WRITE=1:${signal%:*}
  done
  # Done: the new file in place, its permission bits kept.
  cp "$scratch/old" "$work/$target"
  chmod 640 "$work/$target"
  cli $command
  expect_status 0 "$target"
  expect_same "$work/$target" "$scratch/ref/ref.${target#out.}" "$target"
  [ "$(stat -c %a "$work/$target")" = 640 ] || fail "$target: mode $(stat -c %a "$work/$target")"
  # A link planted at the name is replaced; its target stays as it was.
  rm "$work/$target"
  cp "$scratch/old" "$scratch/victim"
  ln -s "$scratch/victim" "$work/$target"
  cli $command
  expect_status 0 "$target: planted link"
  [ -L "$work/$target" ] && fail "$target: planted link still a link"
  expect_same "$work/$target" "$scratch/ref/ref.${target#out.}" "$target: through a planted link"
  expect_same "$scratch/victim" "$scratch/old" "$target: the link's target"
  rm "$work/$target"
  unset stdin
done

# A plot that cannot be written leaves the results as they were, and results
# that cannot be written leave the plot (/dev/full is written in place).
target=old.svg
fails "-o /dev/full" 1 "torvisk: cannot write /dev/full: No space left on device" \
  analyse case.toml -o /dev/full --plot old.svg
rm "$work/old.svg"
target=out.txt
fails "plot refused" 1 "torvisk: cannot write out.svg: No space left on device" \
  analyse case.toml -o out.txt --plot out.svg -- "$(faulty)" TORVISK_FAULT_FILE='*out.svg*' TORVISK_FAULT_WRITE=1:ENOSPC

# The system's names for standard output are written through, not replaced:
# /dev/fd/1 into a file and into a pipe.
cli analyse case.toml -o /dev/fd/1
expect_status 0 "-o /dev/fd/1"
expect_same "$out" "$scratch/ref/ref.txt" "-o /dev/fd/1 into a file"
(cd "$work" && "$program" analyse case.toml -o /dev/fd/1 | cat >"$out")
expect_same "$out" "$scratch/ref/ref.txt" "-o /dev/fd/1 into a pipe"

# Standard output that cannot be written: status 1 and the reason.
for command in "analyse case.toml" "convert quasi.lam" "report --laminate quasi.lam --loading quasi.lod" \
               "materials" "--help" "--version" "analyse --help"; do
  (cd "$work" && exec "$program" $command >/dev/full 2>"$err")
  status=$?
  expect_status 1 "$command into /dev/full"
  grep -q ': No space left on device$' "$err" || fail "$command into /dev/full: [$(cat "$err")]"
done

# The report to standard output leaves nothing in TMPDIR when a signal ends
# the run at its write, nor when its reader goes away.
mkdir "$scratch/tmp"
for signal in SIGTERM:143 SIGINT:130; do
  cli report --laminate quasi.lam --loading quasi.lod -- TMPDIR="$scratch/tmp" "$(faulty)" \
    TORVISK_FAULT_FILE=stdout TORVISK_FAULT_WRITE=1:${signal%:*}
  expect_status "${signal#*:}" "report to standard output: ${signal%:*}"
  [ -z "$(ls -A "$scratch/tmp")" ] || { fail "${signal%:*}: left $(ls -A "$scratch/tmp")"; rm -f "$scratch/tmp"/* "$scratch/tmp"/.t*; }
done
/usr/bin/python3 - "$program" "$work" "$scratch/tmp" <<'PY' || fail "report to a reader gone"
import os, signal, subprocess, sys
read_end, write_end = os.pipe()
os.close(read_end)
run = subprocess.run([sys.argv[1], "report", "--laminate", "quasi.lam", "--loading", "quasi.lod"],
                     cwd=sys.argv[2], stdout=write_end, stderr=subprocess.DEVNULL,
                     env=dict(os.environ, TMPDIR=sys.argv[3]))
left = os.listdir(sys.argv[3])
if left:
    print("left in TMPDIR:", left)
sys.exit(1 if left or run.returncode != -signal.SIGPIPE else 0)
PY

# Two runs, one output name: the first is held at its write while the second
# writes its whole output; then the first goes on. The file left is one
# run's, whole.
sed 's/N = \[100000.0/N = [200000.0/' "$work/case.toml" >"$work/other.toml"
(cd "$work" && "$program" analyse other.toml -o "$scratch/other.txt")
(cd "$work" && exec env "$(faulty)" TORVISK_FAULT_FILE='*out.txt*' TORVISK_FAULT_WRITE=1:SIGSTOP \
   "$program" analyse case.toml -o out.txt >/dev/null 2>&1) &
held=$!
wait_until_stopped "$held"
(cd "$work" && "$program" analyse other.toml -o out.txt)
kill -CONT "$held" 2>/dev/null
wait "$held"
if ! cmp -s "$work/out.txt" "$scratch/ref/ref.txt" && ! cmp -s "$work/out.txt" "$scratch/other.txt"; then
  fail "two runs: the output is neither run's"
fi
rm "$work/other.toml"
expect_only $base out.txt
finish
