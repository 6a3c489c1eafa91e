#!/usr/bin/env bash
# The sound server ends mid-run (output_lost.lua): a PulseAudio server of
# this test's own, which the script kills; the runner goes on silent, says
# so once on standard error ("sound output lost: the game goes on silent")
# and ends with status 0. Skipped where pulseaudio is not installed.
#   output_lost.sh <kamo_test> <check.lua> <output_lost.lua> <done.lua>
set -u
runner=$1 check=$2 script=$3 done=$4
if ! command -v pulseaudio >/dev/null; then
  echo "skipped: pulseaudio is not installed"
  exit 77
fi
. "$(dirname "$0")/../../support/own_pulse.sh"
work=$(mktemp -d)
trap 'own_pulse_stop; rm -rf "$work"' EXIT
if ! own_pulse_start "$work/pulse"; then
  echo "FAIL: the test's own PulseAudio server did not start"
  exit 1
fi
# The runner kills the server: the group keeps the shell's notice of that quiet.
{ KAMO_TEST_PULSE_PID=$OWN_PULSE_PID "$runner" "$check" "$script" "$done" >"$work/stdout" 2>"$work/stderr"; } 2>/dev/null
status=$?
said=$(grep -c '^sound output lost: the game goes on silent$' "$work/stderr")
if [ "$status" != 0 ] || [ "$said" != 1 ]; then
  echo "FAIL: status $status, the line on the lost output $said times (not once)"
  echo "--- standard output:"; cat "$work/stdout"
  echo "--- standard error:"; cat "$work/stderr"
  exit 1
fi
cat "$work/stdout"
