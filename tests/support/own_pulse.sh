# Sourced by the tests that end their sound server on purpose: a PulseAudio
# server of the test's own with a null sink, started as tools/run-tests.sh
# starts the shared one, so that ending it touches nothing else.
#   own_pulse_start <folder>: starts it with its socket in the folder, exports
#     PULSE_SERVER naming it and sets OWN_PULSE_PID; fails when it does not
#     answer within ten seconds.
#   own_pulse_stop: ends that server, if it still runs, and reaps it.

own_pulse_start() {
  local dir=$1
  mkdir -p -m 700 "$dir"
  XDG_RUNTIME_DIR=$dir HOME=$dir pulseaudio -n --daemonize=no --use-pid-file=no --exit-idle-time=-1 \
    --log-target=stderr --log-level=error \
    --load="module-null-sink sink_name=nullsink" \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$dir/native" 2>/dev/null &
  OWN_PULSE_PID=$!
  export PULSE_SERVER="unix:$dir/native"
  for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

own_pulse_stop() {
  [ -n "${OWN_PULSE_PID:-}" ] || return 0
  kill "$OWN_PULSE_PID" 2>/dev/null
  wait "$OWN_PULSE_PID" 2>/dev/null
  OWN_PULSE_PID=
}
