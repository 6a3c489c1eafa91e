#!/usr/bin/env bash
# The layering check itself: it passes on includes down the floors and fails,
# naming the file, on an include up or sideways.
set -uo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/tools/check-layering.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# case name, expected status, then "file:included header" pairs
run_case() {
  local name=$1 expected=$2
  shift 2
  local tree="$work/$name"
  mkdir -p "$tree"
  for pair in "$@"; do
    local file=${pair%%:*} header=${pair#*:}
    mkdir -p "$tree/$(dirname "$file")"
    printf '#pragma once\n#include <vector>\n#include "%s"\n' "$header" >>"$tree/$file"
  done
  local output status
  output=$("$check" "$tree" 2>&1)
  status=$?
  if [ "$status" != "$expected" ]; then
    echo "FAIL $name: status $status, expected $expected"; echo "$output"; failures=$((failures + 1))
  elif [ "$expected" = 1 ] && ! grep -q "${1%%:*}" <<<"$output"; then
    echo "FAIL $name: the offending file is not named"; echo "$output"; failures=$((failures + 1))
  fi
}

run_case downward 0 "host/H.cpp:sim/KAMOSim.h" "sim/S.h:script/KAMOLuaState.h" "sim/T.h:sim/S.h" \
  "util/U.h:platform/P.h" "game/G.cpp:host/Baso.h" "tests/T.cpp:game/G.h" "bench/B.cpp:host/H.h"
run_case upward 1 "sim/KAMOSim.h:host/Baso.h"
run_case upward_two_floors 1 "script/KAMOLuaState.h:gfx/KAMOTexture.h"
run_case sideways 1 "text/KAMOFont.cpp:audio/KAMOThrumSound.h"
run_case lowest_floor 1 "platform/P.cpp:util/RKVfs.h"

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "layering check: all cases passed"
