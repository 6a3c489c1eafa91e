#!/usr/bin/env bash
# The layer benchmark (bench/layer_bench.lua) and, when Debian's "love"
# package (LOVE 11) is installed, the same workloads as a LOVE game
# (bench/love): our ms per frame as a ratio to LOVE's for each workload.
#   bench/layer_vs_love.sh [path/to/kamo_test]
# KAMO_BENCH_SPRITES="1000 10000 50000" picks the sprite counts.
set -euo pipefail
cd "$(dirname "$0")/.."
kamo_test=${1:-build/bin/kamo_test}
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} KAMO_HEADLESS=1
xvfb=(xvfb-run -a -s "-screen 0 1024x768x24")

ours=$(mktemp)
peer=$(mktemp)
trap 'rm -f "$ours" "$peer"' EXIT
"${xvfb[@]}" "$kamo_test" bench/layer_bench.lua 2>/dev/null | grep -v '^TEXTURE\|^OpenGL' | tee "$ours"

if ! command -v love >/dev/null; then
  echo "love is not installed (apt-get install love): no side-by-side figures"
  exit 0
fi
"${xvfb[@]}" love bench/love 2>/dev/null | grep -E '^(scene|bunnies_[0-9]+) ' >"$peer" || true
echo
echo "side by side with LOVE (ms per frame: update and render; LOVE: update, draw and present, where the software renderer draws; ratio below 1.0: we are faster)"
awk 'NR == FNR { love[$1] = $2; calls[$1] = $3; next }
     $1 == "scene" || $1 == "bunnies" {
       name = ($1 == "scene") ? "scene" : "bunnies_" $2
       ms = ($1 == "scene") ? $2 : $3
       if (name in love && love[name] > 0)
         printf "%-14s ours %8.2f ms  LOVE %8.2f ms (%d draw calls)  ratio %5.2f\n", name, ms, love[name], calls[name], ms / love[name]
     }' "$peer" "$ours"
