#!/usr/bin/env bash
# Fails when a source file includes a header of a higher subsystem. The
# floors, lowest first (folders on one floor may not include each other):
#   platform < util < script < sim < data < gfx < deck < scene
#   < text, particles, physics, audio < host < game
# Where a lower folder needs a higher one, the higher installs a hook at
# start-up. tests, bench, fuzz and tools may include anything.
# Usage: tools/check-layering.sh [source root, default: the repository]
set -euo pipefail
root="${1:-$(dirname "$0")/..}"
cd "$root"

floors="platform=0 util=1 script=2 sim=3 data=4 gfx=5 deck=6 scene=7
        text=8 particles=8 physics=8 audio=8 host=9 game=10"
folders=$(for entry in $floors; do echo "${entry%%=*}"; done)
present=()
for folder in $folders; do [ -d "$folder" ] && present+=("$folder"); done
[ ${#present[@]} -gt 0 ] || { echo "check-layering: no subsystem folders under $PWD" >&2; exit 2; }

violations=$(
  grep -rHn --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.c' --include='*.inl' \
    -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z]+/' "${present[@]}" |
    awk -v floors="$floors" '
      BEGIN { n = split(floors, list, /[ \n]+/); for (i = 1; i <= n; ++i) if (split(list[i], kv, "=") == 2) floor[kv[1]] = kv[2] }
      {
        file = $0; sub(/:.*/, "", file)
        split(file, parts, "/"); from = parts[1]
        match($0, /"[a-z]+\//); to = substr($0, RSTART + 1, RLENGTH - 2)
        if (!(to in floor) || to == from) next
        if (floor[to] >= floor[from]) print
      }')
if [ -n "$violations" ]; then
  echo "check-layering: includes against the layering (a lower floor must not include a higher or sibling one):" >&2
  echo "$violations" >&2
  exit 1
fi
echo "check-layering: ${#present[@]} subsystem folders, no upward include"
