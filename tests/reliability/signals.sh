# Signals: SIGTERM, SIGHUP and SIGQUIT clean up as Ctrl-C does, then end the
# run by the same signal; a SIGINT ignored at the start stays ignored; SIGPIPE
# keeps its default. (SIGXFSZ: see files_replaced_safely.sh.)
. "$(dirname "$0")/lib.sh"
mkdir "$scratch/tmp"
blank_laminate='y\ny\n\n'  # a stored laminate, its file name left blank

# The signal arrives while the temporary file is being read.
for signal in SIGTERM:143 SIGHUP:129 SIGQUIT:131 SIGINT:1; do
  session "$blank_laminate" TMPDIR="$scratch/tmp" "$(faulty)" TORVISK_FAULT_FILE='torvisk*' \
    TORVISK_FAULT_READ=1:${signal%:*}
  expect_status "${signal#*:}" "${signal%:*}"
  [ -z "$(ls -A "$scratch/tmp")" ] || { fail "${signal%:*}: the temporary file was left"; rm -f "$scratch/tmp"/*; }
  [ -s "$err" ] && fail "${signal%:*}: a report was written"
done

# At a question, with no file open: the run ends by the signal all the same.
# (Python starts it: a background job of sh would begin with SIGQUIT ignored.)
/usr/bin/python3 - "$program" "$work" <<'PY' || fail "signal at a question"
import os, signal, subprocess, sys, time
failed = False
for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
    read_end, write_end = os.pipe()
    run = subprocess.Popen([sys.argv[1]], cwd=sys.argv[2], stdin=read_end,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(read_end)
    os.write(write_end, b"y\n")
    time.sleep(0.3)
    run.send_signal(number)
    status = run.wait(timeout=10)
    os.close(write_end)
    if status != -number:
        print("FAIL:", signal.Signals(number).name, "at a question: status", status)
        failed = True
sys.exit(1 if failed else 0)
PY

# Ignored at the start (trap '' INT, a script's background job): the save
# that a SIGINT hits goes on.
cp "$data/MATLDATA.MKS" "$data/MATLDATA.ENG" "$work/"
laminate='y\nn\ny\ny\n2\ny\n\n1\n3\n2\n0.\n1\n45.\n2\n.01\ny\nsymcore.lam\nn\n'
printf "$laminate" >"$scratch/stdin"
(cd "$work" && trap '' INT && exec env "$(faulty)" TORVISK_FAULT_FILE='*symcore.lam*' \
   TORVISK_FAULT_WRITE=1:SIGINT "$program" <"$scratch/stdin" >"$out" 2>"$err")
status=$?
expect_status 0 "SIGINT ignored"
transcripts=$(cd "$(dirname "$0")/../transcripts" && pwd)
expect_same "$work/symcore.lam" "$transcripts/laminate/symmetric_core_library_saved/expect/symcore.lam" \
  "SIGINT ignored: the saved file"

# SIGPIPE: output to a pipe nobody reads ends the run by that signal.
/usr/bin/python3 - "$program" "$scratch/stdin" <<'PY' || fail "SIGPIPE"
import os, signal, subprocess, sys
read_end, write_end = os.pipe()
os.close(read_end)
with open(sys.argv[2]) as answers:
    run = subprocess.run([sys.argv[1]], stdin=answers, stdout=write_end, stderr=subprocess.DEVNULL)
sys.exit(0 if run.returncode == -signal.SIGPIPE else 1)
PY
finish
