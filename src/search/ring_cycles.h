// Runs on the ring that repeat a turn: from one matched output to a later
// one, the same steps, reading cells that hold the same symbols relative to
// the head, with the head ending d cells further on (d may be 0).
//
// At a matched output the run is in state 0, and its future, up to what the
// budget and the given digits make of it, follows from its tape alone: the
// table does not change within a run. A turn reads only the cells between
// the lowest and the highest it visits (the window) and writes only cells it
// reads. So when the window at the end of a turn holds what it held at the
// start, and, for d != 0, every cell beyond the window in the direction of
// travel was blank at the start, the next turn makes the same steps again,
// and so does each one after it: it leaves the same trail of d cells behind
// it each time, and finds the same window and blank cells ahead. The run
// goes on like this until a digit differs from the Row, an output reaches
// the prognosis, the budget runs out, or the trail and the window no longer
// fit the ring (the span limit). Each turn sure to end with all its digits
// matched, the budget never at 0 and no span limit can be passed over with
// no steps made.
//
// The step loop marks the cells it reads (as bits of the head's position
// mod 64), so the turn just made tells its window without being made again.
#pragma once

#include <cstdint>

#include "packed/expected_digits.h"

namespace tmguess {

// A matched output with the turn since it: Brent's way of finding a repeat,
// a checkpoint taken at matched outputs after 1, 2, 4, 8, ... of them and
// compared with the run at each matched output.
struct CycleWatch {
  static constexpr uint64_t noTape = ~uint64_t{0};  // bit 32 set: no tape between steps has it

  uint64_t tape;              // the tape at the checkpoint, or noTape
  uint32_t position;          // the head's position there; only position mod 64 counts
  uint32_t budget;            // stepBudget there, after the output's growth
  const ExpectedDigit* next;  // the record of producedCount there
  uint32_t countdown;         // matched outputs until the next checkpoint
  uint32_t span;              // outputs between the last two checkpoints

  // A new run, or a run now watched from here.
  void arm() {
    tape = noTape;
    countdown = 1;
    span = 1;
  }
  // The repeat has been dealt with: the run passes no more turns.
  void disarm() {
    tape = noTape;
    countdown = ~0u;
  }
  // A quick look at a matched output: whether the turn since the checkpoint
  // may be one that repeats. That needs the tape the same from the window on
  // in the direction of travel, which takes in the head's cell and every
  // cell on one side of it.
  bool mayRepeat(uint64_t now) const {
    const uint64_t differ = now ^ tape;
    return static_cast<uint32_t>(differ) == 0 || (differ & leftSide) == 0;
  }
  // Counts a matched output; whether it is the next checkpoint's.
  bool checkpointDue() {
    if (--countdown != 0) return false;
    span *= 2;
    countdown = span;
    return true;
  }
  void checkpoint(uint64_t now, uint32_t at, uint32_t budgetNow, const ExpectedDigit* nextNow) {
    tape = now;
    position = at;
    budget = budgetNow;
    next = nextNow;
  }

 private:
  static constexpr uint64_t leftSide = 0xFFFFFFFF00000001;  // the head's cell and the 32 to its left
};

// Marks the cell at `position` (mod 64) as read: a bit test and set, as one
// instruction where there is one for it. Its register form takes the bit
// number mod 64, so the position's register serves as it is.
inline void markRead(uint64_t& read, uint32_t position) {
#if defined(__x86_64__)
  asm("btsq %q[at], %[read]" : [read] "+r"(read) : [at] "r"(position) : "cc");
#else
  read |= uint64_t{1} << (position & 63);
#endif
}

// The run at a matched output, the head at `position` on `tape`, which read
// the cells `read` (bit n for position n mod 64) since the watch's
// checkpoint. If the turn since the checkpoint is one that repeats, passes
// over every whole turn after it that is sure to end as it started, and
// moves tape, position, budget and next (the record of producedCount) on as
// the steps would have moved them; returns whether it did. The turn in
// which the run ends is left to be stepped. The head's cell holds the same
// symbol after a pass as before.
bool passTurns(const CycleWatch& watch, uint64_t read, uint64_t& tape, uint32_t& position, uint32_t& budget,
               const ExpectedDigit*& next);

}  // namespace tmguess
