# The comparisons every end-to-end runner makes, sourced by them (bash):
#   . "$(dirname "$0")/compare.sh"     (or ../compare.sh from a subfolder)
# Each check sets failed=1 and says what differs; the runner exits $failed.
failed=0

# show_bytes EXPECTED ACTUAL LABEL: the difference with control bytes made
# visible (\r \n \f \ooo), for console and report bytes.
show_bytes() {
  echo "--- $3 differs (expected vs actual, control bytes shown as \\r \\n \\f \\ooo)"
  diff <(od -An -c -v -w16 "$1") <(od -An -c -v -w16 "$2") | head -40
  failed=1
}

# show_lines EXPECTED ACTUAL LABEL: the difference line by line, for text.
show_lines() {
  echo "--- $3 differs (expected, then actual)"
  diff "$1" "$2" | head -40
  failed=1
}

# same_bytes EXPECTED ACTUAL LABEL [SHOW]: every byte equal; an EXPECTED file
# that does not exist stands for empty. SHOW is show_bytes (the default) or
# show_lines.
same_bytes() {
  local expected=$1
  [ -f "$expected" ] || expected=/dev/null
  cmp -s "$expected" "$2" || "${4:-show_bytes}" "$expected" "$2" "$3"
}

# same_status ACTUAL CASE_DIR: the exit status CASE_DIR/status names (0 when
# there is none).
same_status() {
  local expected=0
  [ -f "$2/status" ] && expected=$(cat "$2/status")
  if [ "$1" != "$expected" ]; then
    echo "--- exit status $1, expected $expected"
    failed=1
  fi
}

# same_files CASE_DIR WORK [SHOW]: every file under CASE_DIR/expect/ exists
# under WORK with exactly its bytes.
same_files() {
  [ -d "$1/expect" ] || return 0
  local f rel
  while IFS= read -r -d '' f; do
    rel=${f#"$1/expect/"}
    if [ ! -f "$2/$rel" ]; then
      echo "--- expected file $rel was not written"; failed=1
    else
      cmp -s "$f" "$2/$rel" || "${3:-show_bytes}" "$f" "$2/$rel" "file $rel"
    fi
  done < <(find "$1/expect" -type f -print0)
}
