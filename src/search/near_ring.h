// A run that passes the ring's span limit goes on on the long tape
// (long_run.h), which lays the run out on the Engine's Tape and takes a
// return from the ring phase. Most such runs fail within a few steps, and a
// failed run on the long tape leaves nothing behind: no poll, no frame, a
// Tape that leaving clears. So the ring phase first makes the run on a
// 128-cell tape of its own; if it fails there, the long tape would have
// seen the same steps and the same failure, and the search goes on at once.
#pragma once

#include <cstdint>

#include "packed/expected_digits.h"
#include "packed/packed_table.h"

namespace tmguess {

// Steps a near-ring run makes at most before it is left to the long tape.
inline constexpr uint32_t nearRingSteps = 512;

// Whether a run off the ring in `state`, at producedCount `produced`, can no
// longer output a digit the Row still needs: such a run fails, whatever it
// does. `pending` holds the digit of an output the run is about to make
// (bit d for digit d), or 0.
inline bool cannotMatch(const PackedTable& table, const ExpectedDigits& expected, uint32_t state, uint32_t pending,
                        uint32_t produced) {
  return (expected.digitsNeededFrom(produced) & ~(table.outputDigitsFrom(state) | pending)) != 0;
}

// When a search looks at its near-ring runs as a whole, to find those that
// can no longer output a digit the Row still needs. In some searches most
// runs past the span limit are such, and are best found so before any step;
// in others most fail within a few steps, which cost less than the look (a
// walk over the table), and the few left are looked at after lookAfter
// steps. Kept from the looks made lately; results are the same either way.
struct NearRingHabit {
  static constexpr uint32_t lookAfter = 16;
  static constexpr int32_t most = 8;
  // Above 0: look before the first step, else after lookAfter; -most..most.
  // A look that finds such a run adds 2, one that does not takes 1.
  int32_t lookFirst = 0;
};

// The run whose step, carrying out x, has just reached the span limit,
// leaving `ring` (ring_word.h, bit 32 set) with `budget` and `next` (the
// record of producedCount): whether it fails, by a mismatch within the given
// digits, its budget or an undefined entry, within nearRingSteps steps and
// while every 1 on its tape lies within 63 cells of the head. False leaves
// the run to the long tape: it may output the prognosis, go further, or go
// on for longer.
bool failsNearRing(uint64_t ring, PackedEntry x, uint32_t budget, const ExpectedDigit* next,
                   const ExpectedDigits& expected, const PackedTable& table, NearRingHabit& habit);

}  // namespace tmguess
