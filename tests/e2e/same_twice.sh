#!/usr/bin/env bash
# Runs one driver script twice and compares the runs: the message traces and
# every screenshot must be identical.
#   same_twice.sh <mistvale_test> <driver.lua> <out folder> <folder holding assets/>
set -euo pipefail
exe=$1 driver=$2 out=$3 workdir=$4
here=$(dirname "$0")
"$here/run.sh" "$exe" "$driver" "$out/first" "$workdir"
"$here/run.sh" "$exe" "$driver" "$out/second" "$workdir"
cmp "$out/first/trace.txt" "$out/second/trace.txt"
shots=0
for shot in "$out"/first/*.png; do
  [ -e "$shot" ] || continue
  cmp "$shot" "$out/second/$(basename "$shot")"
  shots=$((shots + 1))
done
[ "$shots" -gt 0 ] || { echo "the driver took no screenshot to compare" >&2; exit 1; }
echo "e2e: two runs gave the same $(wc -l <"$out/first/trace.txt") messages and $shots screenshots"
