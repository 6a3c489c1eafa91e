#!/usr/bin/env bash
# The game as a player starts and leaves it, under the virtual display: it
# opens its window, shows the splash screen (a frame of it is grabbed and must
# not be blank), loads the interface group and ends with status 0, once on
# SIGTERM (first start, no profile: nothing saved) and once when its window is
# closed (with a profile: the save is written again, the old one kept).
# Arguments: the game, the window tool, the test runner, the script tests'
# folder, the folder for the grabbed frame. KAMO_GAME_DIR holds assets/.
set -u
# A display of its own: the window tool looks through every window on its
# display, and windows of tests running beside this one come and go there.
if [ -z "${KAMO_BOOT_OWN_DISPLAY:-}" ]; then
  KAMO_BOOT_OWN_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
game="$1" tool="$2" runner="$3" lua_dir="$4" out_dir="$5"
game_dir="${KAMO_GAME_DIR:?KAMO_GAME_DIR names the folder holding assets/}"
title="Mistvale. The Nightbloom"
work=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export APPDATA="$work/appdata" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$APPDATA" "$XDG_RUNTIME_DIR" "$out_dir"
log=""

fail() {
  echo "FAIL: $*"
  [ -n "$log" ] && sed 's/^/  | /' "$log"
  exit 1
}

start() {
  log="$work/$1.log"
  (cd "$game_dir" && exec "$game") >"$log" 2>&1 &
  pid=$!
  "$tool" wait "$title" 60 || fail "$1: no window"
}

wait_until_loaded() {
  for _ in $(seq 1800); do
    grep -q "The interface group is loaded." "$log" && return 0
    kill -0 "$pid" 2>/dev/null || fail "$1: the game ended before the interface group was loaded"
    sleep 0.1
  done
  fail "$1: the interface group was not loaded within three minutes"
}

finish() {
  wait "$pid"
  local status=$?
  pid=""
  cat "$log"
  [ "$status" -eq 0 ] || fail "$1: exit status $status"
  if grep -q -e "KVF ERROR" -e "traceback" "$log"; then fail "$1: errors in the output"; fi
}

# First start, left by SIGTERM.
start sigterm
# The first frames may still be black on a loaded machine: look again for a while.
grabbed=0
for _ in $(seq 30); do
  sleep 1
  "$tool" grab "$title" "$out_dir/splash.png" >/dev/null 2>&1 && { grabbed=1; break; }
done
[ "$grabbed" = 1 ] || fail "the splash frame is blank or could not be grabbed"
wait_until_loaded sigterm
kill -TERM "$pid"
finish sigterm
[ -e "$APPDATA/Mistvale" ] || fail "the save folder was not made"
[ -e "$APPDATA/Mistvale/save.lua" ] && fail "a first start without a profile saved"

# With a profile, left by closing the window.
(cd "$lua_dir" && "$runner" support/check.lua "$(dirname "$0")/make_save.lua" support/done.lua) ||
  fail "could not write the profile"
start close
wait_until_loaded close
"$tool" close "$title" || fail "could not close the window"
finish close
[ -e "$APPDATA/Mistvale/save.lua.bak" ] || fail "closing the window did not save"
echo "the game booted, showed its splash and ended in order both ways"
