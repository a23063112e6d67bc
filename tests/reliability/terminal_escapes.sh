# Bytes read from files reach a terminal harmless: a library description's
# escape sequences (window title, clear screen) show as '?' there, while
# piped output keeps every byte.
. "$(dirname "$0")/lib.sh"
command -v script >/dev/null || { echo "no script(1): skipped"; exit 0; }
# The shipped library with the first description made hostile.
/usr/bin/python3 - "$data/MATLDATA.MKS" "$work/MATLDATA.MKS" <<'PY'
import sys
records = open(sys.argv[1], "rb").read().split(b"\r\n")
records[6] = b" Title\x1b]0;owned\x07\x1b[2J\x7f".ljust(60)
open(sys.argv[2], "wb").write(b"\r\n".join(records))
PY
answers='y\nn\nn\nn\n1\ny\ny\n1\n'
printf "$answers" >"$scratch/stdin"

# Piped: the bytes as they are in the file.
(cd "$work" && "$program" <"$scratch/stdin" >"$out" 2>"$err")
grep -q "$(printf 'Title\033]0;owned\007\033\[2J\177')" "$out" || fail "piped output lost the file's bytes"

# On a terminal (a pseudo-terminal from script(1)): no escape byte of the file.
(cd "$work" && script -qec "$program" /dev/null <"$scratch/stdin" >"$out" 2>"$err")
grep -q 'Title?]0;owned??\[2J?' "$out" || fail "terminal: the description is not shown with '?'"
grep -q "$(printf '\033]0;owned')" "$out" && fail "terminal: the escape sequence reached it"
finish
