#!/usr/bin/env bash
# The game ended from outside (tests/e2e/ends_from_outside.lua) at the moment
# of the case KVF_TEST_CASE names, the way KVF_TEST_END names:
#   ends_from_outside.sh <mistvale_test> <driver.lua> <out folder> <folder holding assets/>
#                        <x_window_tool> <pty_shell>
# Three processes, each on a display server of its own (Xvfb, started and
# ended here; nothing else on the machine is touched):
# - the reference, in a fresh home: the moment, then the window closed;
# - the end, in another fresh home: the same moment, then ended from outside:
#   - its display: the server killed, or closing the game's connection, at
#     the moment, inside the quit's save, at a step of the game's end after
#     a window close (the window's teardown, the video's end), or 0 to 300 ms
#     after a window close; or another client destroying the window;
#   - SIGHUP, to a game that hears it, and to one started with it ignored
#     (that plays on, then its window closes); the terminal it was started
#     from closed (the game the child of a shell on a pseudo-terminal whose
#     master side closes);
#   - its sound server (one of this test's own) stopped, or its sink
#     suspended, then the window closed; or the game started while that
#     server is stopped: it reaches the moment silent, then its window
#     closes.
#   It must end within 10 s of that: where the display went with status 1
#   and one line on standard error saying so (a display gone after the game
#   ended leaves status 0 and no line), else with status 0, as the window
#   close does; a sound server that did not answer is said once;
# - after, over the end's save (the sound server running again): a new start
#   (refused were a lock still held) whose save equals the reference's field
#   by field, playing on from it.
# Each process is judged as run.sh judges one, but for the end's status.
set -uo pipefail
exe=$(realpath "$1") driver=$(realpath "$2") out=$3 workdir=$4 tool=$(realpath "$5") ptyShell=$(realpath "$6")
case=${KVF_TEST_CASE:?names the moment} way=${KVF_TEST_END:?names the way the game is ended}
limit=${KVF_TEST_WALL_LIMIT:-240}
END_WITHIN=10
rm -rf "$out" && mkdir -p "$out" && out=$(cd "$out" && pwd)
work=$(mktemp -d)
server=""
game=""
# Ends the game however it hangs: pty_shell kills its shell's whole session
# on SIGTERM; the time limit's child is killed here.
killGame() {
  kill -TERM "$game" 2>/dev/null
  pkill -KILL -P "$game" 2>/dev/null
  sleep 0.2
  kill -KILL "$game" 2>/dev/null
}
cleanup() {
  [ -n "$game" ] && killGame
  [ -n "$server" ] && kill "$server" 2>/dev/null
  resumeSound
  own_pulse_stop
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "ends-from-outside: $case, ended by $way: FAILED: $*"
  echo "ends-from-outside: output and screenshots in $out"
  exit 1
}

# The sound ways play into a sound server of this test's own.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/own_pulse.sh"
soundWay=""
case $way in sound_* | sink_*) soundWay=yes ;; esac
resumeSound() {
  [ -n "${OWN_PULSE_PID:-}" ] || return 0
  kill -CONT "$OWN_PULSE_PID" 2>/dev/null
  pactl suspend-sink nullsink 0 >/dev/null 2>&1
}
if [ -n "$soundWay" ]; then
  if ! command -v pulseaudio >/dev/null; then
    echo "skipped: pulseaudio is not installed"
    exit 77
  fi
  own_pulse_start "$work/pulse" || fail "the test's own sound server did not start"
fi

# A display server of this test's own: its name in $display, its pid in $server.
startDisplay() {
  local numberFile=$work/display-$1
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$numberFile" 2>"$out/$1-display.txt" &
  server=$!
  for _ in $(seq 200); do
    [ -s "$numberFile" ] && break
    sleep 0.05
  done
  [ -s "$numberFile" ] || fail "the display server for $1 did not start"
  display=:$(head -n1 "$numberFile")
}
stopDisplay() {
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  server=""
}

# startGame <name> <home> <stage> <way> [command...]: the game in the
# background, run by the command given (a time limit, or pty_shell), its pid in
# $game, its output in $out/<name>/output.txt.
startGame() {
  local name=$1 home=$2 stage=$3 end=$4
  shift 4
  mkdir -p "$out/$name" "$home/data" "$home/appdata" "$home/runtime"
  chmod 700 "$home/runtime"
  startDisplay "$name"
  (
    cd "$workdir" &&
      exec env HOME="$home" XDG_DATA_HOME="$home/data" APPDATA="$home/appdata" XDG_RUNTIME_DIR="$home/runtime" \
        DISPLAY="$display" KVF_TEST_DRIVER="$driver" KVF_TEST_OUT="$out/$name" KVF_TEST_STAGE="$stage" \
        KVF_TEST_END="$end" KVF_TEST_REFERENCE_SAVE="$referenceSave" KVF_TEST_DISPLAY_PID="$server" KVF_TEST_WINDOW_TOOL="$tool" \
        KVF_TEST_REFERENCE_FOR="$way" KVF_TEST_PULSE_PID="${OWN_PULSE_PID:-}" LIBGL_ALWAYS_SOFTWARE=1 KAMO_HEADLESS=1 \
        "$@" "$exe"
  ) >"$out/$name/output.txt" 2>&1 &
  game=$!
}

# The game's status once it has ended: $status.
waitGame() {
  wait "$game"
  status=$?
  game=""
}

# What run.sh fails a process for, but its status.
judgeOutput() {
  local log=$out/$1/output.txt
  cat "$log"
  local reported
  reported=$(grep -m1 -E 'KVF ?ERROR|stack traceback|^-{64}$|PANIC|runtime error|Sanitizer|e2e FAILED' "$log") &&
    fail "$1: an error was reported: $reported"
  grep -q '^e2e: driver finished' "$log" || fail "$1: the driver never finished (did the game open its window?)"
}

