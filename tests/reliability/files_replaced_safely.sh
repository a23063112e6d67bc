# Saving over an existing file: the laminate, loading and report writers put
# the new file beside the old one and put it in place only when every write,
# the sync and the close succeeded (data files are renamed over the old one;
# tests/reliability/report_file.sh shows the report's exchange). Whatever fails, or interrupts the save,
# the old file stays whole and nothing else is left behind.
. "$(dirname "$0")/lib.sh"
transcripts=$(cd "$(dirname "$0")/../transcripts" && pwd)
cp "$data/MATLDATA.MKS" "$data/MATLDATA.ENG" "$work/"

# A symmetric laminate with a core from the library, saved as symcore.lam:
# 41 records, the first of 32 columns, materials of 39, plies of 52.
laminate='y\nn\ny\ny\n2\ny\n\n1\n3\n2\n0.\n1\n45.\n2\n.01\ny\nsymcore.lam\nn\n'
new_laminate=$transcripts/laminate/symmetric_core_library_saved/expect/symcore.lam
printf 'an older laminate\r\n' >"$scratch/old"

refused() {  # refused FILE RECORD POSITION PROCEDURE
  printf '\\r\\nWrite refused by the device,\\r\\n File=%s, Unit=10, Record=%s, Position=%s\\r\\n in %s\\r\\nCalled by _MAIN\\r\\n' "$@"
}

# save_fails LABEL REPORT FAULT...: the save of symcore.lam over the older
# file ends with the fatal report and exit status 4, the older file intact.
save_fails() {
  label=$1 report=$2
  shift 2
  cp "$scratch/old" "$work/symcore.lam"
  session "$laminate" "$(faulty)" TORVISK_FAULT_FILE='*symcore.lam*' "$@"
  expect_status 4 "$label"
  expect_report "$report" "$label"
  expect_same "$work/symcore.lam" "$scratch/old" "$label: the older file"
  expect_only MATLDATA.ENG MATLDATA.MKS symcore.lam
}

# The one write of the file refused: the report names the record the first
# byte not written belongs to, and that record's length.
save_fails "no space at all" "$(refused symcore.lam 1 32 LAMWRIT)" TORVISK_FAULT_WRITE=1:ENOSPC
# 100 bytes fit: records 1 and 2 take 80 with their CR LF, record 3 is cut.
save_fails "disk filling" "$(refused symcore.lam 3 39 LAMWRIT)" TORVISK_FAULT_SPACE=100
save_fails "quota" "$(refused symcore.lam 1 32 LAMWRIT)" TORVISK_FAULT_WRITE=1:EDQUOT
# Failing after every byte was written: the last record is named.
save_fails "close error" "$(refused symcore.lam 41 52 LAMWRIT)" TORVISK_FAULT_CLOSE=EIO
save_fails "sync error" "$(refused symcore.lam 41 52 LAMWRIT)" TORVISK_FAULT_FSYNC=EIO
save_fails "rename refused" "$(refused symcore.lam 41 52 LAMWRIT)" TORVISK_FAULT_RENAME=EACCES

# A file size limit: SIGXFSZ does not end the run, the write is refused.
# 1000 bytes: 80 for records 1 and 2, 22 material records of 41, record 25 cut.
cp "$scratch/old" "$work/symcore.lam"
printf "$laminate" >"$scratch/stdin"
(cd "$work" && prlimit --fsize=1000 "$program" <"$scratch/stdin" 2>"$err" | cat >"$out")
# The status of the pipeline is cat's: look at the report and the files.
expect_report "$(refused symcore.lam 25 39 LAMWRIT)" "file size limit"
expect_same "$work/symcore.lam" "$scratch/old" "file size limit: the older file"
expect_only MATLDATA.ENG MATLDATA.MKS symcore.lam

# Interrupted at the write: the new file removed, the older kept, and the run
# ends by the same signal (Ctrl-C by its exit status 1).
for signal in SIGTERM:143 SIGHUP:129 SIGQUIT:131 SIGINT:1; do
  cp "$scratch/old" "$work/symcore.lam"
  session "$laminate" "$(faulty)" TORVISK_FAULT_FILE='*symcore.lam*' TORVISK_FAULT_WRITE=1:${signal%:*}
  expect_status "${signal#*:}" "${signal%:*} during the save"
  expect_same "$work/symcore.lam" "$scratch/old" "${signal%:*}: the older file"
  expect_only MATLDATA.ENG MATLDATA.MKS symcore.lam
