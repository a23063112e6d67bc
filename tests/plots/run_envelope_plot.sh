#!/usr/bin/env bash
# Draws the envelopes of a plot case through the real program and checks the
# picture is plain SVG 1.1 that an XML parser accepts, with one curve per
# criterion the JSON gives, the load case's point and no scripts or external
# references (the curves' positions are checked by the results room's tests).
#
#   run_envelope_plot.sh PROGRAM CASE.toml
set -u
program=$1 case_file=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$program" envelope "$case_file" --plane Nx,Ny --rays 90 --format json -o "$scratch/envelope.json" \
  --plot "$scratch/envelope.svg" || fail "envelope exited $?"
xmllint --noout "$scratch/envelope.svg" || fail "not well-formed XML"
grep -q 'version="1.1"' "$scratch/envelope.svg" || fail "not SVG 1.1"
criteria=$(jq '.envelopes | length' "$scratch/envelope.json")
curves=$(grep -c '<path class="envelope ' "$scratch/envelope.svg")
[ "$curves" -eq "$criteria" ] || fail "$curves curves for $criteria criteria"
grep -q '<g class="load-point">' "$scratch/envelope.svg" || fail "no load point"
if grep -qiE '<script|xlink:href="(https?|file):|href="(https?|file):' "$scratch/envelope.svg"; then
  fail "scripts or external references"
fi
echo "ok: $(basename "$case_file")"
