# Shared by the reliability scripts, sourced first:
#   sh SCRIPT.sh PROGRAM INJECTOR DATA_DIR
# Each script works in a scratch folder ($work), runs the real program there
# with `session`, and states what must hold with `expect_*`; it ends with
# `finish`, which fails the test if any expectation failed.
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
program=$(absolute "$1") injector=$(absolute "$2") data=$(absolute "$3")
scratch=$(mktemp -d)
trap 'chmod -R u+rwx "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT
work=$scratch/work
mkdir "$work"
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# session ANSWERS [NAME=VALUE ...]: runs the program in $work with the answers
# (printf format, one per line) on its standard input and the environment
# additions given; sets $status, the files $out and $err hold its output.
out=$scratch/stdout err=$scratch/stderr
session() {
  answers=$1
  shift
  printf "$answers" >"$scratch/stdin"
  (cd "$work" && exec env "$@" "$program" <"$scratch/stdin" >"$out" 2>"$err")
  status=$?
}

# faulty: the environment prefix that preloads the injector.
faulty() { echo "LD_PRELOAD=$injector"; }

expect_status() {
  [ "$status" = "$1" ] || fail "$2: exit status $status, expected $1"
}

# expect_report TEXT LABEL: the error stream is exactly TEXT (printf format,
# records ending in CR LF as the program writes them).
expect_report() {
  printf "$1" >"$scratch/expected_report"
  cmp -s "$scratch/expected_report" "$err" || {
    fail "$2: fatal report differs"
    echo "--- expected:"; od -c "$scratch/expected_report" | head -20
    echo "--- actual:"; od -c "$err" | head -20
  }
}

# expect_same FILE EXPECTED LABEL: the two files hold the same bytes.
expect_same() {
  cmp -s "$1" "$2" || fail "$3: $1 differs from $2"
}

# expect_only NAME...: $work holds exactly these names (nothing left behind).
expect_only() {
  actual=$(cd "$work" && ls -A | sort | tr '\n' ' ')
  wanted=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
  [ "$actual" = "$wanted" ] || fail "files left: [$actual], expected [$wanted]"
}

# wait_until_stopped PID: waits (two seconds at most) until the process has
# stopped itself, or ended.
wait_until_stopped() {
  for tick in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do
    state=$(ps -o stat= -p "$1" 2>/dev/null)
    case $state in T*|Z*|'') return ;; esac
    sleep 0.1
  done
}

finish() {
  [ "$failures" -eq 0 ] && exit 0
  echo "=== last stdout:"; tail -20 "$out" | cat -A
  echo "=== last stderr:"; cat -A "$err"
  exit 1
}
