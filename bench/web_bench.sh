#!/usr/bin/env bash
# The speed of tmguess-batch.js under node against the native tmguess-batch,
# on the engine benchmark's workloads (bench/engine_bench.cpp): native with
# TMGUESS_SIMD=none on one thread (the batches are x86-64 code, which the
# WebAssembly build has not), node on one thread and on two. Each time is the
# best of RUNS runs of `predict`, less the program's start (the best time of
# `predict 1 0 1`), in milliseconds.
# Usage: bench/web_bench.sh [RUNS]   (after the release build and the preset web)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
native=build/src/tmguess-batch
wasm=build-web/src/tmguess-batch.js

# best_ms COMMAND...: the best wall time of RUNS runs, in milliseconds.
best_ms() {
  local best="" i start end ms
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    ms=$(((end - start) / 1000000))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

workloads=(
  "5 1011100000010110 4"
  "6 0011000111101101 4"
  "4 0110100110010110100 4"
  "3 000000000000000000000000000000000000000000000000001 4"
  "4 000000000000000000001 4"
  "9 1011100000010 4"
  "6 01101001100101101001 4"
  "3 0110 556"
)
native_start=$(TMGUESS_SIMD=none best_ms "$native" predict --threads 1 1 0 1)
node_start=$(best_ms node "$wasm" predict --threads 1 1 0 1)
node2_start=$(best_ms node "$wasm" predict --threads 2 1 0 1)
echo "start: native $native_start ms, node $node_start ms (1 thread), $node2_start ms (2 threads)"
printf '| workload | native, none, 1 thread | node, 1 thread | node / native | node, 2 threads | 1 / 2 threads |\n'
printf '|---|---:|---:|---:|---:|---:|\n'
for w in "${workloads[@]}"; do
  read -r level row count <<<"$w"
  n=$(($(TMGUESS_SIMD=none best_ms "$native" predict --threads 1 "$level" "$row" "$count" || true) - native_start))
  one=$(($(best_ms node "$wasm" predict --threads 1 "$level" "$row" "$count") - node_start))
  two=$(($(best_ms node "$wasm" predict --threads 2 "$level" "$row" "$count") - node2_start))
  short_row=$row
  [ ${#row} -le 24 ] || short_row="${row:0:20}…"
  printf '| `%s %s %s` | %d | %d | %s | %d | %s |\n' "$level" "$short_row" "$count" "$n" "$one" \
    "$(awk -v a="$one" -v b="$n" 'BEGIN { printf (b > 0 ? "%.2f" : "-"), a / b }')" "$two" \
    "$(awk -v a="$one" -v b="$two" 'BEGIN { printf (b > 0 ? "%.2f" : "-"), a / b }')"
done
