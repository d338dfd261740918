#!/usr/bin/env bash
# Builds the game and starts it in this terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh play
cmake -S . -B build-play -DCMAKE_BUILD_TYPE=Release -DTMGUESS_TESTS=OFF -DTMGUESS_BENCH=OFF >/dev/null
cmake --build build-play -j"$(nproc)" --target tmguess >/dev/null
exec build-play/src/tmguess
