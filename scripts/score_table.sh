#!/usr/bin/env bash
# Prints a Markdown table of `tmguess-batch score` at levels 2 to 6 beside the
# five-gram baseline, on rows of known structure, and then the rows.
# Usage: scripts/score_table.sh [LENGTH [SECONDS]]
#   LENGTH: digits per row (default 64). SECONDS: a run that takes longer is
#   stopped and shown as "> SECONDS s" (default 60).
# Environment: LEVELS (default "2 3 4 5 6"); THREADS, the threads of each run
# (default 1; no result depends on it, only how long a run takes);
# TMGUESS_BATCH, a tmguess-batch to use instead of building one.
set -euo pipefail
cd "$(dirname "$0")/.."
length=${1:-64}
limit=${2:-60}
levels=${LEVELS:-2 3 4 5 6}
threads=${THREADS:-1}
batch=${TMGUESS_BATCH:-}
if [ -z "$batch" ]; then
  scripts/deps.sh play
  cmake -S . -B build-play -DCMAKE_BUILD_TYPE=Release -DTMGUESS_TESTS=OFF -DTMGUESS_BENCH=OFF >/dev/null
  cmake --build build-play -j2 --target tmguess-batch >/dev/null
  batch=build-play/src/tmguess-batch
fi

# The rows, each cut to LENGTH digits.
repeat() {
  local s=""
  while [ ${#s} -lt "$length" ]; do s+=$1; done
  echo "${s:0:length}"
}
thue_morse() {  # digit i: the parity of the ones in i
  local s="" i n ones
  for ((i = 0; i < length; i++)); do
    ones=0
    for ((n = i; n > 0; n >>= 1)); do ((ones ^= n & 1)) || true; done
    s+=$ones
  done
  echo "$s"
}
fibonacci() {  # S(n) = S(n-1) S(n-2), from 0 and 01
  local a=0 b=01 t
  while [ ${#b} -lt "$length" ]; do t=$b; b+=$a; a=$t; done
  echo "${b:0:length}"
}
counter() {  # 0 1 10 11 100 ... written one after the other
  local s="" i n bits
  for ((i = 0; ${#s} < length; i++)); do
    bits=""
    for ((n = i; n > 1; n >>= 1)); do bits=$((n & 1))$bits; done
    s+=$n$bits
  done
  echo "${s:0:length}"
}
# Typed by hand, trying to look random.
typed=0100110101101001011100101001101011010010110010101101001101011001
while [ ${#typed} -lt "$length" ]; do typed+=$typed; done

names=("\`01\` repeated" "\`011\` repeated" "\`00111\` repeated" "\`00010111\` repeated"
  "Thue–Morse" "Fibonacci word" "binary counter" "typed by hand")
rows=("$(repeat 01)" "$(repeat 011)" "$(repeat 00111)" "$(repeat 00010111)"
  "$(thue_morse)" "$(fibonacci)" "$(counter)" "${typed:0:length}")

header="| row (${length} digits) | 5-gram |"
rule="|---|---:|"
for level in $levels; do
  header+=" level $level |"
  rule+="---:|"
done
echo "$header"
echo "$rule"
for k in "${!rows[@]}"; do
  # The baseline does not depend on the level; level 1 is quick on any row.
  baseline=$("$batch" score --threads 1 1 "${rows[k]}" | sed -n 's/^5-gram \([0-9]*\) of .*/\1/p') || true
  cells=""
  for level in $levels; do
    status=0
    out=$(timeout "$limit" "$batch" score --threads "$threads" "$level" "${rows[k]}") || status=$?
    case $status in
      0 | 3)
        hits=$(sed -n 's/^hits \([0-9]*\) of .*/\1/p' <<<"$out")
        at=$(sed -n 's/^exhausted at //p' <<<"$out")
        cells+=" $hits${at:+ (exhausted at $at)} |"
        ;;
      124) cells+=" > $limit s |" ;;
      *) echo "tmguess-batch score $level ${rows[k]}: status $status" >&2; exit 1 ;;
    esac
  done
  echo "| ${names[k]} | $baseline |$cells"
done
echo
for k in "${!rows[@]}"; do echo "- ${names[k]}: \`${rows[k]}\`"; done
