// The long-tape step loop: longStep of long_tape.cpp and the output events
// of prognosis.cpp on the registers of long_run.h.
#include "engine/long_run.h"

namespace tmguess {

// The registers live in locals and go back to run at done, whichever way the run ends, while the
// tape is written in place. With outputFirst the call starts by judging run.bit, before any step.
LongEnd stepOnLongTape(LongRegisters& run, bool outputFirst, uint16_t* tape, const PackedTable& table,
                       const ExpectedDigits& expected) {
  constexpr uint32_t spanLimit = 1279;
  uint32_t headWord = run.headWord;
  uint32_t headMask = run.headMask;
  uint32_t spanR = run.spanR;
  uint32_t spanL = run.spanL;
  uint32_t state = run.state;
  uint32_t budget = run.budget;
  uint32_t produced = run.produced;
  uint32_t bit = run.bit;
  LongEnd end = LongEnd::failed;

  if (outputFirst) goto output;
  for (;;) {
    if (budget == 0) [[unlikely]]
      goto done;
    --budget;
    bit = (tape[headWord] & headMask) != 0;
    {
      // An undefined entry ends the run with the budget already lowered and bit set, but the cell
      // unwritten and the state kept.
      const PackedEntry x = table.of(state)[bit];
      if (!x.defined()) [[unlikely]]
        goto done;
      if (x.write())
        tape[headWord] = static_cast<uint16_t>(tape[headWord] | headMask);
      else
        tape[headWord] = static_cast<uint16_t>(tape[headWord] & ~headMask);
      if (x.delta() > 0) {
        uint32_t spanLBefore = spanL;
        // R goes up through the bits, then to the word before; from word 0 it wraps to the last
        // word.
        if (headMask == 0x8000) {
          headMask = 1;
          headWord = headWord == 0 ? tapeWords - 1 : headWord - 1;
        } else {
          headMask <<= 1;
        }
        // From spanR 0, writing 0 leaves 0 and writing 1 gives 1; once nonzero it grows either
        // way, 5 to 6.
        spanR += x.write() | (spanR != 0);
        spanL -= spanL != 0;
        if (spanR > spanLimit && spanLBefore == 0) [[unlikely]]
          goto done;
      } else {
        uint32_t spanRBefore = spanR;
        if (headMask == 1) {
          headMask = 0x8000;
          headWord = headWord == tapeWords - 1 ? 0 : headWord + 1;
        } else {
          headMask >>= 1;
        }
        spanR -= spanR != 0;
        spanL += x.write() | (spanL != 0);
        if (spanL > spanLimit && spanRBefore == 0) [[unlikely]]
          goto done;
      }
      state = x.nextState();
    }
    if (state != 0) [[likely]]
      continue;
  output:
    // An output event on the long tape: a mismatch fails the run without a poll.
    if (!expected.matches(produced, bit)) {
      if (expected.isPrognosis(produced)) end = LongEnd::prognosis;
      goto done;
    }
    ++produced;
    // Needs the raised count: a match at position 5 passes 6 and adds 4 * (6 + 2) = 32, up to the
    // ceiling.
    budget = grownBudget(static_cast<uint16_t>(budget), static_cast<uint16_t>(produced));
  }

done:
  run = LongRegisters{headWord, headMask, spanR, spanL, state, budget, produced, bit};
  return end;
}

}  // namespace tmguess
