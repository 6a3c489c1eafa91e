#!/usr/bin/env bash
# Installs what is needed, builds the game and starts it from the project's
# folder (where its assets live).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAMO_BUILD_TESTS=OFF -DKAMO_BUILD_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target mistvale
exec ./build/bin/mistvale
