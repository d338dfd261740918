// Stepping a run on the long tape, in a function of its own so that the
// values it works on stay in registers.
#pragma once

#include <cstdint>

#include "packed/expected_digits.h"
#include "packed/packed_table.h"

namespace tmguess {

// A long-tape run's registers; the tape is the Engine's Tape.
struct LongRegisters {
  uint32_t headWord;
  uint32_t headMask;
  uint32_t spanR;
  uint32_t spanL;
  uint32_t state;     // currentState
  uint32_t budget;    // stepBudget
  uint32_t produced;  // producedCount
  uint32_t bit;       // readBit
};

enum class LongEnd {
  prognosis,  // an output at or beyond givenLength
  failed,     // budget used up, undefined entry, span limit or mismatch: leave the long tape, backtrack
};

// Makes long-tape steps (longStep of long_tape.cpp, with the output events
// of prognosis.cpp) from the run in `run`, or first only the output event of
// the step that entered the long tape when outputFirst, until one of the ends.
// mayPass: the run's tape is of no use once it fails (it is not the last run
// of the search), so turns of a pattern may be passed over (long_cycles.h).
LongEnd stepOnLongTape(LongRegisters& run, bool outputFirst, bool mayPass, uint16_t* tape, const PackedTable& table,
                       const ExpectedDigits& expected);

}  // namespace tmguess
