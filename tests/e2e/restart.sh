#!/usr/bin/env bash
# Runs one driver script in several processes one after the other, each
# starting the game again over the save the one before left:
#   restart.sh <mistvale_test> <driver.lua> <out folder> <folder holding assets/> [runs, 2]
# Run n sees KVF_TEST_RUN=n and the count in KVF_TEST_RUNS (the driver
# refuses a count it was not written for: needsRuns) and writes to <out>/<n>;
# each run is judged as run.sh judges it. With KVF_TEST_NEEDS_SOUND set the
# driver plays into the sound server PULSE_SERVER names: without one the test
# is skipped (status 77).
set -euo pipefail
exe=$1 driver=$2 out=$3 workdir=$4 runs=${5:-2}
if [ -n "${KVF_TEST_NEEDS_SOUND:-}" ] && [ -z "${PULSE_SERVER:-}" ]; then
  echo "skipped: no PulseAudio server (PULSE_SERVER is not set; tools/run-tests.sh starts one)"
  exit 77
fi
here=$(dirname "$0")
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
rm -rf "$out"
for run in $(seq 1 "$runs"); do
  KVF_TEST_HOME=$home KVF_TEST_RUN=$run KVF_TEST_RUNS=$runs "$here/run.sh" "$exe" "$driver" "$out/$run" "$workdir"
done
