#!/usr/bin/env bash
# A machine with no sound card and no sound server, as CI is: the output
# cannot open, the runner says so once on standard error ("no sound output:
# the game runs silent") however often the script asks, and the sound
# library's own probing prints nothing.
#   no_sound_device.sh <kamo_test> <check.lua> <no_server.lua> <done.lua>
set -u
runner=$1 check=$2 script=$3 done=$4
# A machine with a sound card has an output: nothing to check there.
if [ -e /proc/asound/cards ] && ! grep -q 'no soundcards' /proc/asound/cards; then
  echo "a sound card is present; skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
# No server named, and none at the default place either.
env -u PULSE_SERVER XDG_RUNTIME_DIR="$work/runtime" HOME="$work" \
  "$runner" "$check" "$script" "$done" >"$work/stdout" 2>"$work/stderr"
status=$?
said=$(grep -c '^no sound output: the game runs silent$' "$work/stderr")
alsa=$(grep -c 'ALSA lib' "$work/stderr")
if [ "$status" != 0 ] || [ "$said" != 1 ] || [ "$alsa" != 0 ]; then
  echo "FAIL: status $status, the no-output line $said times (not once), $alsa ALSA lines"
  echo "--- standard output:"; cat "$work/stdout"
  echo "--- standard error:"; cat "$work/stderr"
  exit 1
fi
cat "$work/stdout"
