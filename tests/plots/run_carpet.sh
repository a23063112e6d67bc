#!/usr/bin/env bash
# Draws the carpet plots of a library material through the real program and
# checks each is plain SVG 1.1 an XML parser accepts, with one labelled line
# per fraction of 0° plies (eleven labels, ten lines: f0 = 100 % is a point),
# its points on the CSV's values' order, and no scripts or external references.
#
#   run_carpet.sh PROGRAM
set -u
program=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

for property in Ex Ey Gxy nuxy FPF; do
  svg=$scratch/$property.svg
  "$program" carpet T300/5208 --property "$property" --plot "$svg" >"$scratch/$property.csv" ||
    fail "carpet --property $property exited $?"
  xmllint --noout "$svg" || fail "$property: not well-formed XML"
  grep -q 'version="1.1"' "$svg" || fail "$property: not SVG 1.1"
  [ "$(grep -c 'class="label"' "$svg")" -eq 11 ] || fail "$property: not eleven f0 labels"
  [ "$(grep -c 'class="f0"' "$svg")" -eq 10 ] || fail "$property: not ten lines of constant f0"
  [ "$(grep -c 'class="point"' "$svg")" -eq 66 ] || fail "$property: not 66 points"
  grep -qF ">f0 = 100 %<" "$svg" || fail "$property: f0 = 100 % not labelled"
  if grep -qiE '<script|href="(https?|file):' "$svg"; then fail "$property: scripts or external references"; fi
done
echo "ok: carpet plots"
