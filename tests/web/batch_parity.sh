#!/usr/bin/env bash
# tmguess-batch.js under node against the native tmguess-batch: the same
# standard output, byte for byte, and the same exit status on a table of
# predict, score and keys cases (the key scripts of the saved screens among
# them, also held to their files in tests/screens), with 1 and 2 threads.
# Usage: batch_parity.sh NATIVE_TMGUESS_BATCH TMGUESS_BATCH_JS
set -euo pipefail
native=$(realpath "$1")
wasm=$(realpath "$2")
screens=$(realpath "$(dirname "$0")/../screens")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

repeat() { local s="" i; for ((i = 0; i < $2; i++)); do s+="$1 "; done; echo "$s"; }

# Each case: arguments (split at blanks), then after '|' a key script for keys,
# and after another '|' the saved screen it gives.
cases=(
  "predict 1 0000 3"
  "predict 5 1011100000010110 4"
  "predict 6 0011000111101101 4"
  "predict 4 000000000000000000001 4"
  "predict 3 000000000000000000000000000000000000000000000000001 4"
  "predict --format json 6 01101001100101101001 4"
  "predict --format dot 2 0101"
  "predict 1 11111111111111111111111111111101 3"
  "predict 18 01"
  "predict 2 0121"
  "score 3 0110100110010110100101100110100110010110011010010110100110010110"
  "score --format json 4 0100101001001010010100100101001001010010100100101001010010010100"
  "score 2 0110111001011101111000100110101011110011011110111110000100011001"
  "keys --fixed-clock|2 Enter 1 0 Enter w saved r saved y Enter r missing x"
  "keys --screen --fixed-clock|3 Enter 1 1 0 1 Space Enter m w saved g 1 Enter r saved Space"
  "keys --screen|1 Enter F7"
)
# The saved screens: name, script, as tests/screen_test.cpp plays them.
saved=(
  "instructions|"
  "first_prognosis|1 Enter"
  "digit_keys|1 Enter y n 0 1 Backspace Backspace Backspace Backspace Backspace"
  "space_three_times|1 Enter Space Space Space y y y y"
  "enter_new_prognosis|2 Enter y Enter"
  "machine_view|3 Enter 1 1 0 1 Enter m"
  "machine_hidden|3 Enter 1 1 0 1 Enter m c"
  "level_one_walk|1 Enter $(repeat Enter 12)"
  "row_full|1 Enter $(repeat Space 560)"
  "digits_ignored_at_row_end|1 Enter $(repeat y 562)Space"
  "escape_and_level_zero|1 Enter Esc 0 Enter"
  "g_keeps_the_game_screen|1 Enter g 1 8 Enter"
  "ctrl_c_then_n_and_y|3 Enter 1 1 1 0 1 0 0 1 1 1 Enter CtrlC n y y"
  "file_prompts_cancelled|2 Enter 1 0 Enter w Esc r Esc y"
)
for entry in "${saved[@]}"; do cases+=("keys --screen --fixed-clock|${entry#*|}|${entry%%|*}"); done

# run PROGRAM... : stdout and then the exit status, in a fresh folder (w and r write there).
run() {
  rm -rf "$scratch/run" && mkdir "$scratch/run"
  (cd "$scratch/run" && { "$@" <"$scratch/script" 2>/dev/null; echo "status $?"; })
}

failures=0
count=0
for entry in "${cases[@]}"; do
  IFS='|' read -r arguments script screen <<<"$entry"
  read -r -a args <<<"$arguments"
  printf '%s\n' "$script" >"$scratch/script"
  for threads in 1 2; do
    count=$((count + 1))
    all=("${args[0]}" --threads "$threads" "${args[@]:1}")
    expected=$(run "$native" "${all[@]}")
    got=$(run node "$wasm" "${all[@]}")
    if [ "$expected" != "$got" ]; then
      failures=$((failures + 1))
      echo "DIFFERS: ${all[*]} < $script" >&2
      diff <(echo "$expected") <(echo "$got") | head -20 >&2 || true
    fi
  done
  # A saved screen: the node program's output is the saved file.
  if [ -n "$screen" ] && [ "${got%$'\n'status *}" != "$(cat "$screens/$screen.txt")" ]; then
    failures=$((failures + 1))
    echo "DIFFERS from tests/screens/$screen.txt" >&2
  fi
done
echo "tmguess-batch.js and tmguess-batch: $((count - failures)) of $count runs the same"
[ "$failures" -eq 0 ]
