#!/usr/bin/env bash
# Draws one plot case through the real program and checks the picture is
# plain SVG 1.1 that an XML parser accepts, with its title as searchable
# text, one failure panel per load case, and no scripts or external
# references (the pixel positions are checked by the results room's tests).
#
#   run_plot.sh PROGRAM CASE.toml
set -u
program=$1 case_file=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$program" analyse "$case_file" --plot "$scratch/plot.svg" >/dev/null || fail "analyse exited $?"
xmllint --noout "$scratch/plot.svg" || fail "not well-formed XML"
grep -q 'version="1.1"' "$scratch/plot.svg" || fail "not SVG 1.1"
title=$(sed -n 's/^title = "\(.*\)"$/\1/p' "$case_file")
grep -qF ">$title<" "$scratch/plot.svg" || fail "title '$title' not written as text"
loads=$(grep -c '^\[\[load\]\]' "$case_file")
panels=$(grep -o 'FI, Tsai-Wu' "$scratch/plot.svg" | wc -l)
[ "$panels" -eq "$loads" ] || fail "$panels failure panels for $loads load cases"
if grep -qiE '<script|xlink:href="(https?|file):|href="(https?|file):' "$scratch/plot.svg"; then
  fail "scripts or external references"
fi
echo "ok: $(basename "$case_file")"
