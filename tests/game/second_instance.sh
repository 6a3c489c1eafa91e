#!/usr/bin/env bash
# Holds the game's single-instance lock, then starts the game: it must say on
# standard error that the game is already running and exit at once with
# status 255 (the -1 of the process entry). The lock lives in
# $XDG_RUNTIME_DIR, or without one in a folder of the user's own in the
# temporary folder.
set -u
game="$1"
# Folders of its own, so the lock does not meet other tests starting the game.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime" "$work/tmp" "$work/tmp/kamo-$(id -u)"
failed=0
# second_start NAME LOCK-FILE [env arguments...]
second_start() {
  local name=$1 lock=$2
  shift 2
  flock -n "$lock" env "$@" "$game" 2>"$work/stderr"
  local status=$?
  local said
  said=$(cat "$work/stderr")
  if [ "$status" -ne 255 ] || [ "$said" != "mistvale: the game is already running" ]; then
    echo "FAIL $name: exit status $status (expected 255), standard error: \"$said\""
    failed=1
  fi
}
second_start "in the runtime folder" "$work/runtime/\$GAME_ID\$.lock" XDG_RUNTIME_DIR="$work/runtime"
second_start "without a runtime folder" "$work/tmp/kamo-$(id -u)/\$GAME_ID\$.lock" -u XDG_RUNTIME_DIR TMPDIR="$work/tmp"
[ "$failed" = 0 ] && echo "second instances refused with 255"
exit $failed
