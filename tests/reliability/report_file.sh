# The report file is replaced as the laminate and loading files are, but not
# synced (a run can make it again); sessions writing one report name each
# leave a whole report of their own, never a mixture.
. "$(dirname "$0")/lib.sh"
transcripts=$(cd "$(dirname "$0")/../transcripts" && pwd)
case_dir=$transcripts/report/file_only_core
cp "$case_dir/setup/"* "$work/"
# A second loading: Nsubxx 275 instead of 175.
sed 's/Nsubxx =   0.1750E+03/Nsubxx =   0.2750E+03/' "$work/mech.lod" >"$work/other.lod"
report='Y\ny\ncore.lam\ny\ny\nmech.lod\ny\n3\ncore.out\nn\n'
other_report='Y\ny\ncore.lam\ny\ny\nother.lod\ny\n3\ncore.out\nn\n'
expected=$case_dir/expect/core.out
printf 'an older report\r\n' >"$scratch/old"

# 170 records, the first of 34 columns, the last of 65.
cp "$scratch/old" "$work/core.out"
session "$report" "$(faulty)" TORVISK_FAULT_FILE='*core.out*' TORVISK_FAULT_WRITE=1:ENOSPC
expect_status 4 "no space"
expect_report '\r\nWrite refused by the device,\r\n File=core.out, Unit=10, Record=1, Position=34\r\n in OUTPUT\r\nCalled by _MAIN\r\n' "no space"
expect_same "$work/core.out" "$scratch/old" "no space: the older report"
expect_only core.lam core.out mech.lod other.lod

session "$report" "$(faulty)" TORVISK_FAULT_FILE='*core.out*' TORVISK_FAULT_CLOSE=EIO
expect_status 4 "close error"
expect_report '\r\nWrite refused by the device,\r\n File=core.out, Unit=10, Record=170, Position=65\r\n in OUTPUT\r\nCalled by _MAIN\r\n' "close error"
expect_same "$work/core.out" "$scratch/old" "close error: the older report"
expect_only core.lam core.out mech.lod other.lod

# Not synced: a sync that would fail is never asked for.
chmod 600 "$work/core.out"
session "$report" "$(faulty)" TORVISK_FAULT_FILE='*core.out*' TORVISK_FAULT_FSYNC=EIO
expect_status 0 "not synced"
expect_same "$work/core.out" "$expected" "not synced"
[ "$(stat -c %a "$work/core.out")" = 600 ] || fail "report: mode $(stat -c %a "$work/core.out")"

# The report is exchanged with the older one, which is then removed: no rename
# is made (one that would fail is never asked for) and nothing is left.
refused_at_close='\r\nWrite refused by the device,\r\n File=core.out, Unit=10, Record=170, Position=65\r\n in OUTPUT\r\nCalled by _MAIN\r\n'
cp "$scratch/old" "$work/core.out"
session "$report" "$(faulty)" TORVISK_FAULT_FILE='*core.out*' TORVISK_FAULT_RENAME=EIO
expect_status 0 "exchanged"
expect_same "$work/core.out" "$expected" "exchanged"
expect_only core.lam core.out mech.lod other.lod

# A file system that cannot exchange: the report is renamed over the older
# one instead, and a refused rename is reported with the older report kept.
cp "$scratch/old" "$work/core.out"
session "$report" "$(faulty)" TORVISK_FAULT_FILE='*core.out*' TORVISK_FAULT_EXCHANGE=EINVAL
expect_status 0 "no exchange"
expect_same "$work/core.out" "$expected" "no exchange"
expect_only core.lam core.out mech.lod other.lod
cp "$scratch/old" "$work/core.out"
session "$report" "$(faulty)" TORVISK_FAULT_FILE='*core.out*' TORVISK_FAULT_EXCHANGE=ENOSYS \
  TORVISK_FAULT_RENAME=EIO
expect_status 4 "no exchange, rename refused"
expect_report "$refused_at_close" "no exchange, rename refused"
expect_same "$work/core.out" "$scratch/old" "no exchange, rename refused: the older report"
expect_only core.lam core.out mech.lod other.lod

# An exchange refused for another reason is a refused write, not retried.
session "$report" "$(faulty)" TORVISK_FAULT_FILE='*core.out*' TORVISK_FAULT_EXCHANGE=EIO
expect_status 4 "exchange refused"
expect_report "$refused_at_close" "exchange refused"
expect_same "$work/core.out" "$scratch/old" "exchange refused: the older report"
expect_only core.lam core.out mech.lod other.lod

# No report yet: there is nothing to exchange with, so it is renamed into place.
rm "$work/core.out"
session "$report" "$(faulty)" TORVISK_FAULT_FILE='*core.out*' TORVISK_FAULT_RENAME=EIO
expect_status 4 "first report, rename refused"
expect_report "$refused_at_close" "first report, rename refused"
expect_only core.lam mech.lod other.lod

# A signal at the exchange or at the removal of the older report waits until
# both are done: the run ends by it, the new report whole, nothing left.
for fault in TORVISK_FAULT_EXCHANGE=SIGTERM TORVISK_FAULT_UNLINK=SIGTERM; do
  cp "$scratch/old" "$work/core.out"
  session "$report" "$(faulty)" TORVISK_FAULT_FILE='*core.out*' "$fault"
  expect_status 143 "$fault"
  expect_same "$work/core.out" "$expected" "$fault: the report"
  expect_only core.lam core.out mech.lod other.lod
done

# A link planted at the report name in a shared folder: its target untouched.
mkdir "$scratch/shared"
cp "$scratch/old" "$scratch/shared/victim"
rm "$work/core.out"
ln -s "$scratch/shared/victim" "$work/core.out"
session "$report"
expect_status 0 "planted link"
[ -L "$work/core.out" ] && fail "planted link: still a link"
expect_same "$work/core.out" "$expected" "planted link: the report"
expect_same "$scratch/shared/victim" "$scratch/old" "planted link: its target"

# Two sessions, one report name: the first is held after its first records
# (when it writes record by record) while the second writes its whole
# report; then the first goes on. The report left is one session's, whole.
mkdir "$scratch/alone"
cp "$work/core.lam" "$work/mech.lod" "$work/other.lod" "$scratch/alone/"
printf "$other_report" >"$scratch/other_stdin"
(cd "$scratch/alone" && "$program" <"$scratch/other_stdin" >/dev/null 2>&1)
rm -f "$work/core.out"
printf "$report" >"$scratch/stdin"
(cd "$work" && exec env "$(faulty)" TORVISK_FAULT_FILE='*core.out*' TORVISK_FAULT_WRITE=3:SIGSTOP \
   "$program" <"$scratch/stdin" >/dev/null 2>&1) &
held=$!
wait_until_stopped "$held"
(cd "$work" && "$program" <"$scratch/other_stdin" >/dev/null 2>&1)
kill -CONT "$held" 2>/dev/null
wait "$held"
if ! cmp -s "$work/core.out" "$expected" && ! cmp -s "$work/core.out" "$scratch/alone/core.out"; then
  fail "two sessions: the report is neither session's"
  diff "$work/core.out" "$expected" | head -10
fi
expect_only core.lam core.out mech.lod other.lod
finish
