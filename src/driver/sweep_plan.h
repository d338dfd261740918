// What a sweep is asked to do: its options and its file, checked before
// anything runs.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace tmguess {

// A sweep's settings, from its options and operand.
struct SweepPlan {
  int firstLevel = 2;               // the lowest level played, 1..17
  int lastLevel = 6;                // the highest level played, firstLevel..17
  int jobs = 1;                     // pairs played at once, 1..256
  int threads = 1;                  // threads each pair thinks with, 1..256
  std::optional<double> timeLimit;  // seconds after which a pair stops, more than 0; empty: none
  long shard = 0;                   // the pairs taken are those whose index is shard modulo shards, 0..shards - 1
  long shards = 1;                  // 1..999999999
  std::string output;               // the file the lines are appended to; empty: standard output
  std::string rowsPath;             // the file of rows; "-": standard input
};

// Reads a sweep's words (its options, then FILE). Without --jobs and --threads
// the sweep plays as many pairs at once as there are cores, each with as many
// threads (see sweep.h); TMGUESS_THREADS, when set, gives the threads.
// False, with one line on err, for a bad option or operand.
bool parseSweepPlan(const std::vector<std::string>& words, SweepPlan& plan, std::ostream& err);

}  // namespace tmguess
