#!/usr/bin/env bash
# Start-up and exit of kamo on an empty script, beside the bare script VM
# (luajit -e ''): medians of several runs, and their ratio.
#   bench/startup.sh [path/to/kamo] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
kamo=${1:-build/bin/kamo}
runs=${2:-11}
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} KAMO_HEADLESS=1
empty=$(mktemp --suffix=.lua)
trap 'rm -f "$empty"' EXIT

# The median wall time of a command, in milliseconds.
median_ms() {
  local times=()
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    times+=($(((end - start) / 1000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$((runs / 2 + 1))p" | awk '{printf "%.1f", $1 / 1000}'
}

kamo_ms=$(median_ms "$kamo" "$empty")
luajit_ms=$(median_ms luajit -e '')
echo "kamo empty.lua: ${kamo_ms} ms"
echo "luajit -e '':   ${luajit_ms} ms"
awk -v k="$kamo_ms" -v l="$luajit_ms" 'BEGIN { printf "ratio: %.1fx\n", k / l }'
