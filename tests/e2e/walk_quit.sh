#!/usr/bin/env bash
# The whole-game walkthrough with a quit at a frame a seed chooses, for one seed:
#   walk_quit.sh <mistvale_test> <walkthrough.lua> <out folder> <folder holding assets/> <plan.lua> <luajit>
# The seed (KVF_WALK_SEED, else a fresh one) chooses a location besides L01
# (one of L02..L07). Each location is played three times, each process
# judged as run.sh judges it, in the walkthrough's order from its beginning
# (a later location on a profile made for it):
# - the reference: played to the location's end without a quit;
# - a first process quits at the frame the seed chooses, by the window's
#   close button or SIGTERM; the frame is of one of these kinds, chosen from
#   the reference's message trace and the walk's record of its own inputs
#   (the two runs are the same frame for frame until then;
#   tests/e2e/walk/moments.lua): any frame of the play (step), within the
#   shrink of an item a piece has accepted (item), from a step's decisive
#   input while its piece's outcome plays (outcome), in a fade or a delayed
#   change (fade), from a card's close to the close of the story book it
#   opens (story), or in L01's opening and tutorial (start);
# - a second process starts the game over the save it left (none after a
#   quit before the game took the first start's name: the name is typed
#   again): each step whose
#   decisive input (the walk's last click, drop or drag of it) the game took
#   before the quit, as the reference took it, must show done and is not
#   played again, save a collector's part or a catcher still landing; it
#   plays on to the location's end.
# Then the location's end state, the last save written after the quit and
# the location's own scenes as the game left them, before the travel map
# (what the player finds there, read off the live scenes:
# tests/e2e/walk/scenes.lua), must equal the reference's field by field
# (tests/e2e/walk/compare.lua): nothing lost, nothing doubled. A quit frame
# at or past the location's end in the reference's record fails before the
# first process plays (tests/e2e/walk/quit_frame.lua), and so does a first
# process that does not quit.
# The game plays into the sound server PULSE_SERVER names (the test command's
# null sink), so the music is turned down and up as for a player; without a
# server the test is skipped (status 77).
# Replay: KVF_WALK_SEED=<seed>; KVF_WALK_QUIT_LOCATION plays that location
# alone, KVF_WALK_QUIT_KIND (step, item, outcome, fade, story, start) forces the kind,
# KVF_WALK_QUIT_FRAME the frame, KVF_WALK_QUIT_BY (window, sigterm) the way.
set -uo pipefail
exe=$1 driver=$2 out=$3 workdir=$4 plan=$(realpath "$5") luajit=$6
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${PULSE_SERVER:-}" ]; then
  echo "skipped: no PulseAudio server (PULSE_SERVER is not set; tools/run-tests.sh starts one)"
  exit 77
fi
seed=${KVF_WALK_SEED:-$(($(date +%s%N) / 1000 % 1000000007))}
locations=${KVF_WALK_QUIT_LOCATION:-L01 L0$((2 + (seed * 2654435761 >> 16) % 6))}
echo "walk-quit: seed $seed: $locations (replay: KVF_WALK_SEED=$seed)"

export KVF_WALK_PLAN=$plan KVF_WALK_SEED=$seed
export KVF_TEST_TIME_LIMIT=${KVF_TEST_TIME_LIMIT:-3600} KVF_TEST_WALL_LIMIT=${KVF_TEST_WALL_LIMIT:-1200}
export KVF_TEST_RENDER_EVERY=${KVF_TEST_RENDER_EVERY:-600}
rm -rf "$out"

# The process in <folder> played with the sound output open.
soundOpen() {
  grep -q '^walk: sound output open' "$1/output.txt" && ! grep -q 'no sound output' "$1/output.txt"
}

