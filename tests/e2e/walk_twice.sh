#!/usr/bin/env bash
# Plays one location of the walkthrough once more, from the home and strip
# its chain entry started with, and compares the two: the message traces and
# every screenshot must be the same.
#   walk_twice.sh <mistvale_test> <walkthrough.lua> <out folder> <folder holding assets/>
#                 <plan.lua> <the entry's out folder> <the chain's strip folder> <location>
set -euo pipefail
exe=$1 driver=$2 out=$3 workdir=$4 plan=$5 first=$6 strip=$7 location=$8
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out" && mkdir -p "$out"
cp -a "$first/home-at-start" "$out/home"
cp -a "$first/strip-at-start" "$out/strip"
"$here/walk.sh" "$exe" "$driver" "$out/again" "$workdir" "$out/home" "$plan" "$out/strip" "$location"
cmp "$first/1/trace.txt" "$out/again/1/trace.txt"
shots=0
for shot in "$out"/strip/*.png; do
  [ -e "$shot" ] || continue
  cmp "$shot" "$strip/$(basename "$shot")"
  shots=$((shots + 1))
done
[ "$shots" -gt 0 ] || { echo "the location took no screenshot to compare" >&2; exit 1; }
echo "walk: $location twice: the same $(wc -l <"$first/1/trace.txt") messages and $shots screenshots"
