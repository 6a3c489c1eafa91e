#!/usr/bin/env bash
# The layer benchmark (bench/layer_bench.lua) and, when Debian's "love"
# package (LOVE 11) is installed, the same workloads as a LOVE game
# (bench/love), run in turn on the same virtual display: our frame time as a
# ratio to LOVE's for each workload, with the software renderer's default
# threads and with 2.
#   bench/layer_vs_love.sh [path/to/kamo_test]
# KAMO_BENCH_SPRITES="1000 10000 50000" picks the sprite counts,
# KAMO_BENCH_ROUNDS (3) how many times each side runs (alternating; the
# median of the rounds is compared), KAMO_BENCH_THREADS ("default 2") the
# renderer thread counts. Our host fixes glibc's allocator thresholds when it
# opens its window (the software renderer's per-draw blocks then stay in the
# heap); KAMO_BENCH_PEER_HEAP=same runs LOVE with the same thresholds, to
# compare the two with that difference taken out.
set -euo pipefail
cd "$(dirname "$0")/.."
kamo_test=${1:-build/bin/kamo_test}
rounds=${KAMO_BENCH_ROUNDS:-3}
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} KAMO_HEADLESS=1
xvfb=(xvfb-run -a -s "-screen 0 1024x768x24")
peer_env=()
if [ "${KAMO_BENCH_PEER_HEAP:-}" = same ]; then
  peer_env=(env GLIBC_TUNABLES=glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=67108864)
fi
lines='^(scene|bunnies_[0-9]+|game_frame|setLoc) '

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# ratio OURS PEER: per workload, the median total of each side's rounds and
# their ratio (below 1.0: we are faster).
ratio() {
  awk 'function median(list, n,   i, j, t) {
         for (i = 2; i <= n; ++i) for (j = i; j > 1 && list[j - 1] > list[j]; --j) { t = list[j]; list[j] = list[j - 1]; list[j - 1] = t }
         return list[int(n / 2) + 1]
       }
       FNR == 1 { side++ }
       $1 == "setLoc" { next }
       {
         key = side SUBSEP $1; n[key]++; v[key, n[key]] = $2
         if (side == 1 && !($1 in seen)) { seen[$1] = 1; order[++names] = $1 }
         calls[side, $1] = $(NF - 2)
       }
       END {
         for (k = 1; k <= names; ++k) {
           name = order[k]
           for (s = 1; s <= 2; ++s) {
             key = s SUBSEP name; m = n[key]
             for (i = 1; i <= m; ++i) list[i] = v[key, i]
             ms[s] = m ? median(list, m) : 0
           }
           if (ms[2] > 0)
             printf "%-14s ours %8.3f ms (%4d calls)  LOVE %8.3f ms (%4d calls)  ratio %5.2f\n", name, ms[1], calls[1, name], ms[2], calls[2, name], ms[1] / ms[2]
           else
             printf "%-14s ours %8.3f ms (%4d calls)\n", name, ms[1], calls[1, name]
         }
       }' "$1" "$2"
}

have_love=1
if ! command -v love >/dev/null; then
  have_love=0
  echo "love is not installed (apt-get install love): our figures only"
fi
for threads in ${KAMO_BENCH_THREADS:-default 2}; do
  if [ "$threads" = default ]; then unset LP_NUM_THREADS; else export LP_NUM_THREADS=$threads; fi
  : >"$work/ours"
  : >"$work/peer"
  echo "== renderer threads: $threads"
  for ((round = 1; round <= rounds; ++round)); do
    "${xvfb[@]}" "$kamo_test" bench/layer_bench.lua 2>/dev/null | grep -E "$lines" | tee -a "$work/ours"
    if [ $have_love = 1 ]; then
      { "${peer_env[@]}" "${xvfb[@]}" love bench/love 2>/dev/null || true; } | grep -E "$lines" | tee -a "$work/peer" | sed 's/^/LOVE: /' 
    fi
  done
  echo "-- medians of $rounds rounds (ms per frame: update, render and swap; ratio below 1.0: we are faster)"
  ratio "$work/ours" "$work/peer"
done
