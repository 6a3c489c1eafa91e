#!/usr/bin/env bash
# Drivers run by restart.sh with a count of runs they were not written for
# fail at the start of the first run, naming the driver (or quit case) and
# both counts; the runs after it never start.
#   wrong_runs.sh <mistvale_test> <tests/e2e folder> <out folder> <folder holding assets/>
set -uo pipefail
exe=$1 e2e=$2 out=$3 workdir=$4
# Bounds each run should the check be gone (a run would play its case).
export KVF_TEST_WALL_LIMIT=60
rm -rf "$out" && mkdir -p "$out"
status=0
while read -r driver case given needs; do
  name=$(basename "$driver") what="quit case $case" dir=$out/$case
  [ "$case" = - ] && case="" what=$name dir=$out/${name%.lua}
  expected="e2e FAILED: $what needs $needs runs, but restart.sh was given $given"
  KVF_TEST_CASE=$case "$e2e/restart.sh" "$exe" "$e2e/$driver" "$dir" "$workdir" "$given" >"$dir.log" 2>&1
  code=$?
  if [ "$code" = 0 ]; then
    why="passed"
  elif ! grep -qFx "$expected" "$dir.log"; then
    why="failed without \"$expected\""
  elif [ -e "$dir/2" ]; then
    why="failed only after its first run"
  else
    echo "e2e: refused as it must: ${expected#e2e FAILED: }"
    continue
  fi
  cat "$dir.log"
  echo "e2e: $what given $given runs $why" >&2
  status=1
done <<'CASES'
quit_moments.lua story_page 2 3
quit_moments.lua story_route 6 5
quit_moments.lua tutorial_question 2 3
quit_moments.lua bridge_card 1 2
restart/zooms_8.lua - 7 8
restart/damaged_save_15.lua - 16 15
CASES
exit $status