for location in $locations; do
  started=$(date +%s)
  dir=$out/$location
  quitLine() { grep -m1 '^walk: quit at frame' "$dir/1/output.txt" 2>/dev/null | sed 's/^walk: //'; }
  moment=""
  failed() {
    local quit
    quit=$(quitLine || true)
    echo "walk-quit: FAILED with seed $seed in $location: $1${moment:+; the quit moment: $moment}${quit:+; $quit}"
    echo "walk-quit: replay with KVF_WALK_SEED=$seed KVF_WALK_QUIT_LOCATION=$location${KVF_WALK_QUIT_KIND:+ KVF_WALK_QUIT_KIND=$KVF_WALK_QUIT_KIND}${KVF_WALK_QUIT_FRAME:+ KVF_WALK_QUIT_FRAME=$KVF_WALK_QUIT_FRAME}; output in $dir"
    exit 1
  }
  export KVF_WALK_LOCATION=$location

  mkdir -p "$dir/reference-home"
  KVF_TEST_HOME=$dir/reference-home KVF_TEST_RUN=1 KVF_WALK_NO_QUIT=1 KVF_WALK_QUIT_FRAME="" \
    "$here/run.sh" "$exe" "$driver" "$dir/reference" "$workdir" >"$dir/reference.txt" 2>&1 ||
    { cat "$dir/reference.txt"; failed "the run without a quit"; }
  soundOpen "$dir/reference" || failed "the game played without its sound output (is the null sink at $PULSE_SERVER up?)"
  [ -f "$dir/reference/end-state.lua" ] || failed "the run without a quit took no end state"
  [ -f "$dir/reference/steps.lua" ] || failed "the run without a quit kept no record of its steps"

  if [ -n "${KVF_WALK_QUIT_FRAME:-}" ]; then
    frame=$KVF_WALK_QUIT_FRAME
    moment="at frame $frame (KVF_WALK_QUIT_FRAME)"
  else
    chosen=$("$luajit" "$here/walk/moments.lua" "$dir/reference/trace.txt" "$dir/reference/steps.lua" "$seed" \
      "$location" "${KVF_WALK_QUIT_KIND:-}" 2>&1) || failed "no quit moment: $chosen"
    read -r kind frame what <<<"$chosen"
    moment="$kind at frame $frame: $what"
  fi
  echo "walk-quit: seed $seed: $location: the quit's moment: $moment"
  inside=$("$luajit" "$here/walk/quit_frame.lua" "$dir/reference/steps.lua" "$frame" 2>&1) || failed "$inside"

  mkdir -p "$dir/home"
  KVF_TEST_HOME=$dir/home KVF_TEST_RUN=1 KVF_WALK_QUIT_FRAME=$frame KVF_WALK_REFERENCE=$dir/reference/steps.lua \
    "$here/run.sh" "$exe" "$driver" "$dir/1" "$workdir" || failed "the first process"
  soundOpen "$dir/1" || failed "the first process played without its sound output"
  # Until the quit the first process is the reference's run frame for frame.
  quitFrame=$(quitLine | sed -n 's/^quit at frame \([0-9]*\).*/\1/p')
  if [ -n "$quitFrame" ] && ! cmp -s <(awk -F'\t' -v f="$quitFrame" '$1 < f' "$dir/reference/trace.txt") \
    <(awk -F'\t' -v f="$quitFrame" '$1 < f' "$dir/1/trace.txt"); then
    failed "before its quit the first process sent other messages than the run without a quit"
  fi
  last=$dir/1
  if [ -z "$(quitLine)" ]; then
    failed "the first process did not quit: frame $frame lies past the end of $location"
  else
    KVF_TEST_HOME=$dir/home KVF_TEST_RUN=2 "$here/run.sh" "$exe" "$driver" "$dir/2" "$workdir" ||
      failed "the process after the restart"
    soundOpen "$dir/2" || failed "the process after the restart played without its sound output"
    echo "walk-quit: seed $seed: $location played on to its end after the $(quitLine)"
    last=$dir/2
  fi
  # The location may have ended before the quit (in the travel map's fade).
  ended=$last/end-state.lua
  [ -f "$ended" ] || ended=$dir/1/end-state.lua
  [ -f "$ended" ] || failed "no process took the location's end state"
  # Its own scenes as the game left them: taken before the travel map, so
  # by the first process when the quit came in the travel map's fade.
  scenes=$last/location-scenes.lua
  [ -f "$scenes" ] || scenes=$dir/1/location-scenes.lua
  [ -f "$scenes" ] || failed "no process took the location's scenes as the game left them"
  [ -f "$dir/reference/location-scenes.lua" ] || failed "the run without a quit took no scenes as the game left them"
  if ! "$luajit" "$here/walk/compare.lua" "$ended" "$dir/reference/end-state.lua" "$last/last-save.lua" \
    "$dir/reference/last-save.lua" "$scenes" "$dir/reference/location-scenes.lua" >"$dir/differences.txt" 2>&1; then
    cat "$dir/differences.txt"
    failed "the game after the quit is not the one without a quit (differences above: after the quit vs without)"
  fi
  echo "walk-quit: seed $seed: $location ends as without the quit"
  echo "walk-quit: $location took $(($(date +%s) - started)) s"
done
