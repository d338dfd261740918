// Stepping the machine on the 32-cell ring of Tape words 0 and 1.
#include "engine/steps.h"

namespace tmguess {

// An entry index is the state plus the symbol read: currentState 6 on a 1 gives entry 7. The
// budget is spent before the symbol is read.
StepOutcome ringStep(Engine& e) {
  if (e.stepBudget == 0) return StepOutcome::fail;
  --e.stepBudget;
  e.readBit = (e.Tape[e.headWord] & e.headMask) != 0;
  int i = e.currentState + e.readBit;
  // Once pushChoice has defined the entry, carryOut finds a real action in it.
  if (e.action[i] == undefinedAction) pushChoice(e, i);
  return carryOut(e, i);
}

StepOutcome carryOut(Engine& e, int i) {
  uint16_t c = e.action[i];
  if (c & 1)
    e.Tape[e.headWord] |= e.headMask;
  else
    e.Tape[e.headWord] &= static_cast<uint16_t>(~e.headMask);
  if (c < 2) {
    uint16_t spanLBefore = e.spanL;
    // Bit 15 goes on to bit 0 of the other word, and from word 1 that is word 0, which closes the
    // ring.
    if (e.headMask == 0x8000) {
      e.headMask = 1;
      e.headWord = 1 - e.headWord;
    } else {
      e.headMask <<= 1;
    }
    if (c == 1 || e.spanR != 0) ++e.spanR;
    if (e.spanL != 0) --e.spanL;
    // Example: spanR 31 and spanL 0, then a move R makes spanR 32, and the run goes to the long
    // tape.
    if (spanLBefore == 0 && e.spanR > 31) enterLongTape(e, true);
  } else {
    uint16_t spanRBefore = e.spanR;
    if (e.headMask == 1) {
      e.headMask = 0x8000;
      e.headWord = 1 - e.headWord;
    } else {
      e.headMask >>= 1;
    }
    if (e.spanR != 0) --e.spanR;
    if (c == 3 || e.spanL != 0) ++e.spanL;
    if (spanRBefore == 0 && e.spanL > 31) enterLongTape(e, false);
  }
  e.currentState = e.nextState[i];
  return e.currentState == 0 ? StepOutcome::output : StepOutcome::goOn;
}

}  // namespace tmguess
