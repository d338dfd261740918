// Runs on the ring that go round a cycle through their outputs.
//
// At a matched output the run is in state 0, and its future, up to what the
// budget and the given digits make of it, follows from its tape alone: the
// table does not change within a run. So when the tape (a word of
// ring_word.h) at a matched output equals the tape at an earlier one, the
// run goes round that stretch again and again, with the same steps and the
// same digits each time, until a digit differs from the Row, an output
// reaches the prognosis or the budget runs out. Each such turn that is sure
// to end with all its digits matched and the budget never at 0 can be
// passed over with no steps made.
#pragma once

#include <cstdint>

#include "engine/expected_digits.h"
#include "engine/packed_table.h"

namespace tmguess {

// Brent's way of finding the cycle: a checkpoint tape, taken at matched
// outputs after 1, 2, 4, 8, ... of them, compared with the tape at each
// matched output.
struct CycleWatch {
  static constexpr uint64_t noTape = ~uint64_t{0};  // bit 32 set: no tape between steps has it

  uint64_t tape;       // the tape at the checkpoint, or noTape
  uint32_t countdown;  // matched outputs until the next checkpoint
  uint32_t span;       // outputs between the last two checkpoints

  // A new run, or a run now watched from here.
  void arm() {
    tape = noTape;
    countdown = 1;
    span = 1;
  }
  // The cycle has been dealt with; the run ends within one more turn.
  void disarm() {
    tape = noTape;
    countdown = ~0u;
  }
  // Matched outputs since the checkpoint, counting the one now.
  uint32_t sinceCheckpoint() const { return span - countdown + 1; }
  // At a matched output: whether the tape is that of the checkpoint.
  bool repeats(uint64_t now) {
    if (now == tape) return true;
    if (--countdown == 0) {
      tape = now;
      span *= 2;
      countdown = span;
    }
    return false;
  }
};

// The run stands at a matched output, in state 0, on `tape`, which it had
// `outputs` matched outputs ago. Passes over every whole turn of the cycle
// that starts here and is sure to end as it started: position, budget and
// next (the record of producedCount) are moved on as the steps would have
// moved them. The turn in which the run ends is left to be stepped.
void passCycles(uint64_t tape, uint32_t outputs, uint32_t& position, uint32_t& budget, const ExpectedDigit*& next,
                const PackedTable& table);

}  // namespace tmguess
