#!/usr/bin/env bash
# Draws the lines of `tmguess-batch sweep` as a PNG picture with gnuplot:
# hits against level, one line per row, and the five-gram predictor's hits
# on the same row as a dashed line of its colour. A pair that ran out of
# machines is an open circle (its hits count the positions never shown as
# misses); one that --time-limit stopped is a cross at its hits so far, off
# the row's line. A pair given more than once counts as its last line.
# Usage: scripts/plot_sweep.sh RESULTS OUT.png
#   RESULTS: a sweep's lines (- for standard input), such as the files of its
#   shards put together.
# Needs Debian's gnuplot (scripts/deps.sh plot installs gnuplot-nox).
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: scripts/plot_sweep.sh RESULTS OUT.png" >&2
  exit 2
fi
results=$1
out=$2
command -v gnuplot >/dev/null || { echo "plot_sweep.sh: gnuplot is missing (scripts/deps.sh plot installs it)" >&2; exit 2; }
[ "$results" = - ] || [ -r "$results" ] || { echo "plot_sweep.sh: cannot read $results" >&2; exit 2; }
data=$(mktemp)
script=$(mktemp)
trap 'rm -f "$data" "$script"' EXIT

# One line per pair: name, row, level, status, hits, five-gram hits, with
# tabs between; the members stand in the order the sweep writes them.
pairs=$(sed -nE 's/^\{"name":(null|"(([^"\\]|\\.)*)"),"row":"([01]+)","level":([0-9]+),"status":"(done|exhausted|timeout)","shown":"[01]*","hits":([0-9]+),"fiveGramHits":([0-9]+),.*\}$/\2\t\1\t\4\t\5\t\6\t\7\t\8/p' "$results")
[ -n "$pairs" ] || { echo "plot_sweep.sh: $results holds no sweep lines" >&2; exit 2; }

# The data, a block per row in the order rows first come (gnuplot's index
# counts blocks separated by two blank lines): level, hits on the row's line
# (not for a time-out), hits of a time-out, hits of an exhausted pair,
# five-gram hits. Then, after the line `#titles`, each row's title for
# gnuplot (its name, or its first 16 digits when it has none), a tab, and
# which marks it needs (e: ran out, t: time limit); then the line `#range`
# with the lowest and highest level, the longest row's length, and the length
# all rows share (0 when they differ).
awk -F '\t' '
  {
    title = $2 == "null" ? $3 : $1
    if ($2 == "null" && length($3) > 16) title = substr($3, 1, 16) "…"
    gsub(/\\"/, "\"", title); gsub(/\\\\/, "\\", title); gsub(/'"'"'/, "'"'"''"'"'", title)
    key = $2 "\t" $3
    if (!(key in row)) { row[key] = ++rows; titles[rows] = title; length_of[rows] = length($3) }
    r = row[key]
    status[r, $4] = $5; hits[r, $4] = $6; five[r] = $7
    if (!((r, $4) in seen)) { seen[r, $4] = 1; levels[r] = levels[r] " " $4 }
    if (low == "" || $4 + 0 < low) low = $4 + 0
    if ($4 + 0 > high) high = $4 + 0
  }
  END {
    for (r = 1; r <= rows; r++) {
      n = split(levels[r], ls, " ")
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (ls[j] + 0 < ls[i] + 0) { t = ls[i]; ls[i] = ls[j]; ls[j] = t }
      marks[r] = ""
      for (i = 1; i <= n; i++) {
        l = ls[i]; s = status[r, l]; h = hits[r, l]
        if (s == "exhausted" && marks[r] !~ /e/) marks[r] = marks[r] "e"
        if (s == "timeout" && marks[r] !~ /t/) marks[r] = marks[r] "t"
        printf "%d %s %s %s %d\n", l, s == "timeout" ? "NaN" : h, s == "timeout" ? h : "NaN", s == "exhausted" ? h : "NaN", five[r]
      }
      printf "\n\n"
      if (length_of[r] > longest) longest = length_of[r]
      if (r == 1) first = length_of[r]; else if (length_of[r] != first) mixed = 1
    }
    print "#titles"
    for (r = 1; r <= rows; r++) print titles[r] "\t" marks[r]
    printf "#range %d %d %d %d\n", low, high, longest, mixed ? 0 : first
  }' <<<"$pairs" >"$data"

mapfile -t titles < <(sed -n '/^#titles$/,/^#range/p' "$data" | sed '1d;$d')
read -r _ low high longest same < <(grep '^#range' "$data")
if [ "$same" -gt 0 ]; then ylabel="hits of $same digits"; else ylabel="hits"; fi
if gnuplot -e 'set terminal' 2>&1 | grep -qw pngcairo; then
  terminal='pngcairo size 960,600 font "DejaVu Sans,11" linewidth 1.5'
else
  terminal='png size 960,600'
fi
{
  echo "set terminal $terminal"
  echo "set encoding utf8"
  printf "set output '%s'\n" "${out//\'/\'\'}"
  echo "set datafile missing 'NaN'"
  echo "set title 'tmguess-batch sweep: hits at each level; the five-gram predictor dashed' noenhanced"
  echo "set xlabel 'level'"
  printf "set ylabel '%s'\n" "$ylabel"
  echo "set xtics 1"
  echo "set xrange [$low - 0.3:$high + 0.3]"
  # Ten colours that stay apart on white, in turn.
  k=0
  for colour in '#1f77b4' '#ff7f0e' '#2ca02c' '#d62728' '#9467bd' '#8c564b' '#e377c2' '#7f7f7f' '#bcbd22' '#17becf'; do
    k=$((k + 1))
    echo "set linetype $k lc rgb '$colour'"
  done
  echo "set linetype cycle 10"
  echo "set yrange [0:$((longest + longest / 20 + 1))]"
  echo "set grid ytics lc rgb '#dddddd'"
  echo "set key outside right top noenhanced spacing 1.2"
  plots=()
  for k in "${!titles[@]}"; do
    c=$((k + 1))
    title=${titles[k]%$'\t'*}
    marks=${titles[k]##*$'\t'}
    plots+=("'$data' index $k using 1:2 with linespoints lt $c pt 7 ps 1.1 title '$title'")
    [[ $marks != *e* ]] || plots+=("'' index $k using 1:4 with points lt $c pt 6 ps 2 notitle")
    [[ $marks != *t* ]] || plots+=("'' index $k using 1:3 with points lt $c pt 2 ps 1.6 notitle")
    plots+=("'' index $k using 1:5 with lines lt $c dt 2 notitle")
  done
  plots+=("NaN with lines lc rgb 'black' dt 2 title 'five-gram predictor'")
  plots+=("NaN with points lc rgb 'black' pt 6 ps 2 title 'ran out of machines'")
  plots+=("NaN with points lc rgb 'black' pt 2 ps 1.6 title 'time limit (hits so far)'")
  (IFS=','; echo "plot ${plots[*]}")
} >"$script"
gnuplot "$script"
