#!/usr/bin/env bash
# The speed of the WebAssembly build under node against the native program,
# on the engine benchmark's workloads (bench/bench_predict.cpp, not the
# played ones). The batches are x86-64 code, which the WebAssembly build has
# not, so the native side runs on the path none.
#
# First, the time of thinking alone (bench/think_timer.cpp): crews of one and
# two threads made once, each workload played in turns with both, best of
# RUNS runs; native and node take ROUNDS turns each, one after the other, and
# a figure is the best of all its rounds. That is the time a think takes in
# the web page, whose crew starts with the page.
#
# Then, unless --thinks-only, what a one-off command pays: whole runs of
# tmguess-batch predict (native) and tmguess-batch.js (node), best of RUNS,
# less the program's start (the best time of `predict 1 0 1` with as many
# threads): the start of node and of its helper thread's worker included
# where a think wakes the helper.
#
# Usage: bench/web_bench.sh [--thinks-only] [RUNS [ROUNDS]]   (defaults 5 and 2)
# after the release build (build/) and the preset web (build-web/); it builds
# the two timers if they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
thinks_only=false
if [ "${1:-}" = "--thinks-only" ]; then
  thinks_only=true
  shift
fi
runs=${1:-5}
rounds=${2:-2}
native_timer=build/bench/think_timer
node_timer=build-web/bench/think_timer.js
[ -x "$native_timer" ] || cmake --build build -j2 --target think_timer >/dev/null
[ -f "$node_timer" ] || NODE_PATH=/usr/share/nodejs cmake --build build-web -j2 --target think_timer >/dev/null

load() { cut -d' ' -f1-3 /proc/loadavg; }
echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load average $(load) at the start"

# ---- the time of thinking ----
# Per workload and column (native 1, native 2, node 1, node 2 threads): the
# best ms of all rounds, and the slowest single run.
declare -A best slowest seen
names=()
# take COLUMN_1 COLUMN_2 < think_timer --tsv output
take() {
  local name b1 m1 s1 b2 m2 s2 c
  while IFS=$'\t' read -r name b1 m1 s1 b2 m2 s2; do
    [ -n "${seen["$name"]+x}" ] || names+=("$name")
    seen["$name"]=1
    for c in "$1:$b1:$s1" "$2:$b2:$s2"; do
      IFS=: read -r col b s <<<"$c"
      if [ -z "${best["$name|$col"]+x}" ] || awk -v a="$b" -v b="${best["$name|$col"]}" 'BEGIN { exit !(a < b) }'; then
        best["$name|$col"]=$b
      fi
      if [ -z "${slowest["$name|$col"]+x}" ] || awk -v a="$s" -v b="${slowest["$name|$col"]}" 'BEGIN { exit !(a > b) }'; then
        slowest["$name|$col"]=$s
      fi
    done
  done
}
for ((r = 0; r < rounds; r++)); do
  out=$("$native_timer" "$runs" --tsv)
  take native1 native2 <<<"$out"
  out=$(node "$node_timer" "$runs" --tsv)
  take node1 node2 <<<"$out"
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf (b > 0 ? "%.2f" : "-"), a / b }'; }
ms() { awk -v a="$1" 'BEGIN { printf (a < 10 ? "%.3f" : "%.0f"), a }'; }
short() { local w=$1 level row count; read -r level row count <<<"$w"; [ ${#row} -le 24 ] || row="${row:0:20}…"; echo "$level $row $count"; }

echo
echo "The time of thinking (ms, best of $((runs * rounds)) runs in $rounds rounds; crews made once; native on the path none):"
echo
printf '| workload | native, none, 1 thread | node, 1 thread | node / native | node, 2 threads | node, 1 / 2 threads | native, none, 2 threads | native, 1 / 2 threads |\n'
printf '|---|---:|---:|---:|---:|---:|---:|---:|\n'
for w in "${names[@]}"; do
  n1=${best["$w|native1"]} n2=${best["$w|native2"]} j1=${best["$w|node1"]} j2=${best["$w|node2"]}
  printf '| `%s` | %s | %s | %s | %s | %s | %s | %s |\n' "$(short "$w")" "$(ms "$n1")" "$(ms "$j1")" "$(ratio "$j1" "$n1")" \
    "$(ms "$j2")" "$(ratio "$j1" "$j2")" "$(ms "$n2")" "$(ratio "$n1" "$n2")"
done
# The spread: per column, the slowest run over the best, at its largest among
# the workloads of 10 ms and more.
spread=""
for col in native1 node1 node2 native2; do
  worst=0
  for w in "${names[@]}"; do
    worst=$(awk -v b="${best["$w|$col"]}" -v s="${slowest["$w|$col"]}" -v m="$worst" \
      'BEGIN { x = b >= 10 ? 100 * (s / b - 1) : 0; printf "%.0f", (x > m ? x : m) }')
  done
  spread+=" $col +$worst%,"
done
echo
echo "Spread (the slowest run over the best, the largest of the workloads of 10 ms and more):${spread%,}"
echo "Load average $(load) at the end of the thinks."

$thinks_only && exit 0

# ---- what a one-off command pays ----
native=build/src/tmguess-batch
wasm=build-web/src/tmguess-batch.js

# best_ms COMMAND...: the best wall time of RUNS runs, in milliseconds.
best_ms() {
  local best="" i start end ms
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    "$@" >/dev/null || true
    end=$(date +%s%N)
    ms=$(((end - start) / 1000000))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

native_start=$(TMGUESS_SIMD=none best_ms "$native" predict --threads 1 1 0 1)
node_start=$(best_ms node "$wasm" predict --threads 1 1 0 1)
node2_start=$(best_ms node "$wasm" predict --threads 2 1 0 1)
echo
echo "What a one-off command pays (ms, whole runs of predict, best of $runs, less the start:"
echo "native $native_start ms, node $node_start ms with 1 thread, $node2_start ms with 2):"
echo
printf '| workload | native, none, 1 thread | node, 1 thread | node / native | node, 2 threads | 1 / 2 threads |\n'
printf '|---|---:|---:|---:|---:|---:|\n'
for w in "${names[@]}"; do
  read -r level row count <<<"$w"
  n=$(($(TMGUESS_SIMD=none best_ms "$native" predict --threads 1 "$level" "$row" "$count") - native_start))
  one=$(($(best_ms node "$wasm" predict --threads 1 "$level" "$row" "$count") - node_start))
  two=$(($(best_ms node "$wasm" predict --threads 2 "$level" "$row" "$count") - node2_start))
  printf '| `%s` | %d | %d | %s | %d | %s |\n' "$(short "$w")" "$n" "$one" "$(ratio "$one" "$n")" "$two" "$(ratio "$one" "$two")"
done
echo "Load average $(load) at the end."