done

# Replaced: the new content, the older file's permission bits.
cp "$scratch/old" "$work/symcore.lam"
chmod 640 "$work/symcore.lam"
session "$laminate"
expect_status 0 "replaced"
expect_same "$work/symcore.lam" "$new_laminate" "replaced"
[ "$(stat -c %a "$work/symcore.lam")" = 640 ] || fail "replaced: mode $(stat -c %a "$work/symcore.lam")"
# A new file: what the umask allows.
rm "$work/symcore.lam"
umask_before=$(umask)
umask 027
session "$laminate"
umask "$umask_before"
expect_status 0 "new file"
[ "$(stat -c %a "$work/symcore.lam")" = 640 ] || fail "new file: mode $(stat -c %a "$work/symcore.lam")"

# A symbolic link at the name is replaced by the file, its target untouched.
mkdir "$scratch/shared"
cp "$scratch/old" "$scratch/shared/target"
rm -f "$work/symcore.lam"
ln -s "$scratch/shared/target" "$work/symcore.lam"
session "$laminate"
expect_status 0 "symbolic link"
[ -L "$work/symcore.lam" ] && fail "symbolic link: still a link"
expect_same "$work/symcore.lam" "$new_laminate" "symbolic link: the saved file"
expect_same "$scratch/shared/target" "$scratch/old" "symbolic link: its target"
rm "$work/symcore.lam"

# The loading file: the same, and a value F7.2 cannot hold is refused before
# anything is written. Record 10 is "      Tserv =" and the F7.2 field.
rm -f "$work"/*.lam
cp "$transcripts/loading/example_with_loads_saved/setup/"* "$work/"
loading='y\ny\nlam1.dat\ny\nn\ny\n1000.\n0.\n0.\n0.\n0.\n0.\n20.\n120.\n.5\ny\nexample.lod\nn\n'
printf 'an older loading\r\n' >"$scratch/old"
cp "$scratch/old" "$work/example.lod"
session "$loading" "$(faulty)" TORVISK_FAULT_FILE='*example.lod*' TORVISK_FAULT_CLOSE=EIO
expect_status 4 "loading close error"
expect_report "$(refused example.lod 13 64 LODWRIT)" "loading close error"
expect_same "$work/example.lod" "$scratch/old" "loading close error: the older file"
session "$loading" "$(faulty)" TORVISK_FAULT_FILE='*example.lod*' TORVISK_FAULT_FSYNC=EIO
expect_status 4 "loading sync error"
expect_same "$work/example.lod" "$scratch/old" "loading sync error: the older file"
session "$(printf '%s' "$loading" | sed 's/20\.\\n120/12345.\\n120/')"
expect_status 4 "temperature beyond F7.2"
expect_report '\r\nNumber out of range,\r\n File=example.lod, Unit=10, Record=10, Position=21\r\n in LODWRIT\r\nCalled by _MAIN\r\n' \
  "temperature beyond F7.2"
expect_same "$work/example.lod" "$scratch/old" "temperature beyond F7.2: the older file"
# A data file is renamed over the older one after its sync, never exchanged
# (an exchange that would fail is never asked for).
session "$loading" "$(faulty)" TORVISK_FAULT_FILE='*example.lod*' TORVISK_FAULT_EXCHANGE=EIO
expect_status 0 "loading replaced"
expect_same "$work/example.lod" "$transcripts/loading/example_with_loads_saved/expect/example.lod" "loading replaced"
expect_only MATLDATA.ENG MATLDATA.MKS example.lod lam1.dat

# An orientation F8.2 cannot hold: record 37 is ply 1, its field ends at 24.
rm -f "$work"/*.lod "$work"/lam1.dat
printf 'an older laminate\r\n' >"$scratch/old"
cp "$scratch/old" "$work/symcore.lam"
session "$(printf '%s' "$laminate" | sed 's/\\n0\.\\n/\\n123456.\\n/')"
expect_status 4 "orientation beyond F8.2"
expect_report '\r\nNumber out of range,\r\n File=symcore.lam, Unit=10, Record=37, Position=24\r\n in LAMWRIT\r\nCalled by _MAIN\r\n' \
  "orientation beyond F8.2"
expect_same "$work/symcore.lam" "$scratch/old" "orientation beyond F8.2: the older file"
expect_only MATLDATA.ENG MATLDATA.MKS symcore.lam
finish
