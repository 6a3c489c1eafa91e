#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test: first the
# normal build, then the whole suite again with AddressSanitizer and
# UndefinedBehaviorSanitizer. Tests run under one virtual X display with
# Mesa's software renderer, so window and OpenGL tests need no screen.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
jobs=$(nproc)
# Software OpenGL, silent audio, and no message boxes that wait for a click.
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy KAMO_HEADLESS=1
# The window-system libraries keep a few KB for the process's life.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
xvfb=(xvfb-run -a -s "-screen 0 1024x768x24")

echo "== build =="
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
echo "== tests =="
"${xvfb[@]}" ctest --test-dir build -j"$jobs" --output-on-failure --timeout 300

if [ "${KAMO_SKIP_SANITIZERS:-0}" != "1" ]; then
  echo "== build with sanitizers =="
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKAMO_SANITIZE=ON -DKAMO_BUILD_BENCH=OFF >/dev/null
  cmake --build build-asan -j"$jobs"
  echo "== tests with sanitizers =="
  "${xvfb[@]}" ctest --test-dir build-asan -j"$jobs" --output-on-failure --timeout 600
fi
