#!/usr/bin/env bash
# A sweep through GNU parallel, as the manual shows it: [0/±θ/90]s for
# θ = 0..90 in chunks of 10 lines over several jobs. Every case must come back
# exactly once, as one JSON line; with -k, in the order sent.
#
#   sweep_through_parallel.sh PROGRAM
set -u
program=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for t in $(seq 0 90); do
  printf '{"units": "SI", "title": "theta %s", "materials": {"cf": {"library": "T300/5208"}}, "laminate": {"layup": "[0/±%s/90]s"}, "load": [{"N": [1e5, 0, 0], "temperature": 21, "cure_temperature": 177}]}\n' "$t" "$t"
done >"$scratch/cases"

failed=0
parallel --will-cite --pipe -N10 -j4 "$program" analyse --summary - <"$scratch/cases" >"$scratch/any" || failed=1
parallel --will-cite --pipe -N10 -j4 -k "$program" analyse --summary - <"$scratch/cases" >"$scratch/kept" || failed=1

sent=$(jq -r .title "$scratch/cases")
for out in any kept; do
  lines=$(wc -l <"$scratch/$out")
  [ "$lines" -eq 91 ] || { echo "--- $out: $lines lines came back, 91 sent"; failed=1; }
  back=$(jq -r .title "$scratch/$out") || { echo "--- $out: a line is not JSON"; failed=1; continue; }
  if [ "$(sort <<<"$back")" != "$(sort <<<"$sent")" ]; then
    echo "--- $out: not every case came back exactly once"
    diff <(sort <<<"$sent") <(sort <<<"$back") | head
    failed=1
  fi
  if [ "$out" = kept ] && [ "$back" != "$sent" ]; then
    echo "--- kept: the order sent is not the order received"; failed=1
  fi
  # Every result is a summary with a Tsai-Wu load factor.
  jq -s -e 'all(has("constants") and (.load_cases[0].first_ply_failure.tsai_wu.LF | type == "number"))' \
    "$scratch/$out" >/dev/null || { echo "--- $out: a result without its load factor"; failed=1; }
done

# The manual's form: each job reads its own block of the file (--pipepart -a,
# --block -1: one block per job slot), the order kept. A bad line fails its
# job alone: parallel exits with the count of failed jobs, 1, and the line's
# error object carries its id, which traces it across the blocks.
{ sed -n 1,40p "$scratch/cases"
  printf '{"id": "bad-41", "units": "SI", "materials": {"cf": {"library": "T300/5208"}}, "laminate": {"layup": "[0/x]"}, "load": [{"N": [1e5, 0, 0]}]}\n'
  sed -n '41,$p' "$scratch/cases"; } >"$scratch/with_bad"
parallel --will-cite -k --pipepart -a "$scratch/with_bad" --block -1 -j4 "$program" analyse --summary - >"$scratch/part"
status=$?
[ $status -eq 1 ] || { echo "--- pipepart: parallel exited $status, expected 1 (one failed job)"; failed=1; }
[ "$(wc -l <"$scratch/part")" -eq 92 ] || { echo "--- pipepart: $(wc -l <"$scratch/part") lines, 92 sent"; failed=1; }
[ "$(sed -n 41p "$scratch/part" | jq -c '{id, error}')" = '{"id":"bad-41","error":"layup \"[0/x]\": expected a number"}' ] \
  || { echo "--- pipepart: line 41 is $(sed -n 41p "$scratch/part")"; failed=1; }
[ "$(jq -r 'select(.title) | .title' "$scratch/part")" = "$sent" ] \
  || { echo "--- pipepart: the order sent is not the order received"; failed=1; }
exit $failed
