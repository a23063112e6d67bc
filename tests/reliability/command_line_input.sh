# The command line under hostile input: case files are read only when they
# are regular files of bounded size, the filter's lines are bounded and a
# failing standard input is no success, nesting is bounded, and results
# beyond double precision are errors. Runs are held to 400 MB of address
# space and a minute, which the old unbounded reads and recursions overran.
. "$(dirname "$0")/lib.sh"
examples=$(cd "$(dirname "$0")/../../examples/quasi-isotropic" && pwd)
cp "$examples/case.toml" "$examples/quasi.lam" "$examples/quasi.lod" "$work/"
line='{"units": "SI", "materials": {"cf": {"library": "T300/5208"}}, "laminate": {"layup": "[0/90]", "ply_thickness": 1e-3}, "load": [{"N": [1, 0, 0]}]}'
printf '%s\n' "$line" >"$scratch/line"
# bounded INPUT ARGS...: the command line in $work under the bounds, INPUT on
# its standard input; sets $status, $out and $err.
bounded() {
  input=$1
  shift
  (cd "$work" && exec timeout 60 prlimit --as=400000000 "$program" "$@" <"$input" >"$out" 2>"$err")
  status=$?
}
expect_message() {
  printf '%s\n' "$1" >"$scratch/expected_message"
  cmp -s "$scratch/expected_message" "$err" || fail "$2: message [$(cat "$err")], expected [$1]"
}
# expect_lines TEXT LABEL: standard output, one JSON object a line, is TEXT.
expect_lines() {
  printf '%s\n' "$1" >"$scratch/expected_lines"
  cmp -s "$scratch/expected_lines" "$out" || fail "$2: output [$(head -c 300 "$out")]"
}

# Not a regular file: refused at once, named, never read (nor waited for).
mkfifo "$work/fifo.toml"
not_regular="cannot read the file: not a regular file (a device, a pipe or a socket)"
for name in /dev/zero fifo.toml; do
  bounded /dev/null analyse "$name"
  expect_status 3 "case $name"
  expect_message "$name: $not_regular" "case $name"
  bounded /dev/null analyse --laminate quasi.lam --loading quasi.lod --strengths "$name"
  expect_status 3 "strengths $name"
  expect_message "$name: $not_regular" "strengths $name"
done
rm "$work/fifo.toml"
# A case file with a 17 MB title: beyond the 16 MiB a case file may hold.
{ printf 'units = "SI"\ntitle = "'; head -c 17000000 /dev/zero | tr '\0' x; printf '"\n'; } >"$work/title.toml"
bounded /dev/null analyse title.toml
expect_status 3 "17 MB title"
expect_message "title.toml: cannot read the file: larger than 16777216 bytes, the most a case or strengths file may hold" \
  "17 MB title"
rm "$work/title.toml"

# The filter: standard input that fails is no end of input.
printf 'older results\n' >"$work/results.jsonl"
bounded "$work" analyse - -o results.jsonl
expect_status 1 "standard input a folder"
expect_message "torvisk: cannot read standard input: Is a directory" "standard input a folder"
[ "$(cat "$work/results.jsonl")" = "older results" ] || fail "standard input a folder: the older results"
rm "$work/results.jsonl"
# A line beyond 16 MiB is answered by an error object for that line, at once
# and in bounded memory, and the lines after it are answered: 20 MB of junk,
# and 40 MB of zero bytes with no line end at all.
too_long='{"line":2,"error":"the line is longer than 16777216 bytes, the most a case may be"}'
{ cat "$scratch/line"; head -c 20000000 /dev/zero | tr '\0' x; printf '\n'; cat "$scratch/line"; } >"$scratch/junk"
bounded "$scratch/junk" analyse - --summary
expect_status 3 "20 MB line"
first=$(head -1 "$out")
[ "$(sed -n 2p "$out")" = "$too_long" ] || fail "20 MB line: [$(sed -n 2p "$out" | head -c 200)]"
[ "$(sed -n 3p "$out")" = "$first" ] && [ "$(wc -l <"$out")" = 3 ] || fail "20 MB line: the line after it"
{ cat "$scratch/line"; head -c 40000000 /dev/zero; } >"$scratch/zeros"
bounded "$scratch/zeros" analyse - --summary
expect_status 3 "40 MB of zeros"
[ "$(sed -n 2p "$out")" = "$too_long" ] && [ "$(wc -l <"$out")" = 2 ] || fail "40 MB of zeros: [$(tail -c 200 "$out")]"
rm "$scratch/junk" "$scratch/zeros"
# A case nested 200000 deep: an error object, and the next line answered.
{ printf '{"units": "SI", "title": '; head -c 200000 /dev/zero | tr '\0' '['; head -c 200000 /dev/zero | tr '\0' ']';
  printf '}\n'; cat "$scratch/line"; } >"$scratch/deep"
