// tmguess-batch sweep [options] FILE: score played for every row of a file
// at every level of a range, pairs played side by side, one JSON line each,
// appended as each pair ends to an output that a later run takes up again.
#pragma once

#include <atomic>
#include <iosfwd>
#include <string>
#include <vector>

#include "driver/exit_codes.h"

namespace tmguess {

// What a sweep is given besides its words.
struct SweepStreams {
  std::istream& in;                             // the rows, when FILE is "-"
  std::ostream& out;                            // the lines, when there is no --output
  std::ostream& err;                            // errors, notes and the progress line
  bool progress = false;                        // err is a terminal: a progress line stands there while pairs play
  const std::atomic<int>* interrupt = nullptr;  // the number of a signal that asks the sweep to stop; 0 until then
};

// Runs a sweep with the words after the mode. The pairs, each a row and a
// level, are numbered row by row in the file's order and by level within a
// row, from 0; --shard K/N keeps those whose number is K modulo N, and those
// whose line the output already holds are left out. `jobs` threads play the
// rest, each pair in a game of its own with a crew of `threads`, and the
// calling thread writes each pair's line as it ends. Returns exitOk when every
// pair has its line, exitUsage for bad words or input (before any pair is
// played), exitWriteFailed when a line could not be written (the sweep stops),
// and exitSignalBase + the signal when *interrupt stopped it: the pairs then
// running end at their next poll and get no line, and every pair that ended
// before has its line, whole.
int runSweep(const std::vector<std::string>& words, const SweepStreams& io);

}  // namespace tmguess
