#!/usr/bin/env bash
# Runs one driver script and compares the run with an earlier one of the same
# script: the message traces and every screenshot must be identical.
#   same_twice.sh <mistvale_test> <driver.lua> <out folder> <folder holding assets/> [earlier out folder]
# Without an earlier run's folder, the script runs twice.
set -euo pipefail
exe=$1 driver=$2 out=$3 workdir=$4
here=$(dirname "$0")
first=${5:-$out/first}
[ $# -ge 5 ] || "$here/run.sh" "$exe" "$driver" "$first" "$workdir"
"$here/run.sh" "$exe" "$driver" "$out/again" "$workdir"
cmp "$first/trace.txt" "$out/again/trace.txt"
shots=0
for shot in "$first"/*.png; do
  [ -e "$shot" ] || continue
  cmp "$shot" "$out/again/$(basename "$shot")"
  shots=$((shots + 1))
done
[ "$shots" -gt 0 ] || { echo "the driver took no screenshot to compare" >&2; exit 1; }
echo "e2e: two runs gave the same $(wc -l <"$first/trace.txt") messages and $shots screenshots"
