#!/usr/bin/env bash
# Runs one driver script in several processes one after the other, each
# started afresh on the save the one before left:
#   restart.sh <mistvale_test> <driver.lua> <out folder> <folder holding assets/> <runs>
# Run n sees KVF_TEST_PHASE=n and writes to <out>/<n>.
set -euo pipefail
exe=$1 driver=$2 out=$3 workdir=$4 runs=$5
here=$(dirname "$0")
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
rm -rf "$out"
for phase in $(seq 1 "$runs"); do
  KVF_TEST_HOME=$home KVF_TEST_PHASE=$phase "$here/run.sh" "$exe" "$driver" "$out/$phase" "$workdir"
done
