#!/usr/bin/env bash
# Runs one driver script twice in the same home folder, so the second run
# starts the game again over the save the first one left:
#   restart.sh <mistvale_test> <driver.lua> <out folder> <folder holding assets/>
# The driver reads KVF_TEST_RUN (1, then 2) to know which half it plays.
# Each run is judged as run.sh judges it; out/1 and out/2 hold their output.
set -euo pipefail
exe=$1 driver=$2 out=$3 workdir=$4
here=$(dirname "$0")
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
for run in 1 2; do
  KVF_TEST_HOME=$home KVF_TEST_RUN=$run "$here/run.sh" "$exe" "$driver" "$out/$run" "$workdir"
done
