#!/bin/sh
# Instructions per step, counted by callgrind: the C engine (the yardstick,
# bench/c_engine.h), the plain engine and the fast search on one thread
# without batches (TMGUESS_SIMD=none), each over the steps the plain engine's
# Tally counts for the same work (engine_work counts, run natively). Only the
# work itself is counted (engine_work's measured_work), not the program's
# start. Instruction counts do not depend on what else the machine runs.
#
#   bench/instructions.sh [-e "c plain fast"] BUILD_DIR [WORKLOAD...]
#
# WORKLOAD is "LEVEL ROW COUNT" (one argument); without any, the engine
# benchmark's workloads but the level-7 played one (callgrind makes a run
# 20 to 40 times slower; that one would take hours). -e picks the engines
# (default "c plain fast"). Prints a Markdown table.
set -eu

engines="c plain fast"
if [ "${1:-}" = "-e" ]; then
  engines=$2
  shift 2
fi
if [ $# -lt 1 ]; then
  echo "usage: $0 [-e \"c plain fast\"] BUILD_DIR [WORKLOAD...]" >&2
  exit 2
fi
work="$1/bench/engine_work"
shift
if [ ! -x "$work" ]; then
  echo "$0: no $work (build the target engine_work)" >&2
  exit 2
fi
if [ $# -eq 0 ]; then
  set -- "5 1011100000010110 4" "6 0011000111101101 4" "4 0110100110010110100 4" \
    "3 000000000000000000000000000000000000000000000000001 4" "4 000000000000000000001 4" \
    "9 1011100000010 4" "6 01101001100101101001 4" \
    "6 1001011001101001100101101001 1" "8 01101001100101101001 1"
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# The instructions of one engine on one workload.
instructions() {
  engine=$1
  shift
  TMGUESS_SIMD=none valgrind --tool=callgrind --callgrind-out-file="$out/cg" --toggle-collect=measured_work \
    "$work" "$engine" "$@" > /dev/null 2> "$out/log"
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$out/log"
}

printf '| workload | steps |'
for e in $engines; do printf ' %s instructions | per step |' "$e"; done
printf '\n|---|---:|'
for e in $engines; do printf -- '---:|---:|'; done
printf '\n'
for w in "$@"; do
  # shellcheck disable=SC2086  # the workload is three words
  steps=$("$work" counts $w | sed -n 's/^steps tried \([0-9]*\).*/\1/p')
  printf '| `%s` | %s |' "$w" "$steps"
  for e in $engines; do
    # shellcheck disable=SC2086
    n=$(instructions "$e" $w)
    printf ' %s | %s |' "$n" "$(echo "scale=1; $n / $steps" | bc)"
  done
  printf '\n'
done