bounded "$scratch/deep" analyse - --summary
expect_status 3 "200000 deep"
[ "$(head -1 "$out")" = '{"line":1,"error":"arrays and objects nested deeper than 256"}' ] || fail "200000 deep: [$(head -1 "$out")]"
[ "$(wc -l <"$out")" = 2 ] || fail "200000 deep: the next line"

# A layup 50000 groups deep: refused at the group beyond 32 (the layup's
# column 34, the file's 43).
{ printf 'units = "SI"\n[materials.cf]\nlibrary = "T300/5208"\n[laminate]\nlayup = "['
  head -c 50000 /dev/zero | tr '\0' '('; printf 0; head -c 50000 /dev/zero | tr '\0' ')'; printf ']"\n[[load]]\n'; } >"$work/deep.toml"
bounded /dev/null analyse deep.toml
expect_status 3 "layup 50000 deep"
grep -q '^deep.toml:5:43: layup "\[((((.*": groups may nest at most 32 deep$' "$err" || fail "layup 50000 deep: [$(head -c 200 "$err")]"
rm "$work/deep.toml"

# 100000 load cases: refused at the first beyond 1000, before any analysis.
{ printf 'units = "SI"\n[materials.cf]\nlibrary = "T300/5208"\n[laminate]\nlayup = "[0]"\n'
  yes '[[load]]' | head -100000; } >"$work/loads.toml"
bounded /dev/null analyse loads.toml
expect_status 3 "100000 load cases"
expect_message "loads.toml:1006: a case may have at most 1000 load cases: give the rest a case of its own" "100000 load cases"
rm "$work/loads.toml"

# Memory that runs out ends the run with a message and status 1, not an
# abort: a case of 10000 plies written as JSON under 40 MB.
printf 'units = "SI"\n[materials.cf]\nlibrary = "T300/5208"\n[laminate]\nlayup = "[(0/90)1000]5"\nply_thickness = 1e-4\n[[load]]\nN = [1, 0, 0]\n' \
  >"$work/plies.toml"
(cd "$work" && exec prlimit --as=40000000 "$program" analyse plies.toml --format json >"$out" 2>"$err")
status=$?
expect_status 1 "out of memory"
expect_message "torvisk: out of memory" "out of memory"
rm "$work/plies.toml"

# Results beyond double precision are errors naming where they overflow.
material='units = "SI"\n[materials.m]\nE1 = %s\nE2 = %s\nG12 = %s\nnu12 = 0.3\n[laminate]\nlayup = "[0/90]"\nply_thickness = %s\n[[load]]\nN = [%s, 0, 0]\n'
printf "$material" 1e308 1e308 1e308 1 1 >"$work/moduli.toml"
printf "$material" 1e11 1e10 5e9 1e-3 1e308 >"$work/load.toml"
bounded /dev/null analyse moduli.toml
expect_status 3 "moduli 1e308"
expect_message "moduli.toml: load case 'load case 1': the stiffness [A], [B], [D] is beyond double precision (the moduli times the ply thicknesses)" "moduli 1e308"
bounded /dev/null analyse load.toml
expect_status 3 "N 1e308"
expect_message "load.toml: load case 'load case 1': ply 1's strains or stresses are beyond double precision" "N 1e308"
# Large moduli and loads that stay within double precision: results, exit 0.
printf "$material" 1e90 1e90 1e90 1e-3 1e90 >"$work/moduli.toml"
bounded /dev/null analyse moduli.toml
expect_status 0 "moduli 1e90"
rm "$work/moduli.toml" "$work/load.toml"
finish
