#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test: first the
# normal build, then the whole suite again with AddressSanitizer and
# UndefinedBehaviorSanitizer; in between, each fuzz target runs for a short
# fixed time, and the threaded tests run under ThreadSanitizer. Tests run under one virtual X display with Mesa's software
# renderer, so window and OpenGL tests need no screen, and play sound into a
# PulseAudio null sink, so they need no sound card.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
jobs=$(nproc)
# Software OpenGL, silent audio, and no message boxes that wait for a click.
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy KAMO_HEADLESS=1
# The window-system libraries keep a few KB for the process's life.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
# -noreset: the display would reset whenever its last client left, and a test
# connecting at that moment is refused.
xvfb=(xvfb-run -a -s "-screen 0 1024x768x24 -noreset")
# The playthroughs (label e2e) run in both passes, the longest (e2e_long) in the
# normal pass only; KAMO_SKIP_E2E=1 skips them.
skip_e2e=()
[ "${KAMO_SKIP_E2E:-0}" = "1" ] && skip_e2e=(-LE e2e)

# A PulseAudio server with one null sink ("Null Output"): the sound tests open
# their output on it and record its monitor. It goes when this script ends.
pulse_dir=$(mktemp -d)
stop_null_sink() {
  XDG_RUNTIME_DIR="$pulse_dir" pulseaudio --kill 2>/dev/null || true
  rm -rf "$pulse_dir"
}
trap stop_null_sink EXIT
XDG_RUNTIME_DIR="$pulse_dir" pulseaudio -D -n --exit-idle-time=-1 --log-target=stderr --log-level=error \
  --load="module-null-sink sink_name=nullsink" \
  --load="module-native-protocol-unix auth-anonymous=1 socket=$pulse_dir/native" 2>/dev/null
export PULSE_SERVER="unix:$pulse_dir/native"
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null || { echo "The PulseAudio null sink did not start" >&2; exit 1; }

echo "== layering and format =="
bash tools/check-layering.sh
find . \( -path './build*' -o -path './.git' \) -prune -o \( -name '*.h' -o -name '*.cpp' \) -print0 |
  xargs -0 clang-format --dry-run -Werror

echo "== build =="
# Every option the tests need is set here, so a cache left by another
# command (the game has its own build folder) never switches them off.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAMO_BUILD_TESTS=ON -DKAMO_BUILD_BENCH=ON >/dev/null
cmake --build build -j"$jobs"
echo "== tests =="
"${xvfb[@]}" ctest --test-dir build -j"$jobs" --no-tests=error --output-on-failure --timeout 300 "${skip_e2e[@]}"

if [ "${KAMO_SKIP_FUZZ:-0}" != "1" ]; then
  echo "== fuzz targets =="
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAMO_FUZZ=ON \
    -DKAMO_BUILD_TESTS=OFF -DKAMO_BUILD_BENCH=OFF >/dev/null
  cmake --build build-fuzz -j"$jobs"
  # Each target runs for a fixed time on a copy of its seeds (what a run adds
  # stays out of the repository), as many at once as there are cores: 20 s
  # each, less on a machine of few cores, so the pass stays near 90 s there.
  fuzz_seconds=$((jobs * 5))
  [ "$fuzz_seconds" -gt 20 ] && fuzz_seconds=20
  [ "$fuzz_seconds" -lt 10 ] && fuzz_seconds=10
  fuzz_one() {
    local target=$1 work="$PWD/build-fuzz/run-$1"
    rm -rf "$work" && mkdir -p "$work/corpus"
    cp fuzz/corpus/$target/* "$work/corpus/"
    # A whole font is a seed too: the system's DejaVuSans (a dependency).
    [ "$target" = font ] && cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$work/corpus/"
    if ! build-fuzz/bin/fuzz_$target -max_total_time="$fuzz_seconds" -seed=1 -timeout=10 -close_fd_mask=1 \
      -artifact_prefix="$work/" "$work/corpus" >"$work/log" 2>&1; then
      tail -n 60 "$work/log"
      echo "fuzz_$target failed; the input that broke it is in $work" >&2
      return 1
    fi
    echo "fuzz_$target: $(grep -E '^Done [0-9]+ runs' "$work/log")"
  }
  fuzz_failed=0
  running=0
  for target in zip inflate ogg sound manifest png jpeg pvr databuffer deserializer font bmfont grid catalog markup grammar json xml pex; do
    fuzz_one "$target" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
      wait -n || fuzz_failed=1
      running=$((running - 1))
    fi
  done
  while [ "$running" -gt 0 ]; do
    wait -n || fuzz_failed=1
    running=$((running - 1))
  done
  [ "$fuzz_failed" = 0 ] || exit 1
fi

if [ "${KAMO_SKIP_TSAN:-0}" != "1" ]; then
  echo "== threaded tests with ThreadSanitizer =="
  # Only the test runner and the unit tests of code that runs beside the main
  # thread are built; the first race reported fails the run.
  cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAMO_TSAN=ON -DKAMO_BUILD_TESTS=ON \
    -DKAMO_BUILD_BENCH=OFF >/dev/null
  cmake --build build-tsan -j"$jobs" --target kamo_test unit_tests
  TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tests/tsan.supp" \
    "${xvfb[@]}" ctest --test-dir build-tsan -j"$jobs" --no-tests=error --output-on-failure --timeout 600
fi

if [ "${KAMO_SKIP_SANITIZERS:-0}" != "1" ]; then
  echo "== build with sanitizers =="
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKAMO_SANITIZE=ON -DKAMO_BUILD_TESTS=ON -DKAMO_BUILD_BENCH=OFF >/dev/null
  cmake --build build-asan -j"$jobs"
  echo "== tests with sanitizers =="
  # The longest playthroughs (label e2e_long) run in the normal pass only, and
  # the unit tests in one process (not once more a process per case).
  sanitized_skip=(-LE 'e2e_long|unit_case')
  [ "${KAMO_SKIP_E2E:-0}" = "1" ] && sanitized_skip=(-LE 'e2e|unit_case')
  "${xvfb[@]}" ctest --test-dir build-asan -j"$jobs" --no-tests=error --output-on-failure --timeout 600 "${sanitized_skip[@]}"
fi