timeLimited=(timeout --foreground -s KILL "$limit")
runToEnd() {
  local name=$1
  startGame "$@" "${timeLimited[@]}"
  waitGame
  stopDisplay
  if grep -qE 'the game is already running|is in use by another copy' "$out/$name/output.txt"; then
    fail "$name: refused, a lock of the game before it still held: $(grep -m1 -E 'already running|in use' "$out/$name/output.txt")"
  fi
  judgeOutput "$name"
  [ "$status" = 0 ] || fail "$name: exit status $status"
}

# The reference: the window closed at the moment.
referenceSave=$work/reference/appdata/Mistvale/save.lua
referenceFrom=$(date +%s)
runToEnd reference "$work/reference" moment window
referenceTook=$(($(date +%s) - referenceFrom))
[ -f "$referenceSave" ] || fail "the window's close wrote no save"
cp "$referenceSave" "$out/reference/save.lua"

# The end: the same moment, ended from outside.
# From a terminal the game is the shell's own child: a time limit between
# them would keep the hangup from it; the waits below bound it instead.
momentWithin=$limit
case $way in
  terminal)
    startGame end "$work/end" moment "$way" "$ptyShell" "$work/terminal-status"
    ;;
  hangup_ignored)
    startGame end "$work/end" moment "$way" "${timeLimited[@]}" bash -c 'trap "" HUP; exec "$@"' hangup-ignored
    ;;
  sound_stopped_at_start)
    # Waiting on the stopped server would hold up the start: the moment must
    # come about as soon as the reference's.
    kill -STOP "$OWN_PULSE_PID"
    momentWithin=$((referenceTook + 10))
    startGame end "$work/end" moment "$way" "${timeLimited[@]}"
    ;;
  *)
    startGame end "$work/end" moment "$way" "${timeLimited[@]}"
    ;;
esac
log=$out/end/output.txt
for _ in $(seq $((momentWithin * 10))); do
  grep -q '^e2e: the game is ended by' "$log" 2>/dev/null && break
  kill -0 "$game" 2>/dev/null || break
  sleep 0.1
done
if ! grep -q '^e2e: the game is ended by' "$log"; then
  cat "$log"
  fail "the game never reached the moment (within $momentWithin s)"
fi
endedFrom=$(date +%s%N)
ended=""
for _ in $(seq $((END_WITHIN * 10))); do
  if ! kill -0 "$game" 2>/dev/null; then
    ended=yes
    break
  fi
  sleep 0.1
done
if [ -z "$ended" ]; then
  cat "$log"
  killGame
  fail "the game still runs $END_WITHIN s after it was ended by $way"
fi
waitGame
echo "ends-from-outside: the game ended $((($(date +%s%N) - endedFrom) / 1000000)) ms after it was ended by $way"
if [ "$way" = terminal ]; then
  status=$(cat "$work/terminal-status" 2>/dev/null)
  [ -n "$status" ] || status="unknown (pty_shell saw no command end)"
fi
stopDisplay
resumeSound
judgeOutput end
# The lines that say how the display went, and how the sound server did not
# answer: each said once at most.
said() { grep -c "$1" "$log"; }
lostLines=$(said '^The display was lost (its connection broke)')
refusedLines=$(said '^The display refused a request (X error .* in request .*)')
unclosedLines=$(said '^sound output did not stop')
silentLines=$(said '^no sound output: the game runs silent')
[ "$lostLines" -le 1 ] && [ "$refusedLines" -le 1 ] ||
  fail "$lostLines lines say that the display was lost and $refusedLines that it refused a request: one at most each"
displayLines=$((lostLines + refusedLines))
case $way in
  display* | connection*)
    # A display server that dies may refuse a request before the connection
    # breaks; one gone after the game ended is not seen.
    if [ "$way" != "${way%ms_after_close}" ] && [ "$status" = 0 ] && [ "$displayLines" = 0 ]; then
      echo "ends-from-outside: the game had ended before its display went"
    else
      [ "$status" = 1 ] || fail "the game ended with status $status, not 1, when its display went"
      [ "$displayLines" -ge 1 ] || fail "no line says that the display went"
    fi
    ;;
  window_destroyed)
    [ "$status" = 1 ] || fail "the game ended with status $status, not 1, when its window was destroyed"
    [ "$refusedLines" = 1 ] || fail "no line names the request the display refused"
    ;;
  *)
    [ "$status" = 0 ] || fail "the game ended with status $status, not 0, on $way"
    [ "$displayLines" = 0 ] || fail "a line says that the display went"
    ;;
esac
# Without a server of the test's own the game may run silent from its start.
case $way in
  sound_stopped | sink_suspended) expectUnclosed=1 expectSilent=0 ;;
  sound_stopped_at_start) expectUnclosed=0 expectSilent=1 ;;
  *) expectUnclosed=0 expectSilent=$silentLines ;;
esac
[ "$unclosedLines" = "$expectUnclosed" ] ||
  fail "$unclosedLines lines say that the sound output did not stop, not $expectUnclosed"
[ "$silentLines" = "$expectSilent" ] || fail "$silentLines lines say that the game runs silent, not $expectSilent"
if [ "$way" = hangup_ignored ]; then
  grep -q '^e2e: the game plays on 5 s after the hangup' "$log" || fail "the game did not play on after the hangup"
fi
[ -f "$work/end/appdata/Mistvale/save.lua" ] || fail "the end by $way wrote no save"
cp "$work/end/appdata/Mistvale/save.lua" "$out/end/save.lua"

# After: a new start over that save plays on.
runToEnd after "$work/end" after none
echo "ends-from-outside: $case, ended by $way, saved as a window close does and played on; output in $out"
