#!/usr/bin/env bash
# Builds the game and starts it in this terminal; with --web, builds the web
# page (build-web/web) and serves it on http://127.0.0.1:8080/ (the port from
# TMGUESS_WEB_PORT) with the headers that let it think with every core.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = --web ]; then
  scripts/deps.sh web
  export NODE_PATH=/usr/share/nodejs
  echo "tmguess: building the web page in build-web/web (the first build takes a few minutes)" >&2
  cmake --preset web >/dev/null
  cmake --build --preset web --target web_page >/dev/null
  exec python3 scripts/serve_web.py build-web/web "${TMGUESS_WEB_PORT:-8080}"
fi
scripts/deps.sh play
cmake -S . -B build-play -DCMAKE_BUILD_TYPE=Release -DTMGUESS_TESTS=OFF -DTMGUESS_BENCH=OFF >/dev/null
cmake --build build-play -j"$(nproc)" --target tmguess >/dev/null
exec build-play/src/tmguess
