// Runs on the long tape that move off over blank tape in a repeating
// pattern: each turn of the pattern starts at a matched output, in state 0,
// with every 1 behind the head, and ends the same way some cells further on,
// with the cells it reads laid out as at its start. Such a run goes
// round again and again until a digit differs from the Row, the budget runs
// out or the span limit gives it up, and whole turns of it can be passed
// over with no steps made.
//
// The run's tape is then no longer kept in full: only the cells the turns
// read are laid out again around the head. That is enough for the steps
// that remain, and nothing else reads the tape of a run that fails: leaving
// the long tape clears it, and backtracking restores the ring. So this is
// done only for a run sure to fail, and not for the last run of the search,
// whose tape stays.
#pragma once

#include <cstdint>

#include "packed/expected_digits.h"
#include "packed/packed_table.h"

namespace tmguess {

// A long-tape run at a matched output, as passLongCycles reads and moves it.
struct LongCycleRun {
  uint32_t cell;              // the head's cell, numbered in direction R (long_run.cpp), 0..1279
  uint32_t behind;            // the span counter of the side the 1s lie on; the other one is 0
  uint32_t budget;            // stepBudget
  const ExpectedDigit* next;  // the record of producedCount
};

// Tries `outputs` outputs from here as one turn of such a pattern, moving
// left (every 1 right of the head) or right (made on a copy of the cells
// around the head). If they are one, passes over the
// whole turns that are sure to end matched, without the span limit, when
// the run is then sure to fail; returns whether it did. The Tape (with the
// cells of the run's window written back) is then laid out again around
// the new head.
bool passLongCycles(LongCycleRun& run, bool leftward, uint32_t outputs, uint16_t* tape, const PackedTable& table);

}  // namespace tmguess
