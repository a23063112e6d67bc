#!/usr/bin/env bash
# A sweep through GNU parallel, as the documentation shows it: [0/±θ/90]s for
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
exit $failed
