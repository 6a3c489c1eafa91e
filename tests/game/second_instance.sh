#!/usr/bin/env bash
# Holds the game's single-instance lock, then starts the game: it must exit at
# once with status 255 (the -1 of the process entry).
set -u
game="$1"
# A folder of its own, so the lock does not meet other tests starting the game.
export XDG_RUNTIME_DIR=$(mktemp -d)
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
lock="${XDG_RUNTIME_DIR:-/tmp}/\$GAME_ID\$.lock"
flock -n "$lock" "$game"
status=$?
if [ "$status" -ne 255 ]; then
  echo "expected exit status 255 from a second instance, got $status"
  exit 1
fi
echo "second instance refused with 255"
