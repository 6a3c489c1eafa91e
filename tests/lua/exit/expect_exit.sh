#!/usr/bin/env bash
# Runs one script of this folder with the runner and checks how the process
# ended: the exit status its "-- status:" line names, every "-- output:" line
# somewhere in what it printed, and the line each script writes, unflushed, to
# the file named by KAMO_EXIT_TEST_FILE before it ends. Runs in tests/lua,
# after the assertion helper.
set -u
kamo="$1"
script="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KAMO_EXIT_TEST_FILE="$work/written.txt"
"$kamo" support/check.lua "$script" >"$work/output" 2>&1
status=$?
cat "$work/output"
failed=0
expected=$(sed -n 's/^-- status: //p' "$script")
if [ "$status" != "$expected" ]; then
  echo "FAILED: exit status $status, expected $expected"
  failed=1
fi
while IFS= read -r line; do
  if ! grep -qF -- "$line" "$work/output"; then
    echo "FAILED: no output containing: $line"
    failed=1
  fi
done < <(sed -n 's/^-- output: //p' "$script")
written=$(cat "$work/written.txt" 2>/dev/null)
if [ "$written" != "written before the end" ]; then
  echo "FAILED: the file the script wrote holds \"$written\""
  failed=1
fi
exit $failed
