#!/usr/bin/env bash
# How run.sh judges a run, against a stand-in of the game that prints what it
# is told and ends with the status it is told (or hangs): a table of cases.
#   judge_test.sh <out folder>
set -u
here=$(cd "$(dirname "$0")" && pwd)
out=$1
mkdir -p "$out"
fake=$out/fake_game.sh
cat >"$fake" <<'FAKE'
#!/usr/bin/env bash
printf '%s\n' "1	goto_scene	<KVFDirector>	queued	{}" >"$KVF_TEST_OUT/trace.txt"
printf '%b' "$FAKE_OUTPUT"
[ "${FAKE_HANG:-0}" = 1 ] && sleep 30
exit "${FAKE_STATUS:-0}"
FAKE
chmod +x "$fake"
touch "$out/driver.lua"

finished='e2e: driver finished with status 0\n'
failures=0
# judge verdict status output hangs expected-line...: each expected line must
# be in run.sh's output.
judge() {
  local verdict=$1 log=$out/case.log
  FAKE_STATUS=$2 FAKE_OUTPUT=$3 FAKE_HANG=$4 KVF_TEST_WALL_LIMIT=2 \
    "$here/run.sh" "$fake" "$out/driver.lua" "$out/run" "$out" >"$log" 2>&1
  local status=$? wrong=""
  shift 4
  { [ "$verdict" = pass ] && [ $status != 0 ]; } || { [ "$verdict" = fail ] && [ $status = 0 ]; } && wrong=1
  for line in "$@"; do grep -qF -- "$line" "$log" || wrong=1; done
  if [ -n "$wrong" ]; then
    echo "case '$1' ($verdict) judged wrongly:"
    sed 's/^/  | /' "$log"
    failures=$((failures + 1))
  fi
}
judge pass 0 "$finished" 0 "passed"
judge fail 3 "$finished" 0 "FAILED: exit status 3"
judge fail 0 "KVF ERROR: bad id\n$finished" 0 "an error was reported: KVF ERROR: bad id"
judge fail 0 "stack traceback:\n$finished" 0 "an error was reported: stack traceback:"
judge fail 0 "$(printf -- '-%.0s' $(seq 64))\nno such texture\n$finished" 0 "an error was reported: ------"
judge fail 0 "OpenGL version: 4.5\n" 0 "the driver never finished"
# A hung game is ended, and the trace written so far is shown.
judge fail 0 "" 1 "timed out after 2 s of wall time" "1	goto_scene	<KVFDirector>"
[ $failures = 0 ] || exit 1
echo "run.sh judged every case as it must"
