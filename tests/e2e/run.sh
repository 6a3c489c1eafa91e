#!/usr/bin/env bash
# Runs one playthrough of the game's test build and judges it:
#   run.sh <mistvale_test> <driver.lua> <out folder> <folder holding assets/>
# The game runs in its own virtual display, with HOME, XDG_DATA_HOME, APPDATA
# and XDG_RUNTIME_DIR in a fresh temporary folder (no save, its own instance
# lock), Mesa's software renderer and the sound server PULSE_SERVER names.
# Screenshots, the message trace and the whole output go to the out folder.
# Fails on a non-zero status, a "KVF ERROR" line, a traceback, an engine
# error report, a driver that never finished, or a wall-clock timeout
# (KVF_TEST_WALL_LIMIT seconds, default 240); then prints the trace's tail.
# With KVF_TEST_HOME the game runs in that home folder instead, which is
# kept: a later run finds the save of an earlier one (restart.sh). With
# KVF_TEST_NEEDS_SOUND set the driver plays into the sound server
# PULSE_SERVER names: without one the test is skipped (status 77).
set -uo pipefail
exe=$1 driver=$2 out=$3 workdir=$4
limit=${KVF_TEST_WALL_LIMIT:-240}
if [ -n "${KVF_TEST_NEEDS_SOUND:-}" ] && [ -z "${PULSE_SERVER:-}" ]; then
  echo "skipped: no PulseAudio server (PULSE_SERVER is not set; tools/run-tests.sh starts one)"
  exit 77
fi

rm -rf "$out" && mkdir -p "$out"
out=$(cd "$out" && pwd)
driver=$(realpath "$driver")
exe=$(realpath "$exe")
if [ -n "${KVF_TEST_HOME:-}" ]; then
  home=$KVF_TEST_HOME
else
  home=$(mktemp -d)
  trap 'rm -rf "$home"' EXIT
fi
mkdir -p "$home/data" "$home/appdata" "$home/runtime"
chmod 700 "$home/runtime"

log=$out/output.txt
(
  cd "$workdir" &&
    HOME=$home XDG_DATA_HOME=$home/data APPDATA=$home/appdata XDG_RUNTIME_DIR=$home/runtime \
      KVF_TEST_DRIVER=$driver KVF_TEST_OUT=$out LIBGL_ALWAYS_SOFTWARE=1 KAMO_HEADLESS=1 \
      xvfb-run -a -s "-screen 0 1024x768x24" timeout -k 5 "$limit" "$exe"
) >"$log" 2>&1
status=$?
cat "$log"

why=""
if [ "$status" = 124 ] || [ "$status" = 137 ]; then
  why="timed out after $limit s of wall time"
elif [ "$status" != 0 ]; then
  why="exit status $status"
elif grep -qE 'KVF ?ERROR|stack traceback|^-{64}$|PANIC|runtime error|Sanitizer' "$log"; then
  why="an error was reported: $(grep -m1 -E 'KVF ?ERROR|stack traceback|^-{64}$|PANIC|runtime error|Sanitizer' "$log")"
elif ! grep -q '^e2e: driver finished' "$log"; then
  why="the driver never finished (did the game open its window?)"
fi
if [ -n "$why" ]; then
  echo "e2e: $(basename "$driver") FAILED: $why"
  if [ -s "$out/trace.txt" ] && ! grep -q '^e2e: last' "$log"; then
    echo "e2e: last messages (step, type, sender, delivery, payload):"
    tail -n 20 "$out/trace.txt" | sed 's/^/  /'
  fi
  echo "e2e: output, trace and screenshots in $out"
  exit 1
fi
echo "e2e: $(basename "$driver") passed; screenshots in $out"
