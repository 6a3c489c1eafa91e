#!/usr/bin/env bash
# Two copies of the game on one save folder, each with a runtime folder of
# its own, so the single-instance lock lets both start: while the first
# runs, the second says on standard error which save folder is in use and
# exits at once with status 255, and the save folder stays as it was. The
# rows put either copy, or both, in a pid namespace of its own (unshare
# --pid, where the machine allows it; both then run as pid 1). Each row's
# first copy is killed (SIGKILL) at its end: the next row's first copy
# starts on the same folder.
# Arguments: the game, the test runner, the script tests' folder.
# KAMO_GAME_DIR holds assets/.
set -u
# A display of its own for the copies that run.
if [ -z "${KAMO_COPIES_OWN_DISPLAY:-}" ]; then
  KAMO_COPIES_OWN_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
game=$(realpath "$1") runner=$(realpath "$2") lua_dir=$3
here=$(cd "$(dirname "$0")" && pwd)
game_dir="${KAMO_GAME_DIR:?KAMO_GAME_DIR names the folder holding assets/}"
work=$(mktemp -d)
first=""
cleanup() {
  [ -n "$first" ] && kill -KILL "$first" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export APPDATA="$work/appdata"
saves="$APPDATA/Mistvale"
lock="$saves/save.lock"
mkdir -m 700 "$work/runtime-1" "$work/runtime-2"
failed=0

fail() {
  echo "FAIL $*"
  failed=1
}

# Whether a process holds the lock of the save folder: read from the
# kernel's table of locks, as taking it to see would get in the way.
lock_held() {
  [ -e "$lock" ] || return 1
  grep -qE "FLOCK +ADVISORY +WRITE +[0-9]+ +[0-9a-f]+:[0-9a-f]+:$(stat -c %i "$lock") " /proc/locks
}

# A save with a profile, as a player's first game leaves it.
(cd "$lua_dir" && "$runner" support/check.lua "$here/make_save.lua" support/done.lua) >"$work/make_save.log" 2>&1 || {
  cat "$work/make_save.log"
  echo "FAIL: could not write the profile"
  exit 1
}
cp -a "$saves" "$work/saves-before"

own_namespace=(unshare --pid --fork --kill-child)
namespaces=1
if ! "${own_namespace[@]}" true 2>"$work/unshare.txt"; then
  echo "no pid namespace here ($(cat "$work/unshare.txt")): the rows with one are left out"
  namespaces=0
fi

# row NAME FIRST-IN-OWN-NAMESPACE SECOND-IN-OWN-NAMESPACE
row() {
  local name=$1 first_prefix=() second_prefix=()
  [ "$2" = 1 ] && first_prefix=("${own_namespace[@]}")
  [ "$3" = 1 ] && second_prefix=("${own_namespace[@]}")
  (cd "$game_dir" && XDG_RUNTIME_DIR="$work/runtime-1" exec "${first_prefix[@]}" "$game") >"$work/first.log" 2>&1 &
  first=$!
  local waited=0
  until lock_held; do
    if ! kill -0 "$first" 2>/dev/null || [ "$waited" -ge 600 ]; then
      fail "$name: the first copy never held the save folder's lock; its output:"
      sed 's/^/  | /' "$work/first.log"
      return
    fi
    sleep 0.1
    waited=$((waited + 1))
  done

  (cd "$game_dir" && XDG_RUNTIME_DIR="$work/runtime-2" exec timeout -k 5 20 "${second_prefix[@]}" "$game") \
    >"$work/second.out" 2>"$work/second.err"
  local status=$? said
  said=$(cat "$work/second.err")
  if [ "$status" -ne 255 ] || [ "$said" != "mistvale: the save folder $saves is in use by another copy of the game" ]; then
    fail "$name: the second copy's exit status $status (expected 255), standard error: \"$said\""
  fi
  kill -0 "$first" 2>/dev/null || fail "$name: the first copy ended meanwhile"
  diff -r -x save.lock "$work/saves-before" "$saves" >"$work/diff.txt" || {
    fail "$name: the save folder changed:"
    sed 's/^/  | /' "$work/diff.txt"
  }
  kill -KILL "$first"
  wait "$first" 2>/dev/null
  first=""
  # The killed copy's lock ends with it (in a namespace of its own, it dies
  # just after unshare): the lock file left behind keeps nobody out.
  waited=0
  while lock_held; do
    [ "$waited" -ge 600 ] && { fail "$name: the killed copy's lock outlived it"; return; }
    sleep 0.1
    waited=$((waited + 1))
  done
  echo "$name: the second copy was refused"
}

row "side by side" 0 0
if [ "$namespaces" = 1 ]; then
  row "the first copy in a pid namespace of its own" 1 0
  row "the second copy in a pid namespace of its own" 0 1
  row "each copy in a pid namespace of its own" 1 1
fi
exit $failed
