#!/usr/bin/env bash
# Installs what is needed, builds the game and starts it from the folder that
# holds its generated assets/ (the game reads its media from its working
# folder). The game has a build folder of its own, so its options never leak
# into the test build.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake -S . -B build-game -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAMO_BUILD_TESTS=OFF -DKAMO_BUILD_BENCH=OFF >/dev/null
cmake --build build-game -j"$(nproc)" --target mistvale assets
cd build-game
exec ./bin/mistvale
