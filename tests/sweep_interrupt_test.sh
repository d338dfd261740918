#!/usr/bin/env bash
# tmguess-batch sweep stopped by SIGINT, then by SIGTERM, and run to its end
# with the same --output: it ends as the signal would have (status 130, 143)
# with every line of the output whole, and the final lines are those of a
# sweep that was never stopped (all but their seconds). About 4 s.
# Usage: sweep_interrupt_test.sh TMGUESS_BATCH SCRATCH_FOLDER
set -euo pipefail
batch=$1
dir=$2
rm -rf "$dir" && mkdir -p "$dir" && cd "$dir"

# Beginnings of three rows that level 4 takes 0.05 to 0.7 s each to play.
tm=0110100110010110100101100110100110010110
typed=0100110101101001011100101001101011010010
counter=0110111001011101111000100110101011110011
for k in 14 16 18 20; do
  echo "tm$k ${tm:0:k}"
  echo "typed$k ${typed:0:k}"
  echo "counter$k ${counter:0:k}"
done >rows.txt
sweep=("$batch" sweep --levels 3-4 --jobs 2 --threads 1)

fail() { echo "sweep_interrupt_test: $*" >&2; exit 1; }
lines() { if [ -f "$1" ]; then wc -l <"$1"; else echo 0; fi; }
# Every line of the file is one whole sweep line, the last one ended too.
whole_lines() {
  [ ! -s "$1" ] || [ -z "$(tail -c 1 "$1")" ] || fail "$1 ends inside a line"
  ! grep -qvE '^\{"name":.*,"seconds":[0-9]+\.[0-9]{3}\}$' "$1" || fail "$1 has a line that is not whole"
}
# Starts the sweep, sends the signal once the output has more than `after`
# lines, and checks the status it ends with.
stop_with() {
  local signal=$1 status=$2 after=$3 pid waited=0 ended=0
  "${sweep[@]}" --output out.jsonl rows.txt 2>"stderr.$signal" &
  pid=$!
  while [ "$(lines out.jsonl)" -le "$after" ]; do
    sleep 0.02
    waited=$((waited + 1))
    [ "$waited" -lt 3000 ] || fail "no line after 60 s"
  done
  kill -"$signal" "$pid"
  wait "$pid" || ended=$?
  [ "$ended" -eq "$status" ] || fail "SIGTERM/SIGINT: status $ended, not $status ($(cat "stderr.$signal"))"
  grep -q '^tmguess-batch sweep: stopped after [0-9]* of [0-9]* pairs; the same sweep with --output ' "stderr.$signal" || fail "no note of the stop: $(cat "stderr.$signal")"
  whole_lines out.jsonl
}

"${sweep[@]}" --output whole.jsonl rows.txt
total=$(lines whole.jsonl)
[ "$total" -eq 24 ] || fail "the whole sweep wrote $total lines, not 24"

stop_with INT 130 1
first=$(lines out.jsonl)
[ "$first" -lt "$total" ] || fail "SIGINT came after the end"
stop_with TERM 143 "$first"
[ "$(lines out.jsonl)" -lt "$total" ] || fail "SIGTERM came after the end"
"${sweep[@]}" --output out.jsonl rows.txt 2>stderr.end
grep -q "pairs have their line in 'out.jsonl' already" stderr.end || fail "no note of the lines there: $(cat stderr.end)"
whole_lines out.jsonl

comparable() { sed 's/,"seconds":[0-9.]*}$/}/' "$1" | LC_ALL=C sort; }
diff <(comparable whole.jsonl) <(comparable out.jsonl) >/dev/null || fail "the lines differ from those of a sweep never stopped"
echo "sweep_interrupt_test: stopped after $first lines by SIGINT, then by SIGTERM; the $total final lines are a whole sweep's"
