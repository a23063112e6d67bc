#!/usr/bin/env bash
# Throughput of `torvisk analyse -` on one core: 16-ply cases as JSON Lines
# in, one JSON result per line out, with --summary and with full results.
#
#   bench/cli_throughput.sh PROGRAM [CASES]
#
# Prints cases per second for each; the budgets are 50,000 /s with --summary
# and 10,000 /s with full results.
set -eu
program=$1 count=${2:-100000}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# [0/±θ/90]2s: sixteen T300/5208 plies, θ and the loads varying per line.
awk -v n="$count" 'BEGIN {
  for (i = 0; i < n; i++) {
    t = i % 91
    printf "{\"units\": \"SI\", \"title\": \"case %d\", \"materials\": {\"cf\": {\"library\": \"T300/5208\"}}, \"laminate\": {\"layup\": \"[0/±%d/90]2s\"}, \"load\": [{\"N\": [%d, %d, 0], \"M\": [0, 1.5, 0], \"temperature\": 21, \"cure_temperature\": 177}]}\n", i, t, 1000 + i % 5000, -(i % 700)
  }
}' >"$scratch/cases"

rate() {  # rate LABEL ARGS...: cases per second of one run, pinned to one core
  local label=$1; shift
  local start end
  start=$(date +%s.%N)
  taskset -c 0 "$program" analyse "$@" - <"$scratch/cases" >"$scratch/out"
  end=$(date +%s.%N)
  local lines
  lines=$(wc -l <"$scratch/out")
  awk -v l="$label" -v n="$count" -v s="$start" -v e="$end" -v b="$lines" \
    'BEGIN { printf "%-16s %8d cases in %6.3f s: %9.0f cases/s (%d result lines)\n", l, n, e - s, n / (e - s), b }'
}
rate "--summary" --summary
rate "full results"
