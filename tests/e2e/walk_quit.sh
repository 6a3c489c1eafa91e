#!/usr/bin/env bash
# The whole-game walkthrough with a quit at a random frame, for one seed:
#   walk_quit.sh <mistvale_test> <walkthrough.lua> <out folder> <folder holding assets/> <plan.lua>
# The seed (KVF_WALK_SEED, else a fresh one) chooses a location besides L01
# (one of L02..L07) and, in each, the frame and the way the game is left
# (the window's close button or SIGTERM). For each location a first process
# plays it in the walkthrough's order from its beginning and quits there; a
# second one starts the game over the save it left and plays on to the
# location's end. Each process is judged as run.sh judges it.
# KVF_WALK_QUIT_LOCATION plays that location alone, KVF_WALK_QUIT_FRAME
# quits at that frame in place of the seed's.
set -uo pipefail
exe=$1 driver=$2 out=$3 workdir=$4 plan=$(realpath "$5")
here=$(cd "$(dirname "$0")" && pwd)
seed=${KVF_WALK_SEED:-$(($(date +%s%N) / 1000 % 1000000007))}
locations=${KVF_WALK_QUIT_LOCATION:-L01 L0$((2 + (seed * 2654435761 >> 16) % 6))}
echo "walk-quit: seed $seed: $locations (replay: KVF_WALK_SEED=$seed)"

export KVF_WALK_PLAN=$plan KVF_WALK_SEED=$seed
export KVF_TEST_TIME_LIMIT=${KVF_TEST_TIME_LIMIT:-3600} KVF_TEST_WALL_LIMIT=${KVF_TEST_WALL_LIMIT:-1200}
export KVF_TEST_RENDER_EVERY=${KVF_TEST_RENDER_EVERY:-600}
rm -rf "$out"

for location in $locations; do
  started=$(date +%s)
  dir=$out/$location
  mkdir -p "$dir/home"
  quitLine() { grep -m1 '^walk: quit at frame' "$dir/1/output.txt" 2>/dev/null | sed 's/^walk: //'; }
  failed() {
    echo "walk-quit: FAILED with seed $seed in $location: $1; $(quitLine || true)"
    echo "walk-quit: replay with KVF_WALK_SEED=$seed KVF_WALK_QUIT_LOCATION=$location${KVF_WALK_QUIT_FRAME:+ KVF_WALK_QUIT_FRAME=$KVF_WALK_QUIT_FRAME}; output in $dir"
    exit 1
  }
  export KVF_TEST_HOME=$dir/home KVF_WALK_LOCATION=$location
  KVF_TEST_RUN=1 "$here/run.sh" "$exe" "$driver" "$dir/1" "$workdir" || failed "the first process"
  if [ -z "$(quitLine)" ]; then
    grep -q '^walk: the quit frame lay past' "$dir/1/output.txt" || failed "the first process did not quit"
    echo "walk-quit: seed $seed: the quit frame lay past the end of $location"
  else
    KVF_TEST_RUN=2 "$here/run.sh" "$exe" "$driver" "$dir/2" "$workdir" || failed "the process after the restart"
    echo "walk-quit: seed $seed: $location played on to its end after the $(quitLine)"
  fi
  echo "walk-quit: $location took $(($(date +%s) - started)) s"
done
