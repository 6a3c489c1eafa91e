#!/usr/bin/env bash
# Runs one location of the whole-game walkthrough (tests/e2e/walk/walkthrough.lua)
# in the chain's home folder, over the save the location before left:
#   walk.sh <mistvale_test> <walkthrough.lua> <out folder> <folder holding assets/>
#           <home folder> <plan.lua> <strip folder> <location> [kill after n scene changes]
# L01 starts the chain: an empty home and an empty strip of screenshots.
# With a last argument the first process is killed (SIGKILL) once it has
# changed scene that many times, and a second one goes on from its save.
# Each process is judged as run.sh judges it; the wall time of the location
# and of the chain so far are printed.
set -euo pipefail
exe=$1 driver=$2 out=$3 workdir=$4 home=$5 plan=$6 strip=$7 location=$8 killAfter=${9:-}
here=$(cd "$(dirname "$0")" && pwd)
started=$(date +%s.%N)

if [ "$location" = L01 ]; then
  rm -rf "$home" "$strip"
fi
mkdir -p "$home" "$strip"
rm -rf "$out" && mkdir -p "$out"
# The home and strip as this entry found them, for playing it once more.
cp -a "$home" "$out/home-at-start"
mkdir -p "$out/strip-at-start"
if [ -f "$strip/.count" ]; then cp "$strip/.count" "$out/strip-at-start/"; fi
export KVF_TEST_HOME=$home KVF_WALK_PLAN=$plan KVF_WALK_SHOTS=$strip KVF_WALK_LOCATION=$location
export KVF_TEST_TIME_LIMIT=${KVF_TEST_TIME_LIMIT:-3600} KVF_TEST_WALL_LIMIT=${KVF_TEST_WALL_LIMIT:-1200}
# Screenshots get their frame whatever the interval: one frame in 600 is drawn.
export KVF_TEST_RENDER_EVERY=${KVF_TEST_RENDER_EVERY:-600}

# The process of the game below a runner's shell: the first descendant
# that runs the executable.
game_pid() {
  local pid=$1 child
  for child in $(pgrep -P "$pid" || true); do
    if [ "$(readlink -f "/proc/$child/exe" 2>/dev/null || true)" = "$(readlink -f "$exe")" ]; then
      echo "$child"
      return 0
    fi
    game_pid "$child" && return 0
  done
  return 1
}

run=1
if [ -n "$killAfter" ]; then
  KVF_TEST_RUN=$run KVF_WALK_KILL_AFTER=$killAfter "$here/run.sh" "$exe" "$driver" "$out/$run" "$workdir" \
    >"$out/runner-$run.txt" 2>&1 &
  runner=$!
  until grep -q '^walk: killable' "$out/$run/output.txt" 2>/dev/null; do
    if ! kill -0 "$runner" 2>/dev/null; then
      cat "$out/runner-$run.txt"
      echo "walk: $location: the process ended before it could be killed"
      exit 1
    fi
    sleep 0.2
  done
  pid=$(game_pid "$runner") || { echo "walk: $location: no game process to kill"; exit 1; }
  kill -KILL "$pid"
  wait "$runner" || true
  if grep -qE 'KVF ?ERROR|stack traceback|e2e FAILED' "$out/$run/output.txt"; then
    cat "$out/$run/output.txt"
    echo "walk: $location: the process reported an error before it was killed"
    exit 1
  fi
  echo "walk: $location: killed the game (pid $pid) after $(grep -c '^walk: scene' "$out/$run/output.txt") scene changes"
  run=2
fi
KVF_TEST_RUN=$run "$here/run.sh" "$exe" "$driver" "$out/$run" "$workdir"

ended=$(date +%s.%N)
total=$(awk -v t="$(cat "$strip/.wall" 2>/dev/null || echo 0)" -v s="$started" -v e="$ended" 'BEGIN { printf "%.1f", t + e - s }')
echo "$total" >"$strip/.wall"
awk -v l="$location" -v s="$started" -v e="$ended" -v t="$total" \
  'BEGIN { printf "walk: %s took %.1f s of wall time; the chain so far %.1f s\n", l, e - s, t }'
