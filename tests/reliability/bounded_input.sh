# Bounded input: data files are read record by record up to their Ctrl-Z,
# only regular files are data files, a console line costs time in proportion
# to its length and memory for the columns a record can use, and a "try
# again" from the system is waited out. Runs are held to 200 MB of address
# space (and a minute, against an old hang), which the old whole-file and
# rescanning reads overran.
. "$(dirname "$0")/lib.sh"
transcripts=$(cd "$(dirname "$0")/../transcripts" && pwd)
cp "$transcripts/loading/example_with_loads_saved/setup/lam1.dat" "$work/"
bounded() {  # bounded ANSWERS: session under the memory and time bounds
  printf "$1" >"$scratch/stdin"
  (cd "$work" && exec timeout 60 prlimit --as=200000000 "$program" <"$scratch/stdin" >"$out" 2>"$err")
  status=$?
}
cannot_open() {
  printf '\\r\\nCannot open file,\\r\\n File=%s, Unit=10, Record=1, Position=0\\r\\n in LAMREAD\\r\\nCalled by _MAIN\\r\\n' "$1"
}

# Not a regular file: the cannot-open report, never a read (nor a wait).
mkfifo "$work/fifo.lam"
mkdir "$work/folder.lam"
for name in /dev/zero fifo.lam folder.lam; do
  bounded "y\ny\n$name\n"
  expect_status 4 "$name"
  expect_report "$(cannot_open $name)" "$name"
done
rm -r "$work/fifo.lam" "$work/folder.lam"

# A valid laminate with 3 GB after its Ctrl-Z reads as the laminate alone.
bounded 'y\ny\nlam1.dat\nn\n'
expect_status 0 "the laminate"
cp "$out" "$scratch/laminate_alone"
cp "$work/lam1.dat" "$work/tail.lam"
printf '\032' >>"$work/tail.lam"
truncate -s +3G "$work/tail.lam"
bounded 'y\ny\ntail.lam\nn\n'
expect_status 0 "3 GB after Ctrl-Z"
expect_same "$out" "$scratch/laminate_alone" "3 GB after Ctrl-Z"

# One record of 300 MB of zero bytes: its columns are read, the rest dropped;
# the next record is missing.
truncate -s 300M "$work/zeros.lam"
bounded 'y\ny\nzeros.lam\n'
expect_status 4 "300 MB record"
expect_report '\r\nEnd of file encountered,\r\n File=zeros.lam, Unit=10, Record=2, Position=0\r\n in LAMREAD\r\nCalled by _MAIN\r\n' \
  "300 MB record"
rm "$work/tail.lam" "$work/zeros.lam"

# A 128 MB answer line is read through and its first column answers.
{ printf 'n'; head -c 134217728 /dev/zero | tr '\0' x; printf '\n'; } >"$scratch/long_answer"
(cd "$work" && exec timeout 60 prlimit --as=200000000 "$program" <"$scratch/long_answer" >"$out" 2>"$err")
status=$?
expect_status 0 "128 MB answer"
expect_same "$out" "$transcripts/continue/no_after_banner/stdout" "128 MB answer"
rm "$scratch/long_answer"

# Answers arriving late on a non-blocking standard input are waited for.
/usr/bin/python3 - "$program" "$work" "$transcripts/continue/no_after_banner/stdout" <<'PY' || fail "late answers"
import os, subprocess, sys, time
read_end, write_end = os.pipe()
os.set_blocking(read_end, False)
run = subprocess.Popen([sys.argv[1]], cwd=sys.argv[2], stdin=read_end,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
os.close(read_end)
time.sleep(0.5)
try:
    os.write(write_end, b"n\n")
except BrokenPipeError:
    pass  # the run has already ended
os.close(write_end)
shown, report = run.communicate(timeout=20)
expected = open(sys.argv[3], "rb").read()
if run.returncode != 0 or shown != expected:
    print("late answers: status", run.returncode, report)
    sys.exit(1)
PY

# "Try again" from a write: the console's and a file's writes are retried.
session 'n\n' "$(faulty)" TORVISK_FAULT_FILE=stdout TORVISK_FAULT_WRITE=1:EAGAIN
expect_status 0 "console write EAGAIN"
expect_same "$out" "$transcripts/continue/no_after_banner/stdout" "console write EAGAIN"
cp "$data/MATLDATA.MKS" "$data/MATLDATA.ENG" "$work/"
laminate='y\nn\ny\ny\n2\ny\n\n1\n3\n2\n0.\n1\n45.\n2\n.01\ny\nsymcore.lam\nn\n'
for error in EAGAIN EINTR; do
  session "$laminate" "$(faulty)" TORVISK_FAULT_FILE='*symcore.lam*' TORVISK_FAULT_WRITE=1:$error
  expect_status 0 "file write $error"
  expect_same "$work/symcore.lam" "$transcripts/laminate/symmetric_core_library_saved/expect/symcore.lam" \
    "file write $error"
  rm -f "$work/symcore.lam"
done
# And a read of the console interrupted before its answer.
session 'n\n' "$(faulty)" TORVISK_FAULT_FILE='stdin' TORVISK_FAULT_READ=1:EINTR
expect_status 0 "console read EINTR"
finish
