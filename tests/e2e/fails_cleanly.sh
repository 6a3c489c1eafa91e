#!/usr/bin/env bash
# A driver that must fail: run.sh fails it quickly, and leaves the tail of
# the message trace in the output and a screenshot of the moment.
#   fails_cleanly.sh <mistvale_test> <driver.lua> <out folder> <folder holding assets/>
set -uo pipefail
out=$3
if "$(dirname "$0")/run.sh" "$@" >"$out.log" 2>&1; then
  cat "$out.log"
  echo "the driver passed, but it must fail" >&2
  exit 1
fi
cat "$out.log"
grep -q '^e2e FAILED: ' "$out.log" || { echo "the driver's failure was not reported" >&2; exit 1; }
grep -q '^e2e: last [0-9]* of [0-9]* messages' "$out.log" || { echo "no trace tail was printed" >&2; exit 1; }
grep -qP '^  \d+\t' "$out.log" || { echo "the trace tail shows no message" >&2; exit 1; }
[ -s "$out/failure.png" ] || { echo "no failure screenshot" >&2; exit 1; }
echo "e2e: failed as it must, with the trace tail and $out/failure.png"
