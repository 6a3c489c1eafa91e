#!/usr/bin/env bash
# The sound server killed in a location (sound_lost.lua), with a PulseAudio
# server of this test's own: run.sh plays the driver once with the server up
# to the window's close ("reference"), then once killing it at the same
# moment ("lost"), which compares its close's save with the reference's.
# The lost run says once on standard error that it goes on silent, the
# reference never. Skipped where pulseaudio is not installed.
#   sound_lost.sh <mistvale_test> <sound_lost.lua> <out folder> <folder holding assets/>
set -u
exe=$1 driver=$2 out=$3 workdir=$4
if ! command -v pulseaudio >/dev/null; then
  echo "skipped: pulseaudio is not installed"
  exit 77
fi
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/own_pulse.sh"
work=$(mktemp -d)
trap 'own_pulse_stop; rm -rf "$work"' EXIT
rm -rf "$out"
mkdir -p "$out" "$work/reference" "$work/lost"
if ! own_pulse_start "$work/pulse"; then
  echo "FAIL: the test's own PulseAudio server did not start"
  exit 1
fi

KVF_TEST_HOME=$work/reference KVF_TEST_CASE=reference "$here/run.sh" "$exe" "$driver" "$out/reference" "$workdir" ||
  exit 1
save=$(find "$work/reference" -name save.lua -type f | head -n 1)
if [ -z "$save" ]; then
  echo "FAIL: the reference run left no save"
  exit 1
fi
# The driver kills the server: the group keeps the shell's notice of that quiet.
{ KVF_TEST_HOME=$work/lost KVF_TEST_CASE=lost KVF_TEST_PULSE_PID=$OWN_PULSE_PID KVF_TEST_REFERENCE_SAVE=$save \
  "$here/run.sh" "$exe" "$driver" "$out/lost" "$workdir"; } 2>/dev/null || exit 1

line='^sound output lost: the game goes on silent$'
said=$(grep -c "$line" "$out/lost/output.txt") unsaid=$(grep -c "$line" "$out/reference/output.txt")
if [ "$said" != 1 ] || [ "$unsaid" != 0 ]; then
  echo "FAIL: the line on the lost output came $said times after the loss (not once), $unsaid times without it"
  exit 1
fi
echo "e2e: the sound loss was said once, and the game played on and kept everything"
