# The injector itself: each fault hits the chosen file at the chosen call and
# leaves every other call alone (checked on a small Python writer, whose os
# calls are the plain system calls the program makes).
. "$(dirname "$0")/lib.sh"

cat >"$scratch/writer.py" <<'PY'
import os
def attempt(name, call):
    try:
        result = call()
        print(name, "ok" if result is None else result)
    except OSError as e:
        print(name, e.strerror)
fd = os.open("out.txt", os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
other = os.open("other.dat", os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
for chunk in (b"abcd", b"efgh", b"ijkl"):
    attempt("write", lambda: os.write(fd, chunk))
    attempt("other", lambda: os.write(other, chunk))
attempt("fsync", lambda: os.fsync(fd))
attempt("close", lambda: os.close(fd))
os.close(other)
attempt("rename", lambda: os.rename("out.txt", "final.txt"))
PY

# check FAULT EXPECTED_LINES CHOSEN_FILE_BYTES [OTHER_FILE_BYTES]
check() {
  rm -f "$work"/*
  (cd "$work" && env "$(faulty)" TORVISK_FAULT_FILE='*.txt' "$1" \
     /usr/bin/python3 "$scratch/writer.py") >"$out" 2>"$err"
  printf "$2" >"$scratch/expected"
  cmp -s "$scratch/expected" "$out" || { fail "$1: calls"; diff "$scratch/expected" "$out"; }
  [ "$(cat "$work"/*.txt)" = "$3" ] || fail "$1: file holds $(cat "$work"/*.txt)"
  [ "$(cat "$work/other.dat")" = "${4:-abcdefghijkl}" ] || fail "$1: an unchosen file was hit"
}

ok_rest='fsync ok\nclose ok\nrename ok\n'
check TORVISK_FAULT_WRITE=2:ENOSPC \
  "write 4\nother 4\nwrite No space left on device\nother 4\nwrite 4\nother 4\n$ok_rest" abcdijkl
check TORVISK_FAULT_WRITE=2+:EIO \
  "write 4\nother 4\nwrite Input/output error\nother 4\nwrite Input/output error\nother 4\n$ok_rest" abcd
check TORVISK_FAULT_SPACE=6 \
  "write 4\nother 4\nwrite 2\nother 4\nwrite No space left on device\nother 4\n$ok_rest" abcdef
all_written='write 4\nother 4\nwrite 4\nother 4\nwrite 4\nother 4\n'
check TORVISK_FAULT_CLOSE=EIO "${all_written}fsync ok\nclose Input/output error\nrename ok\n" abcdefghijkl
check TORVISK_FAULT_FSYNC=EIO "${all_written}fsync Input/output error\nclose ok\nrename ok\n" abcdefghijkl
check TORVISK_FAULT_RENAME=EXDEV "${all_written}fsync ok\nclose ok\nrename Invalid cross-device link\n" abcdefghijkl
# A signal instead of the call: the writer ends there, by that signal.
check TORVISK_FAULT_WRITE=3:SIGTERM "write 4\nother 4\nwrite 4\nother 4\n" abcdefgh abcdefgh

# Creation refused: nothing is made; an existing file still opens for reading.
rm -f "$work"/*
echo kept >"$work/old.txt"
(cd "$work" && env "$(faulty)" TORVISK_FAULT_FILE='*.txt' TORVISK_FAULT_CREATE=EACCES \
   /usr/bin/python3 -c '
import os
try:
    os.open("new.txt", os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
except OSError as e:
    print("create", e.strerror)
print("read", os.read(os.open("old.txt", os.O_RDONLY), 4))
') >"$out" 2>"$err"
printf "create Permission denied\nread b'kept'\n" >"$scratch/expected"
cmp -s "$scratch/expected" "$out" || { fail "create"; cat "$out" "$err"; }
[ ! -e "$work/new.txt" ] || fail "create: the file was made"
finish
