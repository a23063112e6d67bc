# A blank file name connects a temporary file of the program's own, made in
# TMPDIR when usable, else in the system's temporary folder. Reports name the
# file as the user gave it: twelve blanks.
. "$(dirname "$0")/lib.sh"
mkdir "$scratch/tmp"
blank_laminate='y\ny\n\n'  # a stored laminate, its file name left blank
blank_file='File=            , Unit=10, Record=1, Position=0'

session "$blank_laminate" TMPDIR="$scratch/tmp"
expect_status 4 "blank name"
expect_report "\r\nEnd of file encountered,\r\n $blank_file\r\n in LAMREAD\r\nCalled by _MAIN\r\n" "blank name"
[ -z "$(ls -A "$scratch/tmp")" ] || fail "blank name: the temporary file was left"

# TMPDIR missing, or a file: the system's folder serves.
for tmpdir in "$scratch/missing" "$scratch/stdin"; do
  session "$blank_laminate" TMPDIR="$tmpdir"
  expect_status 4 "TMPDIR $tmpdir"
  expect_report "\r\nEnd of file encountered,\r\n $blank_file\r\n in LAMREAD\r\nCalled by _MAIN\r\n" "TMPDIR $tmpdir"
done

# No folder will take it: the report names the blank file and says why.
session "$blank_laminate" TMPDIR="$scratch/tmp" "$(faulty)" TORVISK_FAULT_FILE='torvisk*' TORVISK_FAULT_CREATE=EACCES
expect_status 4 "no temporary folder"
expect_report "\r\nCannot open file,\r\n $blank_file\r\n in LAMREAD\r\nCalled by _MAIN\r\n" "no temporary folder"

# A laminate saved under a blank name goes to the temporary file and is
# gone at its close, TMPDIR or not.
cp "$data/MATLDATA.MKS" "$data/MATLDATA.ENG" "$work/"
laminate='y\nn\ny\ny\n2\ny\n\n1\n3\n2\n0.\n1\n45.\n2\n.01\ny\n\nn\n'
for tmpdir in "$scratch/tmp" "$scratch/missing"; do
  session "$laminate" TMPDIR="$tmpdir"
  expect_status 0 "blank save, TMPDIR $tmpdir"
  [ -z "$(ls -A "$scratch/tmp")" ] || fail "blank save: the temporary file was left"
done
expect_only MATLDATA.ENG MATLDATA.MKS
finish
